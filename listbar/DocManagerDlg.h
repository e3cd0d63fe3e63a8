#pragma once
// "Document Manager" (template 3608): the document sets in a tree, the
// documents of the chosen set in a list (reports in a tree of their own),
// and the commands on them, over the core of lists/DocManager.h.
#include "lists/DocManager.h"

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include <memory>
#include <vector>

class wxListCtrl;
class wxListEvent;

class CIListLoad : public wxDialog {
public:
    explicit CIListLoad(wxWindow* parent);
    ~CIListLoad() override;

    wxTreeCtrl* SetTree() const { return m_setTree; }
    wxListCtrl* DocList() const { return m_list; }
    wxTreeCtrl* ReportTree() const { return m_reportTree; }
    const CResultSet* View() const { return m_view.get(); }
    int Kind() const { return m_kind; }
    // The reply rows of the selected list rows, in the list's order.
    std::vector<int> SelectedRows() const;
    // Runs a command of the buttons or the context menu.
    void RunCommand(int id);
    void ShowContextMenu(const wxPoint& at);

    // File chooser of Export (replaced by tests): the path, empty when cancelled.
    std::function<std::string(const std::string& name)> m_choosePath;

    int m_kind = docmgr::kList;
    int m_columnKind = -1;
    int m_setId = 0;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_showHidden = false;
    bool m_loadedLists = false;

private:
    void FillSetTree();
    void OnSetChanged();
    void ShowView();
    void ShowReports();
    void UpdateButtons();
    void SortBy(int column);
    void OnLoad();
    void OnDelete();
    void OnProperties();
    void OnExport();
    void OnHide();
    void OnClearSymbols();
    bool ShowHistory(int row);

    wxTreeCtrl* m_setTree = nullptr;
    wxListCtrl* m_list = nullptr;
    wxTreeCtrl* m_reportTree = nullptr;
    wxTreeItemId m_rootLists, m_rootReports, m_rootFilters, m_rootModels, m_rootOther;
    std::unique_ptr<CResultSet> m_view;
};

// File > Doc Manager: refused without a server connection.
void RunDocumentManager(wxWindow* parent);
