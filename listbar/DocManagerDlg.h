#pragma once
// "Document Manager" (template 3608): the document sets in a tree, the
// documents of the chosen set in a list (reports in a tree of their own),
// and the commands on them, over the core of lists/DocManager.h.
#include "lists/DocManager.h"

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include <functional>
#include <memory>
#include <string>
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
    // Hands a written attachment to the desktop's opener (replaced by tests).
    std::function<void(const std::string& path)> m_openFile;
    // Where attachments are written: "Kestro" in the user's documents.
    std::string m_attachmentFolder;
    // Which selected report-tree item Load and Delete act on.
    bool SelectedReport(std::int32_t* reportId, std::int32_t* viewId, bool* isReport) const;

    int m_kind = docmgr::kList;
    int m_columnKind = -1;
    int m_setId = 0;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_showHidden = false;
    bool m_loadedLists = false;
    bool m_placed = false;  // the window took its remembered place
    // The model Load chose, for the model editor after the dialog closed.
    docmgr::MODEL_DOCUMENT m_model;
    // The lists were loaded as a quote or a position monitor (the
    // application's monitor lists hold them).
    bool m_loadAsQuoteMonitor = false;
    bool m_loadAsPositionMonitor = false;

private:
    // Pictures of the trees (bitmap 3625).
    enum { kSheetPicture = 0, kListPicture = 1, kClosedFolder = 2, kOpenFolder = 3, kFilterPicture = 4 };
    // Sorts the rows by the sort column and direction as they stand.
    void SortRows();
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
    void LoadLists(const std::vector<int>& rows);
    bool LoadFilters(const std::vector<int>& rows);
    void LoadAttachments(const std::vector<int>& rows);
    void FilterProperties(int row);
    void ModelProperties(int row);
    void OnNewModel();
    void OnRebuildModelHistory();
    void OnLoadMonitor(bool quoteMonitor);
    void PlaceButtons();
    void ClosePlaced(int result);

    wxTreeCtrl* m_setTree = nullptr;
    wxListCtrl* m_list = nullptr;
    wxTreeCtrl* m_reportTree = nullptr;
    wxTreeItemId m_rootLists, m_rootReports, m_rootFilters, m_rootModels, m_rootOther;
    std::unique_ptr<CResultSet> m_view;
};

// "Multiple Filter Options" (the filter windows' dialog 3692, through
// g_filterDialogs): how several filters loaded at once combine
// (docmgr::MultiFilterOption); false for Cancel or when no frame gave it.
bool RunMultiFilterDialog(wxWindow* parent, int* option);
// "Rebuild Model History" (the filter windows' dialog 3724, through
// g_filterDialogs): the model's title and a start date (YYYYMMDD); false for
// Cancel or when no frame gave it.
bool RunRebuildModelDialog(wxWindow* parent, const std::string& title, long* startDate);

// File > Doc Manager: refused without a server connection; after Load of a
// model, the model editor opens on it.
void RunDocumentManager(wxWindow* parent);
