#pragma once
// "Edit Browse Web Links" (template 3737): the user's web links from the
// server in an editable list (one URL template a row), the caption,
// delimiter and switches of the chosen link, and the switch that opens the
// on-browse links; OK writes the changed links back (commands/WebLinks.h).
#include "commands/WebLinks.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CIListBoxEditor;
class CResultSet;
class wxCheckBox;
class wxTextCtrl;

class CEditWebLinks : public wxDialog {
public:
    static constexpr int kEnable = 2173, kList = 2171, kCaption = 2175, kDelimiter = 1310, kOnBrowse = 2176,
                         kDisplay = 2174;

    explicit CEditWebLinks(wxWindow* parent);
    ~CEditWebLinks() override;
    // Looks the links up, then runs the dialog.
    int ShowModal() override;

    CIListBoxEditor* Editor() const { return m_editor; }
    // The list's rows (the editor's empty entry row left out).
    std::vector<std::string> Rows() const;
    const weblinks::CWebLinksModel& Model() const { return m_model; }

    int m_enableOnBrowse = 0;

private:
    void FieldsToModel();
    void ModelToFields();
    void OnOk();

    weblinks::CWebLinksModel m_model;
    std::unique_ptr<CResultSet> m_reply;
    CIListBoxEditor* m_editor = nullptr;
    wxCheckBox* m_enable = nullptr;
    wxTextCtrl* m_caption = nullptr;
    wxTextCtrl* m_delimiter = nullptr;
    wxCheckBox* m_onBrowse = nullptr;
    wxCheckBox* m_display = nullptr;
};

// Edit > Web Links (36947): the dialog with the settings' switch; after OK
// `rebuildPanes` rebuilds the status bar's panes.
void RunWebLinksCommand(wxWindow* parent, const std::function<void()>& rebuildPanes);
