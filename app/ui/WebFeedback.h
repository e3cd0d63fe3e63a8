#pragma once
// Feedback to the maker: "Send Feedback" (template 3645) for a new report,
// the modeless "Feedback Status" list (3646) of the user's reports with the
// comment and response of the clicked one, "Add Item" and the "Respond"
// context command, and "Feedback Response" (3682). The calls and rules are in
// commands/Feedback.h.
#include "commands/Feedback.h"

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

class CResultSet;
class wxChoice;
class wxListCtrl;
class wxTextCtrl;

class CFeedBackDlg : public wxDialog {
public:
    static constexpr int kTopic = 1882, kSymbol = 1001, kPriority = 1883, kSubject = 1884, kSubjectLabel = 2073,
                         kComment = 1586;

    explicit CFeedBackDlg(wxWindow* parent);
    ~CFeedBackDlg() override;
    // Fetches the topics, fills the lists and the symbol, then runs.
    int ShowModal() override;
    // The report as the dialog left it after OK.
    feedback::FEEDBACK_REPORT Report() const;

    // The category reply (kept after the dialog closes).
    std::unique_ptr<CResultSet> m_categories;
    int m_category = 0;
    int m_priority = 1;
    std::string m_symbol, m_subject, m_comment;

private:
    void OnTopic();
    void OnOk();
    wxChoice* m_topics = nullptr;
    wxChoice* m_priorities = nullptr;
};

class CResponseDlg : public wxDialog {
public:
    static constexpr int kDescription = 1015, kResponse = 1888, kStatus = 1977, kAssignee = 1978;

    explicit CResponseDlg(wxWindow* parent);
    int ShowModal() override;

    int m_status = -1;
    int m_assignee = 0;
    std::string m_description, m_response;

private:
    void OnOk();
};

class CViewFeedback : public wxDialog {
public:
    static constexpr int kList = 1886, kCommentLabel = 1974, kComment = 1586, kResponseLabel = 1975,
                         kResponse = 1888, kAddItem = 1979, kMenu = 3681, kRespond = 34604;

    // Made modeless from its template, without a parent.
    CViewFeedback();
    ~CViewFeedback() override;

    // Runs "bug_list_view('KESTRO')" again and puts its rows in the list.
    void Reload();
    wxListCtrl* List() const { return m_list; }
    const CResultSet* Reports() const { return m_reports.get(); }
    int ContextRow() const { return m_contextRow; }
    // "Respond" on the context row.
    void Respond();
    // "Add Item": a new report.
    void AddItem();

private:
    void LoadReports();
    void SetUpColumns();
    void FillRows();
    void OnClick();
    void OnContextMenu(wxContextMenuEvent& e);
    void Anchor();
    void WidenColumns();
    void SaveWidths();
    void OnCloseList();

    std::unique_ptr<CResultSet> m_reports;
    int m_contextRow = -1;
    wxListCtrl* m_list = nullptr;
    wxTextCtrl* m_comment = nullptr;
    wxTextCtrl* m_response = nullptr;
    // The controls' rectangles and the client size as the template made them.
    std::vector<std::pair<wxWindow*, wxRect>> m_startRects;
    wxSize m_startSize;
};

// The one feedback list window (null when none).
extern CViewFeedback* g_pViewFeedback;

// Help > Send Feedback (34437): the dialog with `symbol` filled in; on OK
// the report goes to the server.
void RunSendFeedbackCommand(wxWindow* parent, const std::string& symbol);
// Help > View Feedback Status (34438): a new list window replaces the old.
void RunViewFeedbackCommand();
