#pragma once
// "Edit Filter" (template 137): categories, their conditions and the work
// filter's items in three-state lists, Pass All / Pass Any and a filter date,
// and half a second after each change the run of the work filter, item by
// item. Every change reaches the server's work filter at once (the session
// of filters/WorkFilter.h); the dialog edits a copy of the active filter.
// With it, "Filter Item Properties" (template 3713): how an item's history
// shows as a band on charts.
#include "filters/LocalFilter.h"
#include "filters/WorkFilter.h"
#include "lists/ISList.h"

#include <wx/dialog.h>

#include <memory>

class CGraphicCheckList;
class wxListBox;
class wxListCtrl;
class wxNotebook;
class wxDatePickerCtrl;

class CFilterDlg : public wxDialog {
public:
    static constexpr int kHelpContext = 17;
    enum { kTabSetup = 0, kTabSelected = 1, kTabResults = 2 };

    // `filter` is copied; `filterDate` and `latestDate` are YYYYMMDD.
    CFilterDlg(wxWindow* parent, const CLocalFilter& filter, int filterDate, int latestDate,
               workfilter::Query query, CISList& activeList);
    ~CFilterDlg() override;

    CLocalFilter& Filter() { return m_filter; }
    CISList& Result() { return m_result; }
    bool HistoryChanged() const { return m_session->HistoryChanged(); }

    // For the window tests: the controls and the run as the user sees them.
    CGraphicCheckList* ItemList() const { return m_items; }
    CGraphicCheckList* SelectedList() const { return m_selectedList; }
    wxListCtrl* ResultsList() const { return m_results; }
    wxNotebook* Tabs() const { return m_tabs; }
    int CurrentTab() const { return m_tab; }
    int Runs() const { return m_runs; }
    wxString PassedText() const;
    void ShowTab(int tab);

private:
    void OnCategoryChange();
    void OnItemChange();
    void OnSelectedChange();
    void OnPassMode();
    void OnClear();
    void OnItemProperties();
    void Execute();
    void FillItemList();
    void FillSelectedList();
    void ShowSelectedRows();
    int FilterDate() const;

    CLocalFilter m_filter;
    CISList m_result;
    CISList& m_activeList;
    std::unique_ptr<workfilter::CWorkFilterSession> m_session;
    std::unique_ptr<workfilter::RunTimer> m_timer;
    int m_latestDate = 0;
    bool m_applyToActive = false;
    int m_tab = kTabSetup;
    int m_runs = 0;
    wxListBox* m_categories = nullptr;
    CGraphicCheckList* m_items = nullptr;
    CGraphicCheckList* m_selectedList = nullptr;
    wxListCtrl* m_results = nullptr;
    wxNotebook* m_tabs = nullptr;
    wxDatePickerCtrl* m_date = nullptr;
};

// "Filter Item Properties" over `s`; true for OK (and `s`, `onlyInActive`
// taken).
bool RunFilterHistConfig(wxWindow* parent, workfilter::HISTORY_SETTINGS& s, bool& onlyInActive);
