/*
 * Runs the document manager, a modal dialog that shows the server's document sets in a tree and
 * the documents of the chosen set in a list or, for reports, in a second tree. Selecting a set
 * stores its kind and id, asks the server for that view and keeps the reply in m_view; each list
 * item carries its row number in that reply, and the commands look their documents up by it.
 * Buttons, context menu and double click meet in the same handlers, which either act at once and
 * reload the view or end the dialog. RunDocumentManager is the entry: it checks the connection,
 * empties the monitor lists, runs the dialog and afterwards opens the monitors or the model editor
 * from what the dialog left in its members.
 */
#include "listbar/DocManagerDlg.h"

#include "listbar/MultiListMonDlg.h"
#include "lists/DocMonitorLists.h"

#include "shell/FilterDialogHooks.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "filters/WorkFilter.h"
#include "listbar/ListDialogs.h"
#include "listbar/SaveListDlg.h"
#include "listbar/SelectListDlg.h"
#include "lists/ISList.h"
#include "lists/LocalList.h"
#include "lists/SaveList.h"
#include "lists/SelectList.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "res/Resources.h"
#include "server/CallBuilder.h"
#include "platform/base/Paths.h"
#include "quotes/QuoteRecords.h"
#include "series/ChartMacro.h"
#include "server/SessionText.h"

#include <wx/datectrl.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <filesystem>

using namespace docmgr;
using pv::ui::FromCp;
using pv::ui::ToCp;

namespace {

// The data of a set-tree item: its set id.
struct SetData : wxTreeItemData {
    explicit SetData(int id) : setId(id) {}
    int setId;
};
// The data of a report-tree item: report and view ids, both 32 bits.
struct ReportData : wxTreeItemData {
    ReportData(std::int32_t r, std::int32_t v) : reportId(r), viewId(v) {}
    std::int32_t reportId, viewId;
};

// Gives 0 both for an item without data, such as the Lists root, and for the other roots, which
// carry a SetData of 0. OnSetChanged uses this to tell a real set from a bare root.
int SetIdOf(wxTreeCtrl* tree, const wxTreeItemId& item) {
    auto* d = dynamic_cast<SetData*>(tree->GetItemData(item));
    return d ? d->setId : 0;
}

// Takes ownership of the reply. The result can be null, so callers test it or hand the raw pointer
// to a reader.
std::unique_ptr<CResultSet> Ask(std::string call) {
    int unused = 0;
    return std::unique_ptr<CResultSet>(theApp.m_server.QueryDataEx(call, &unused));
}

}  // namespace

CIListLoad::CIListLoad(wxWindow* parent) {
    // The template has to be loaded first: the controls looked up below are created by it.
    pv::ui::LoadDialogTemplate(this, parent, "3608");
    m_setTree = dynamic_cast<wxTreeCtrl*>(FindWindow(kSetTree));
    m_list = dynamic_cast<wxListCtrl*>(FindWindow(kDocList));
    m_reportTree = dynamic_cast<wxTreeCtrl*>(FindWindow(kReportTree));
    m_showHidden = g_config.m_showHiddenLists;
    // An empty string stands for a cancelled prompt, and OnExport then stops without touching any
    // file.
    m_choosePath = [this](const std::string& name) {
        wxFileDialog dlg(this, wxFileSelectorPromptStr, pv::ui::FromPath(g_config.GetDocumentsPath()), FromCp(name),
                         pv::ui::FileWildcard("Stock List (*.LST)|*.LST|All Files (*.*)|*.*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        return dlg.ShowModal() == wxID_OK ? pv::ui::ToPath(dlg.GetPath()) : std::string();
    };
    m_openFile = [](const std::string& path) {
        if (!pv::ui::LaunchWithDesktop(path))
            pv::MessageBox("No program of the desktop opens " + pv::FileNameText(path) + ".",
                           pv::MB_OK | pv::MB_ICONEXCLAMATION);
    };
    m_attachmentFolder = pv::JoinPath(pv::ui::ToPath(wxStandardPaths::Get().GetDocumentsDir()), "Kestro");
    PlaceButtons();
    // The size the template gave is the smallest allowed, so the layout below never has to squeeze
    // the controls under their designed places.
    SetMinSize(GetSize());
    // The shift is measured from where the Cancel button stands now, not from the change in window
    // size, so a second event of the same size moves nothing. With a client height of 400 and a
    // button 24 high at y 340, dy is 400 - 8 - 24 - 340 = 28. All buttons move by the same amount
    // and keep their spacing, and the lists then end 8 pixels above them.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        // the lists stretch; the buttons keep their distance from the bottom right
        static const int buttons[] = {wxID_OK, kDelete, kExport, kProperties, kLoadQuoteMonitor,
                                      kLoadPositionMonitor, wxID_CANCEL};
        const wxSize client = GetClientSize();
        wxWindow* close = FindWindow(wxID_CANCEL);
        const int dy = client.y - 8 - close->GetSize().y - close->GetPosition().y;
        const int dx = client.x - 8 - close->GetRect().GetRight();
        for (int id : buttons)
            if (wxWindow* b = FindWindow(id)) b->Move(b->GetPosition() + wxPoint(dx, dy));
        const int bottom = close->GetPosition().y - 8;
        m_setTree->SetSize(-1, -1, -1, bottom - m_setTree->GetPosition().y);
        for (wxWindow* w : {static_cast<wxWindow*>(m_list), static_cast<wxWindow*>(m_reportTree)})
            w->SetSize(-1, -1, client.x - 8 - w->GetPosition().x, bottom - w->GetPosition().y);
    });
    // This has to be bound before FillSetTree runs, because the selection made there loads the
    // first view through this handler.
    m_setTree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnSetChanged(); });
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
    m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortBy(e.GetColumn()); });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnLoad(); });
    // The event's point is relative to the list, while the menu pops up on the dialog, so it is
    // converted by way of screen coordinates.
    m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& e) {
        ShowContextMenu(ScreenToClient(m_list->ClientToScreen(e.GetPoint())));
    });
    m_reportTree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { UpdateButtons(); });
    // The OK button stands for kLoad, while the other three pass their own ids. None of them
    // closes the dialog by itself: OnLoad decides whether it ends.
    for (int id : {static_cast<int>(wxID_OK), static_cast<int>(kDelete), static_cast<int>(kExport),
                   static_cast<int>(kProperties)})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { RunCommand(id == wxID_OK ? kLoad : id); }, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClosePlaced(wxID_CANCEL); }, wxID_CANCEL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoadMonitor(true); }, kLoadQuoteMonitor);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoadMonitor(false); }, kLoadPositionMonitor);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { ClosePlaced(wxID_CANCEL); });
    // This binds the whole id range from kHideList to kPropertiesCommand. The three commands after
    // it are bound one by one, and RunCommand ignores ids it has no case for.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); }, kHideList, kPropertiesCommand);
    for (int id : {static_cast<int>(kClearSymbols), static_cast<int>(kNewModel),
                   static_cast<int>(kRebuildModelHistory)})
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); }, id);
    // Both trees take the document pictures; the list view the history mark.
    // (each picture cut from its strip as an image, mask colour and all)
    auto pictures = [](const wxBitmap& strip, int size) {
        const wxImage all = strip.ConvertToImage();
        auto* list = new wxImageList(size, size);
        // Only whole pictures are cut: a strip 50 pixels wide with size 16 gives the ones at 0, 16
        // and 32, and the last 2 pixels are left out.
        for (int x = 0; x + size <= all.GetWidth(); x += size)
            list->Add(wxBitmap(all.GetSubImage(wxRect(x, 0, size, size))));
        return list;
    };
    // AssignImageList hands the image list over to the control, which deletes it. Each tree
    // therefore gets a list of its own instead of sharing one.
    m_setTree->AssignImageList(pictures(res::DocumentTreePictures(), 16));
    m_reportTree->AssignImageList(pictures(res::DocumentTreePictures(), 16));
    m_list->AssignImageList(pictures(res::DocumentListPictures(), 14), wxIMAGE_LIST_SMALL);
    FillSetTree();
    // The first view stands sorted by its first column, ascending.
    SortRows();
    UpdateButtons();
    // The place the user left the window in last time.
    int x = -1, y = -1, w = -1, h = -1;
    g_config.ReadWindowPlacement("Settings", "DocMgr", &x, &y, &w, &h);
    // The four values start at -1 and count as a stored place only when none of them is still -1.
    // Otherwise the dialog keeps its template size and RunDocumentManager centres it.
    m_placed = x != -1 && y != -1 && w != -1 && h != -1;
    // A stored size below the minimum is raised to it. This comes after the size handler is bound,
    // so the controls follow the restored size.
    if (m_placed) SetSize(x, y, std::max(w, GetMinSize().x), std::max(h, GetMinSize().y));
}

// Must run before the minimum size is taken and before the size handler exists, since it shifts
// buttons from their template places.
void CIListLoad::PlaceButtons() {
    // Without a quote hub there is no "Load as Quote Monitor": the buttons
    // before it close up against "Load as Position Monitor".
    if (g_hQuoteFactory) return;
    wxWindow* quote = FindWindow(kLoadQuoteMonitor);
    // The distance runs from the right edge of Properties to the right edge of the hidden button.
    // With edges at 300 and 400 each button moves 100 to the right, so Properties ends where the
    // hidden button ended and the gaps between the others stay.
    const int dx = quote->GetRect().GetRight() - FindWindow(kProperties)->GetRect().GetRight();
    quote->Hide();
    for (int id : {static_cast<int>(kProperties), static_cast<int>(kDelete), static_cast<int>(kExport),
                   static_cast<int>(wxID_OK)})
        if (wxWindow* b = FindWindow(id)) b->Move(b->GetPosition() + wxPoint(dx, 0));
}

// Saves the outer rectangle in the form the constructor gives back to SetSize. It has to be read
// before EndModal, while the window still stands where the user put it.
void CIListLoad::ClosePlaced(int result) {
    const wxRect r = GetRect();
    g_config.WriteWindowPlacement("Settings", "DocMgr", r.x, r.y, r.width, r.height);
    EndModal(result);
}

CIListLoad::~CIListLoad() = default;

// Builds the set tree from a single query and ends by selecting a list set, which fills the
// right-hand side through OnSetChanged.
void CIListLoad::FillSetTree() {
    const wxTreeItemId root = m_setTree->AddRoot("Documents");
    m_rootLists = m_setTree->AppendItem(root, "Lists");
    std::unique_ptr<CResultSet> sets;
    // Asks up to four times, a millisecond apart, until a reply with rows arrives. After the
    // fourth try the loop gives up, and whatever came, even null, goes on to ReadDocSets.
    for (int attempt = 0; attempt < 4 && (!sets || sets->GetStoredRowCount() == 0); ++attempt) {
        if (attempt) wxMilliSleep(1);
        sets = Ask(CallBuilder("doc_view_sets").Text());
    }
    const SET_TREE tree = ReadDocSets(sets.get());
    // The set used last wins if it is still in the tree; otherwise set 1 is taken. Both stay
    // invalid when neither exists, and then nothing is selected.
    wxTreeItemId chosen, fallback;
    for (const SET_NODE& n : tree.lists) {
        const wxTreeItemId item =
            m_setTree->AppendItem(m_rootLists, FromCp(n.text), kListPicture, -1, new SetData(n.setId));
        if (n.setId == 1) fallback = item;
        if (n.setId == g_config.m_lastDocumentSet) chosen = item;
    }
    // These roots get set id 0. For Filters and Reports that id is asked for when the root itself
    // is selected, while the roots of Models and Other are told from their sets by it.
    auto addRoot = [&](const char* text, const std::vector<SET_NODE>& nodes, int picture) {
        const wxTreeItemId r = m_setTree->AppendItem(root, text, -1, -1, new SetData(0));
        for (const SET_NODE& n : nodes)
            m_setTree->AppendItem(r, FromCp(n.text), picture, -1, new SetData(n.setId));
        return r;
    };
    if (tree.hasFilters) m_rootFilters = addRoot("Filters", tree.filters, kFilterPicture);
    if (tree.hasReports) m_rootReports = addRoot("Reports", tree.reports, kSheetPicture);
    if (tree.replied) m_rootModels = addRoot("Models", tree.models, kSheetPicture);
    if (tree.hasOther) m_rootOther = addRoot("Other", tree.other, kSheetPicture);
    // A root shows an open folder while expanded, a closed one otherwise.
    for (const wxTreeItemId& r : {m_rootLists, m_rootFilters, m_rootReports, m_rootModels, m_rootOther}) {
        // A group the server did not report has no root, and its item id stays invalid.
        if (!r.IsOk()) continue;
        m_setTree->SetItemImage(r, kClosedFolder, wxTreeItemIcon_Normal);
        m_setTree->SetItemImage(r, kClosedFolder, wxTreeItemIcon_Selected);
        m_setTree->SetItemImage(r, kOpenFolder, wxTreeItemIcon_Expanded);
        m_setTree->SetItemImage(r, kOpenFolder, wxTreeItemIcon_SelectedExpanded);
    }
    // Other is left out here, so it starts collapsed.
    for (const wxTreeItemId& r : {m_rootLists, m_rootReports, m_rootFilters, m_rootModels})
        if (r.IsOk()) m_setTree->Expand(r);
    m_sortColumn = 0;
    m_sortAscending = true;
    if (!chosen.IsOk()) chosen = fallback;
    // Selecting sends the change event, and OnSetChanged loads the view before this call returns.
    // The constructor relies on that when it sorts right afterwards.
    if (chosen.IsOk()) m_setTree->SelectItem(chosen);
}

// Works out the document kind from the item's place in the tree. The roots of Lists, Models and
// Other match no branch, so selecting one keeps the current view; the roots of Filters and Reports
// open a view of their own.
void CIListLoad::OnSetChanged() {
    const wxTreeItemId item = m_setTree->GetSelection();
    if (!item.IsOk()) return;
    const wxTreeItemId parent = m_setTree->GetItemParent(item);
    int kind = -1;
    if (parent == m_rootLists && m_rootLists.IsOk())
        kind = kList;
    else if (m_rootFilters.IsOk() && (item == m_rootFilters || parent == m_rootFilters))
        kind = kFilter;
    else if (m_rootModels.IsOk() && parent == m_rootModels && SetIdOf(m_setTree, item) != 0)
        kind = kModel;
    else if (m_rootOther.IsOk() && parent == m_rootOther && SetIdOf(m_setTree, item) != 0)
        kind = kAttachment;
    else if (m_rootReports.IsOk() && (item == m_rootReports || parent == m_rootReports))
        kind = kReport;
    if (kind < 0) return;
    // The old rows go before the new kind is set, so that no command can read them as documents of
    // another kind if the next query fails.
    m_view.reset();
    m_setId = SetIdOf(m_setTree, item);
    // Only list sets are remembered, as FillSetTree looks for the last set among the lists alone.
    if (kind == kList) g_config.m_lastDocumentSet = m_setId;
    m_kind = kind;
    if (kind == kReport) {
        m_list->Hide();
        m_reportTree->Show();
        ShowReports();
    } else {
        m_reportTree->Hide();
        m_list->Show();
        ShowView();
    }
    UpdateButtons();
}

// Reloads the current set from the server and is also called by the commands that change
// documents. It reads m_kind, m_setId and m_showHidden, so these must be set first. Rows appear in
// the order of the reply; no sorting is done here.
void CIListLoad::ShowView() {
    // Columns depend on the kind alone. ClearAll drops columns and rows together when the kind
    // changes; otherwise only the rows go, and widths the user has set remain.
    if (m_columnKind != m_kind) {
        m_list->ClearAll();
        const auto& columns = DocColumns(m_kind);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A column is as wide as its sample text plus 8 pixels, so a sample measuring 60 gives
            // a column of 68.
            const int width = m_list->GetTextExtent(columns[c].sample).x + 8;
            m_list->InsertColumn(static_cast<long>(c), columns[c].title, wxLIST_FORMAT_LEFT, width);
        }
        m_columnKind = m_kind;
    } else {
        m_list->DeleteAllItems();
    }
    std::unique_ptr<CResultSet> reply = Ask(DocViewCall(m_kind, m_setId, m_showHidden));
    // Without a reply the list stays empty, so nothing can be selected and the commands find no
    // rows to work on.
    if (!reply) return;
    const auto& columns = DocColumns(m_kind);
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        // a list with a change history shows the history mark
        const bool history =
            m_kind == kList && session_text::EqualNoCase(reply->GetFieldView(r, "History"), "y");
        const long item = m_list->InsertItem(r, FromCp(DocCellText(*reply, r, columns[0])), history ? 1 : 0);
        // The item remembers its row in the reply. Sorting moves items but not this number, which
        // is what lets SelectedRows and SortRows reach the right record.
        m_list->SetItemData(item, r);
        for (std::size_t c = 1; c < columns.size(); ++c)
            m_list->SetItem(item, static_cast<long>(c), FromCp(DocCellText(*reply, r, columns[c])));
    }
    // The reply has to outlive the filling, since later commands read ids, titles and rights from
    // it.
    m_view = std::move(reply);
}

// Builds two levels under the root: reports, and below each its views. SelectedReport and OnDelete
// tell the two apart by the parent alone, so this depth must not change without them.
void CIListLoad::ShowReports() {
    m_reportTree->DeleteAllItems();
    std::unique_ptr<CResultSet> reply = Ask(DocViewCall(kReport, m_setId, m_showHidden));
    const wxTreeItemId root = m_reportTree->AddRoot("Reports");
    for (const REPORT_NODE& n : GroupReportRows(reply.get())) {
        const wxTreeItemId item = m_reportTree->AppendItem(root, FromCp(n.title), -1, -1, new ReportData(n.reportId, 0));
        for (const REPORT_VIEW& v : n.views)
            m_reportTree->AppendItem(item, FromCp(v.title), -1, -1, new ReportData(n.reportId, v.viewId));
    }
    m_view = std::move(reply);
}

// Returns row numbers of m_view in the order shown, not list positions. If sorting has put row 5
// at the top, selecting the top line gives 5.
std::vector<int> CIListLoad::SelectedRows() const {
    std::vector<int> rows;
    for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<int>(m_list->GetItemData(i)));
    return rows;
}

// Returns false when nothing or only the root is selected, and then leaves the outputs as they
// were. For a report itself the view id is -1 and the 0 stored in its item is not used; for a view
// it is the view's own id.
bool CIListLoad::SelectedReport(std::int32_t* reportId, std::int32_t* viewId, bool* isReport) const {
    const wxTreeItemId item = m_reportTree->GetSelection();
    if (!item.IsOk() || item == m_reportTree->GetRootItem()) return false;
    auto* d = dynamic_cast<ReportData*>(m_reportTree->GetItemData(item));
    if (!d) return false;
    *isReport = m_reportTree->GetItemParent(item) == m_reportTree->GetRootItem();
    *reportId = d->reportId;
    *viewId = *isReport ? -1 : d->viewId;
    return true;
}

// The rules by kind and selection come first; then each button is also turned off when the main
// program has not supplied the function its command would call. It has to run after every change
// of selection or view.
void CIListLoad::UpdateButtons() {
    BUTTON_STATES s;
    if (m_kind == kReport) {
        std::int32_t report = 0, view = 0;
        bool isReport = false;
        const bool selected = SelectedReport(&report, &view, &isReport);
        // The second flag holds only for a report itself, not for one of its views.
        s = ReportButtonStates(selected, selected && isReport);
    } else {
        s = ButtonStates(m_kind, static_cast<int>(SelectedRows().size()));
    }
    // Reports and models load into windows of their own: while the program
    // has none, their Load stays off.
    bool loads = s.load;
    if (m_kind == kReport) loads = loads && theApp.m_frame.openServerReport;
    if (m_kind == kModel) loads = loads && theApp.m_frame.editFilterModel;
    bool properties = s.properties;
    // The properties of filters and models are edited in windows of the main program, so each
    // needs its own function here; those of lists use a dialog this code runs itself.
    if (m_kind == kFilter) properties = properties && theApp.m_frame.saveFilterDialog;
    if (m_kind == kModel) properties = properties && theApp.m_frame.editFilterModel;
    FindWindow(wxID_OK)->Enable(loads);
    FindWindow(kDelete)->Enable(s.del);
    FindWindow(kExport)->Enable(s.exp);
    FindWindow(kProperties)->Enable(properties);
    // Lists load as monitors while the program has the window that takes
    // them (the Quote Monitors bar fills both services).
    FindWindow(kLoadQuoteMonitor)->Enable(s.quoteMonitor && g_monitorLists.reloadMonitorLists);
    FindWindow(kLoadPositionMonitor)->Enable(s.positionMonitor && g_monitorLists.newPositionMonitor);
}

// A second click on the same column turns the order round. Clicking column 2 twice sorts it
// descending, and a click on column 0 then starts ascending again.
void CIListLoad::SortBy(int column) {
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    SortRows();
}

void CIListLoad::SortRows() {
    // The callback receives the items' data, that is row numbers of m_view, not their positions.
    // It is a plain function that can capture nothing, so the dialog travels in the third
    // argument.
    m_list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr self) {
            auto* dlg = reinterpret_cast<CIListLoad*>(self);
            return CompareRows(dlg->m_view.get(), dlg->m_kind, dlg->m_sortColumn, dlg->m_sortAscending,
                               static_cast<int>(a), static_cast<int>(b));
        },
        reinterpret_cast<wxIntPtr>(this));
}

// Buttons and context menu use different ids for delete and properties, and both lead to the same
// handler. Handlers check the kind and selection again themselves, as a command can arrive without
// its button having been enabled.
void CIListLoad::RunCommand(int id) {
    switch (id) {
        case kLoad: OnLoad(); break;
        case kDelete:
        case kDeleteCommand: OnDelete(); break;
        case kProperties:
        case kPropertiesCommand: OnProperties(); break;
        case kExport: OnExport(); break;
        case kHideList: OnHide(); break;
        case kClearSymbols: OnClearSymbols(); break;
        case kNewModel: OnNewModel(); break;
        case kRebuildModelHistory: OnRebuildModelHistory(); break;
        // The choice is written to the configuration at once, and the constructor reads it back
        // next time. Only a list view is reloaded now; other kinds pass the flag with their next
        // query.
        case kShowHiddenLists:
            m_showHidden = !m_showHidden;
            g_config.m_showHiddenLists = m_showHidden;
            if (m_kind == kList) ShowView();
            break;
        default: break;
    }
    // A command may have reloaded the view and so emptied the selection.
    UpdateButtons();
}

// Shows nothing when the kind and selection offer no items. The chosen item comes back as a menu
// event, bound in the constructor, to RunCommand.
void CIListLoad::ShowContextMenu(const wxPoint& at) {
    const std::vector<MENU_ITEM> items = ContextMenu(m_kind, m_view.get(), SelectedRows(), m_showHidden);
    if (items.empty()) return;
    wxMenu menu;
    for (const MENU_ITEM& i : items) {
        const wxString text = FromCp(i.text);
        wxMenuItem* item =
            i.id == kShowHiddenLists ? menu.AppendCheckItem(i.id, text) : menu.Append(i.id, text);
        bool enabled = i.enabled;
        // Creating a model and editing its properties both need the model editor, whatever the
        // item's own state says.
        if ((i.id == kNewModel || (i.id == kPropertiesCommand && m_kind == kModel)) && !theApp.m_frame.editFilterModel)
            enabled = false;
        item->Enable(enabled);
        // Only check items may be given a check state.
        if (item->IsCheckable()) item->Check(i.checked);
    }
    PopupMenu(&menu, at);
}

// Each kind ends in its own way: lists, filters, reports and attachments are handled while the
// dialog is still open, but a model is only stored for RunDocumentManager to open later. Returning
// early leaves the dialog open for another choice.
void CIListLoad::OnLoad() {
    wxBusyCursor wait;
    const std::vector<int> rows = SelectedRows();
    std::int32_t reportId = 0, viewId = -1;
    bool isReport = false;
    const bool reportChosen = m_kind == kReport && SelectedReport(&reportId, &viewId, &isReport);
    // Reports are chosen in their own tree, so the list's selection counts only for the other
    // kinds.
    if (m_kind == kReport ? !reportChosen : rows.empty()) {
        pv::MessageBox("Please select a document to load", pv::MB_OK);
        return;
    }
    // Loading a list or filter replaces the active one, so SaveModifiedFiles is asked first, with
    // 1 for lists and 2 for filters. If it answers false, the dialog ends and nothing is loaded.
    if ((m_kind == kList || m_kind == kFilter) && !theApp.SaveModifiedFiles(m_kind == kList ? 1 : 2)) {
        EndModal(wxID_OK);
        return;
    }
    switch (m_kind) {
        case kList:
            // This applies to a single list only. Several lists chosen together are loaded in
            // their current state, even if some have a history.
            if (rows.size() == 1 && m_view &&
                session_text::EqualNoCase(m_view->GetFieldView(rows[0], "History"), "y")) {
                // A list with its history loads as one of its versions.
                if (ShowHistory(rows[0])) EndModal(wxID_OK);
                return;
            }
            LoadLists(rows);
            break;
        case kFilter:
            // False means there was no view or the options dialog was not accepted, so the manager
            // stays open.
            if (!LoadFilters(rows)) return;
            break;
        case kReport:
            if (!theApp.m_frame.openServerReport) return;
            theApp.m_frame.openServerReport(reportId, viewId);
            break;
        case kAttachment: LoadAttachments(rows); break;
        case kModel:
            // Only the first selected model is taken. A row that cannot be read leaves an empty
            // document, so no half-filled one is passed on.
            if (!m_view || !ReadModelRow(*m_view, rows[0], &m_model)) m_model = MODEL_DOCUMENT{};
            break;
        default: return;
    }
    if (m_kind == kList && theApp.m_frame.showListViewer) theApp.m_frame.showListViewer();
    ClosePlaced(wxID_OK);
}

void CIListLoad::LoadLists(const std::vector<int>& rows) {
    CISList& active = theApp.m_activeList;
    const int loaded = CDocCommands().LoadLists(active, *m_view, rows);
    // The question comes up only for one loaded list with a stored position above 0. Position 0 is
    // the start already, and several lists together have no single position to go back to.
    if (loaded == 1 && active.m_position > 0 &&
        pv::MessageBox("Continue browsing list from previous position?", pv::MB_YESNO | pv::MB_ICONQUESTION) !=
            pv::IDYES) {
        // The position is kept both here and on the server. Both are reset, with -1 here and a
        // null in the call, so that they agree.
        active.m_position = -1;
        std::string call = CallBuilder("work_list_set_index").Spaced().Int(active.m_instanceId).Null().Text();
        theApp.m_server.Update(call, kServerData);
    }
    if (loaded > 0) theApp.UpdateListCaptions(1, 1, 1);
    m_loadedLists = loaded > 0;
}

// Fills the monitor lists and sets a flag; the monitor itself is opened by RunDocumentManager once
// the dialog has closed. A single list skips the question and goes on with merge true and an empty
// tab name.
void CIListLoad::OnLoadMonitor(bool quoteMonitor) {
    const std::vector<int> rows = SelectedRows();
    if (!m_view || rows.empty() || m_kind != kList) return;
    CISList& scratch = theApp.m_monitorList;
    // A quote monitor empties the scratch list before asking.
    if (quoteMonitor) scratch.Reset(2);
    bool merge = true;
    std::string tabName;
    if (rows.size() > 1 && !RunMultiListMonitorDialog(this, &merge, &tabName)) return;
    if (!merge) g_monitorLists.perList = true;
    // A position monitor clears the scratch list only at this point, so cancelling the question
    // leaves its contents alone.
    if (!quoteMonitor) scratch.Reset(2);
    LoadMonitorLists(scratch, g_monitorLists.lists, *m_view, rows, !merge, tabName);
    (quoteMonitor ? m_loadAsQuoteMonitor : m_loadAsPositionMonitor) = true;
    // The window's place is not written on this way out.
    EndModal(wxID_OK);
}

// Returning true lets OnLoad close the manager. That includes a run that ended with a message,
// which the user has seen by then.
bool CIListLoad::LoadFilters(const std::vector<int>& rows) {
    if (!m_view) return false;
    if (rows.size() == 1) {
        // One filter becomes the active filter and runs over the active list.
        const int row = rows[0];
        theApp.MakeFilterComboHost().loadAndRun(DocumentId(*m_view, row), m_view->GetField(row, "Filter Name"),
                                                m_view->GetField(row, "Filter Title"),
                                                AccessOfRights(m_view->GetFieldView(row, "Rights")));
        theApp.UpdateListCaptions(1, 1, 1);
        return true;
    }
    int option = kMergeFilters;
    if (!RunMultiFilterDialog(this, &option)) return false;
    Refresh();
    const FILTER_RUN run = RunFilters(theApp.m_activeList, *m_view, rows, option);
    // Captions are renewed only if the run changed the active list. The message is independent of
    // that and may come with or without a change.
    if (run.changed) theApp.UpdateListCaptions(1, 0, 1);
    if (!run.message.empty()) pv::MessageBox(run.message, pv::MB_OK);
    return true;
}

// Each attachment stands alone: one that is skipped, fails to download or fails to load does not
// stop those after it. If several chart macros are selected, each replaces the one before in
// g_chartMacro and the last to load remains.
void CIListLoad::LoadAttachments(const std::vector<int>& rows) {
    for (int row : rows) {
        if (!m_view || row < 0 || row >= m_view->GetStoredRowCount()) continue;
        const std::string title = m_view->GetField(row, "Attachment Title");
        const AttachmentAction action = AttachmentActionOf(title);
        if (action == AttachmentAction::Skip) continue;
        const std::int32_t id = DocumentId(*m_view, row);
        bool failed = false;
        const std::string path = FetchAttachment(id, title, m_attachmentFolder, &failed);
        // Only a whole file is used.
        if (failed) pv::MessageBox("Unable to save the attachment '" + title + "'", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        if (path.empty()) continue;
        if (action == AttachmentAction::ChartMacro) {
            if (!g_chartMacro.LoadFile(path)) continue;
            // The file holds only what LoadFile reads from it. Which server attachment it belongs
            // to, its title, the sharing rights and the ownership come from the view's row and
            // have to be set after each load.
            g_chartMacro.m_serverFlag = 1;
            g_chartMacro.m_attachmentId = id;
            g_chartMacro.m_attachmentName = m_view->GetField(row, "Attachment Name");
            g_chartMacro.m_titleFromFileName = false;
            g_chartMacro.SetTitle(title);
            g_chartMacro.m_sharingRights = AccessOfRights(m_view->GetFieldView(row, "Rights"));
            g_chartMacro.m_ownerFlag = session_text::EqualNoCase(m_view->GetFieldView(row, "Owner"), "yes");
            if (theApp.m_frame.setMacroComboFile) theApp.m_frame.setMacroComboFile(g_chartMacro.GetTitle());
            if (theApp.m_frame.updateChartWindows) theApp.m_frame.updateChartWindows(0);
        } else if (action == AttachmentAction::Open && m_openFile) {
            m_openFile(path);
        }
    }
}

// Returns true when the manager should close and false when it should stay open. The choice of
// version and dates is made in CListChangesDlg, which starts with the range set here.
bool CIListLoad::ShowHistory(int row) {
    CISList& active = theApp.m_activeList;
    CListChangesModel m;
    m.m_listId = DocumentId(*m_view, row);
    m.m_title = m_view->GetField(row, "List Title");
    const wxDateTime now = wxDateTime::Now();
    // 518400 seconds are 6 days of 86400. Dates are passed as year, month and day in one number,
    // with 1 added because the toolkit counts months from 0. On 5 March 2024 the range runs from
    // 20240228 to 20240305.
    const wxDateTime from = now - wxTimeSpan::Seconds(518400);
    m.m_fromDate = from.GetYear() * 10000 + (from.GetMonth() + 1) * 100 + from.GetDay();
    m.m_toDate = now.GetYear() * 10000 + (now.GetMonth() + 1) * 100 + now.GetDay();
    if (!CListChangesDlg::Run(this, &m, active)) return false;
    active.EnsureInstance();
    if (m.m_listId < 1) return false;
    CISList chosen;
    // The row's properties go into a separate list first and reach the active list only after the
    // version has loaded.
    TakeRowProperties(chosen, *m_view, row);
    if (!LoadListVersion(active, m.m_listId, m.m_mode, m.m_fromDate, m.m_toDate)) {
        // Without a reply the active list keeps its own title and properties.
        pv::MessageBox("The list version could not be loaded.", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        theApp.UpdateListCaptions(1, 1, 1);
        return true;
    }
    // The count belongs to the version just loaded, so it is carried over ClearProperties. The
    // properties copied below are those of the list's row, whichever version was chosen.
    const int count = active.m_count;
    if (m.m_mode != listchanges::CurrentVersion) active.ClearProperties();
    active.m_count = count;
    active.m_title = chosen.m_title;
    active.m_name = chosen.m_name;
    active.m_access = chosen.m_access;
    active.m_editable = chosen.m_editable;
    active.m_listType = chosen.m_listType;
    active.m_sendTo = chosen.m_sendTo;
    active.m_lastDate = chosen.m_lastDate;
    active.m_history = true;
    active.m_listSetId = chosen.m_listSetId;
    theApp.UpdateListCaptions(1, 1, 1);
    return true;
}

// Reports come from their own tree, and only a whole report can go: with a view or the root
// selected nothing happens. For the other kinds the user is asked first, and the question is
// worded from the selected rows.
void CIListLoad::OnDelete() {
    if (m_kind == kReport) {
        const wxTreeItemId item = m_reportTree->GetSelection();
        if (!item.IsOk() || m_reportTree->GetItemParent(item) != m_reportTree->GetRootItem()) return;
        auto* d = dynamic_cast<ReportData*>(m_reportTree->GetItemData(item));
        if (d) CDocCommands().DeleteReport(d->reportId);
        // The item takes its views with it, so the report tree needs no new query.
        m_reportTree->Delete(item);
        return;
    }
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !m_view) return;
    if (pv::MessageBox(DeleteQuestion(m_kind, m_view.get(), rows), pv::MB_YESNO | pv::MB_ICONQUESTION) != pv::IDYES)
        return;
    CDocCommands().Delete(m_kind, *m_view, rows);
    // The server's view now, rather than rows taken out one by one.
    ShowView();
}

void CIListLoad::OnHide() {
    const std::vector<int> rows = SelectedRows();
    if (m_kind != kList || rows.empty() || !m_view) return;
    // The view is reloaded only if at least one list was hidden. Whether hidden lists then still
    // appear depends on m_showHidden, which goes into the query.
    if (CDocCommands().Hide(*m_view, rows) > 0) ShowView();
}

// Works on exactly one list and names it in the question, since the symbols are removed on the
// server and not just in this view.
void CIListLoad::OnClearSymbols() {
    const std::vector<int> rows = SelectedRows();
    if (m_kind != kList || rows.size() != 1 || !m_view) return;
    const std::string title = m_view->GetField(rows[0], "List Title");
    if (pv::MessageBox("Remove every symbol from '" + title + "'?", pv::MB_YESNO | pv::MB_ICONQUESTION) != pv::IDYES)
        return;
    if (CDocCommands().ClearSymbols(*m_view, rows[0])) ShowView();
}

// Needs exactly one row. Filters and models go to their own editors; lists are handled here, and
// other kinds do nothing.
void CIListLoad::OnProperties() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1 || !m_view) return;
    if (m_kind == kFilter) return FilterProperties(rows[0]);
    if (m_kind == kModel) return ModelProperties(rows[0]);
    if (m_kind != kList) return;
    // The list is loaded into a local object, so editing its properties leaves the active list
    // untouched.
    CISList list;
    if (!list.Load(DocumentId(*m_view, rows[0]), true)) return;
    TakeRowProperties(list, *m_view, rows[0]);
    CSaveListModel dialog;
    dialog.FillFrom(list);
    dialog.m_propertiesMode = 1;
    if (!CSaveList::Run(this, &dialog)) return;
    const SAVE_LIST_OUTCOME out = RunSaveListSequence(list, dialog, SaveListCaller::DocManager);
    if (!out.failure.empty()) pv::MessageBox(out.failure, pv::MB_OK | pv::MB_ICONEXCLAMATION);
    // Reloads even after a failure message, so the view shows what the server holds now.
    ShowView();
}

// Asks for the path before loading, so a cancelled prompt costs no server call. The symbols are
// read through a temporary list, and the active list stays as it is.
void CIListLoad::OnExport() {
    const std::vector<int> rows = SelectedRows();
    if (m_kind != kList || rows.size() != 1 || !m_view) return;
    const std::int32_t id = DocumentId(*m_view, rows[0]);
    if (id <= 0) return;
    std::string path = m_choosePath(m_view->GetField(rows[0], "List Name"));
    if (path.empty()) return;
    CISList list;
    std::vector<std::string> symbols;
    if (!list.Load(id, true) || !theApp.m_server.GetWorkListSymbols(&symbols, list.m_instanceId)) return;
    CLocalList file;
    // Empty symbols are dropped, so a list holding nothing else counts as empty below and no file
    // is written.
    for (const std::string& s : symbols)
        if (!s.empty()) file.AddSymbol(s);
    if (file.GetCount() == 0) {
        pv::MessageBox("The list holds no symbols: no file was written.", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    file.m_title = m_view->GetField(rows[0], "List Title");
    if (std::filesystem::path(path).extension().empty()) path += ".LST";
    if (!file.SaveFile(path))
        pv::MessageBox("Unable to save stock list " + pv::FileNameText(path),
                       pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

// Reads the filter's properties, lets the main program's dialog edit a copy and sends them back
// only if something changed.
void CIListLoad::FilterProperties(int row) {
    const std::int32_t id = DocumentId(*m_view, row);
    if (id <= 0 || !theApp.m_frame.saveFilterDialog) return;
    // Loading the filter also makes it the server's work filter.
    std::unique_ptr<CResultSet> reply(Ask(workfilter::LoadCall(id)));
    FILTER_PROPERTIES before;
    if (!ReadFilterProperties(reply.get(), &before)) return;
    SAVE_FILTER_VALUES v;
    v.name = before.name;
    v.description = before.description;
    v.access = before.access;
    // The dialog knows the filter type as an index, 1 for sell and 0 for anything else. The line
    // that fills after.sell turns it back the same way, so both must change together.
    v.typeIndex = before.sell ? 1 : 0;
    v.readOnly = before.readOnly;
    if (!theApp.m_frame.saveFilterDialog(&v)) return;
    // Starting from a copy keeps whatever is not taken back from the dialog, such as readOnly,
    // equal on both sides of the comparison.
    FILTER_PROPERTIES after = before;
    after.name = v.name;
    after.description = v.description;
    after.access = v.access;
    after.sell = v.typeIndex == 1;
    if (FilterPropertiesChanged(before, after))
        Ask(workfilter::SetPropertiesCall(id, after.name, after.description, after.sell, after.access));
}

void CIListLoad::ModelProperties(int row) {
    MODEL_DOCUMENT model;
    if (!theApp.m_frame.editFilterModel || !ReadModelRow(*m_view, row, &model)) return;
    theApp.m_frame.editFilterModel(model);
}

void CIListLoad::OnNewModel() {
    if (!theApp.m_frame.editFilterModel) return;
    // An empty document makes the editor start a new model. The view is reloaded only if the
    // editor returned true and models are on show; from another kind there is nothing to refresh.
    if (theApp.m_frame.editFilterModel(MODEL_DOCUMENT{}) && m_kind == kModel) ShowView();
}

void CIListLoad::OnRebuildModelHistory() {
    const std::vector<int> rows = SelectedRows();
    if (m_kind != kModel || rows.size() != 1 || !m_view) return;
    std::string title;
    std::int32_t id = 0;
    RebuildTitleAndId(*m_view, rows[0], &title, &id);
    const wxDateTime today = wxDateTime::Today();
    // This is only the proposed start date; the dialog may replace it through the pointer, and the
    // request uses whatever it holds then.
    long start = FiveYearsBack(listdlg::ToYmd(today));
    if (!RunRebuildModelDialog(this, title, &start)) return;
    // The request is written whole, and only once the user said OK.
    const std::string failure = SendRebuildRequest(g_config.m_userDownloadFolder, title, id, start);
    if (!failure.empty()) pv::MessageBox(failure, pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

// Both dialogs are the filter windows' (the main frame hands them over).
bool RunMultiFilterDialog(wxWindow*, int* option) {
    // Without a dialog function the answer is false, the same as a cancel, so LoadFilters runs
    // nothing and the manager stays open.
    return g_filterDialogs.multiFilterOptions && g_filterDialogs.multiFilterOptions(option);
}

bool RunRebuildModelDialog(wxWindow*, const std::string& title, long* startDate) {
    // The dialog function takes an int while callers hold a long. A date such as 20240305 fits
    // easily in 32 bits. The caller's value is overwritten only after acceptance, so a cancel
    // leaves it unchanged.
    int date = static_cast<int>(*startDate);
    if (!g_filterDialogs.rebuildModelDialog || !g_filterDialogs.rebuildModelDialog(title, &date)) return false;
    *startDate = date;
    return true;
}

// Any result of CheckConnected other than 0 counts as no connection, and the dialog is not built,
// since its constructor already queries the server.
void RunDocumentManager(wxWindow* parent) {
    if (theApp.m_server.CheckConnected() != 0) {
        pv::MessageBox("Unable to connect to Kestro Server", pv::MB_OK);
        return;
    }
    // The monitor lists of an earlier load go (their server instances too).
    g_monitorLists.lists.clear();
    // OnLoadMonitor only ever sets this flag, so without the reset here a choice of separate lists
    // would carry over to the next load.
    g_monitorLists.perList = false;
    CIListLoad dlg(parent);
    if (!dlg.m_placed) dlg.CentreOnParent();
    // The dialog object outlives ShowModal, so its flags and chosen model can still be read below.
    // Lists, filters, reports and attachments are already dealt with at this point.
    if (dlg.ShowModal() != wxID_OK) return;
    // The two monitor flags are tested before the model because each of them ends the function.
    // The work starts only now, with the modal dialog closed.
    if (dlg.m_loadAsQuoteMonitor) {
        if (g_monitorLists.reloadMonitorLists) g_monitorLists.reloadMonitorLists();
        return;
    }
    if (dlg.m_loadAsPositionMonitor) {
        if (g_monitorLists.newPositionMonitor) g_monitorLists.newPositionMonitor();
        return;
    }
    // A model chosen in the manager opens in the model editor.
    if (dlg.m_kind == kModel && dlg.m_model.id > 0 && theApp.m_frame.editFilterModel)
        theApp.m_frame.editFilterModel(dlg.m_model);
}
