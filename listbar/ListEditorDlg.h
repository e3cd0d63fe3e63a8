#pragma once
// "Edit Stock List" (template 2017): the symbols of a list in an editable
// list box, over CListEditorModel (lists/ListEditor.h). The caller copies
// its list into m_symbolList, runs the dialog and after OK reads
// m_symbolList, m_title and m_detached.
#include "controls/SymbolList.h"
#include "lists/ListEditor.h"

#include <wx/dialog.h>

#include <functional>

class CIListBoxEditor;
class wxTextCtrl;

class CListDlg : public wxDialog {
public:
    static constexpr int kTitle = 1007, kSymbols = 1308, kSearch = 1311, kClearSymbols = 1020, kPaste = 1312,
                         kClearList = 1314, kImport = 1315, kExport = 1316, kAlphabetize = 1313;

    explicit CListDlg(wxWindow* parent);
    int ShowModal() override;

    CSymbolList m_symbolList;
    std::string m_title;
    bool m_detached = false;

    CIListBoxEditor* Editor() const { return m_editor; }
    const CListEditorModel& Model() const { return m_model; }
    // The file dialogs (replaced by tests): the chosen path, empty when cancelled.
    std::function<std::string(bool save)> m_choosePath;

private:
    void ToBox();
    void FromBox();
    void OnOk();
    void OnSearch();
    void OnPaste();

    CListEditorModel m_model;
    CIListBoxEditor* m_editor = nullptr;
    wxTextCtrl* m_titleEdit = nullptr;
};

// Edit > Stock List (32886): the active list's symbols in "Edit Stock List";
// after OK the active list takes the title and the symbols.
void EditActiveStockList(wxWindow* parent);
