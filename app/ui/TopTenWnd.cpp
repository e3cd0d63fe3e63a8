/*
 * Shows leader lists as a tree beside a report list, with a leaderboard::Board holding the data.
 * Selecting a tree item hands its number to the board, which loads the rows, and the report list
 * is then rebuilt from them. Refreshing a loaded board and showing the pane again end in that same
 * rebuild. Row positions in the report list equal row indexes in the board, and colouring and
 * opening a row both rely on that. Both controls share one context menu, whose commands are
 * handled by the panel.
 */
#include "app/ui/TopTenWnd.h"

#include "shell/KestroApp.h"
#include "app/ui/ISplitterWnd.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Pictures.h"

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

namespace {

// The tree item's data: the list number of a leader list, 0 for a group.
class ListData : public wxTreeItemData {
public:
    // The tree control owns this object and deletes it together with its item.
    explicit ListData(std::uint32_t data) : value(data) {}
    std::uint32_t value;
};

// The lists' 16-pixel pictures: volume bars, a green arrow up and a red one
// down for the percent lists, the same as plain triangles for the price lists.
wxImageList* ListPictures() {
    auto* images = new wxImageList(16, 16, true, 5);
    images->Add(pv::ui::DrawnPicture(16, [](wxGraphicsContext& gc) {
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(wxColour(0, 0, 128)));
        gc.DrawRectangle(2, 9, 3, 6);
        gc.DrawRectangle(6.5, 4, 3, 11);
        gc.DrawRectangle(11, 7, 3, 8);
    }));
    // The bars above are image 0, so k is also the index of the picture added here: 1 and 2 are
    // the arrows up and down, 3 and 4 the triangles up and down. leaderboard::kListImages refers
    // to these positions, so the order of the Add calls must stay.
    for (int k = 1; k <= 4; ++k) {
        const bool up = k % 2 == 1;
        const bool arrow = k <= 2;
        images->Add(pv::ui::DrawnPicture(16, [up, arrow](wxGraphicsContext& gc) {
            gc.SetPen(*wxTRANSPARENT_PEN);
            gc.SetBrush(wxBrush(up ? wxColour(0, 128, 0) : wxColour(128, 0, 0)));
            wxGraphicsPath head = gc.CreatePath();
            // y grows downwards. The up arrow has its tip at 1 and its base at 8, with the shaft
            // filling 8 to 15; the down arrow has its tip at 15 and its shaft from 1 to 8. Without
            // a shaft the head stretches on to a base at 14 or 2.
            const double tip = up ? 1 : 15, base = up ? (arrow ? 8 : 14) : (arrow ? 8 : 2);
            head.MoveToPoint(8, tip);
            head.AddLineToPoint(15, base);
            head.AddLineToPoint(1, base);
            head.CloseSubpath();
            gc.FillPath(head);
            if (arrow) gc.DrawRectangle(5.5, up ? 8 : 1, 5, 7);
        }));
    }
    return images;
}

} // namespace

CTopTenWnd::CTopTenWnd(wxWindow* parent, int id) : wxPanel(parent, id) {
    SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    m_splitter = new CISplitterWnd(this, wxID_ANY);
    m_splitter->SetMinimumPaneSize(50);
    m_tree = new wxTreeCtrl(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    m_list = new wxListCtrl(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    // Set before the columns are added, because their widths are measured from sample texts in
    // this font.
    m_list->SetFont(GetFont());
    m_list->SetBackgroundColour(*wxWHITE);
    for (std::size_t c = 0; c < leaderboard::kColumnTitles.size(); ++c)
        m_list->AppendColumn(leaderboard::kColumnTitles[c], wxLIST_FORMAT_LEFT,
                             m_list->GetTextExtent(leaderboard::kColumnSamples[c]).x);
    // The tree at most 300 pixels wide at first.
    m_splitter->SplitVertically(m_tree, m_list, 180);
    // AssignImageList gives the tree ownership of the pictures; SetImageList would leave them for
    // this class to delete.
    m_tree->AssignImageList(ListPictures());
    BuildTree();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);

    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CTopTenWnd::OnSelChanged, this);
    // No sorting: a column click is swallowed.
    m_list->Bind(wxEVT_LIST_COL_CLICK, [](wxListEvent&) {});
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { OpenRow(e.GetIndex()); });
    m_list->Bind(wxEVT_CONTEXT_MENU, &CTopTenWnd::OnContextMenu, this);
    m_tree->Bind(wxEVT_CONTEXT_MENU, &CTopTenWnd::OnContextMenu, this);
    // With no row selected GetNextItem returns -1, so the update handler below disables the
    // command in that case.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenRow(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)); },
         kIdChart);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RefreshList(); }, kIdRefresh);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_list->GetSelectedItemCount() > 0); }, kIdChart);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanRefresh()); }, kIdRefresh);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanBrowse()); }, kIdBrowseList);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { BrowseList(); }, kIdBrowseList);
}

CTopTenWnd::~CTopTenWnd() = default;

void CTopTenWnd::BuildTree() {
    m_building = true;
    const wxTreeItemId root = m_tree->AddRoot("");
    wxTreeItemId first;
    for (int g = 1; g <= leaderboard::kGroups; ++g) {
        const wxTreeItemId group = m_tree->AppendItem(root, leaderboard::kGroupTexts[g - 1]);
        if (g == 1) first = group;
        for (int k = 0; k < leaderboard::kLists; ++k)
            m_tree->AppendItem(group, leaderboard::kListTexts[k], leaderboard::kListImages[k],
                               leaderboard::kListImages[k], new ListData(leaderboard::ItemData(g, k)));
        m_tree->Expand(group);
    }
    // This selects a group, not a list, so building the tree loads nothing; the first load waits
    // for LoadOnShow.
    m_tree->SelectItem(first);
    m_building = false;
}

void CTopTenWnd::OnSelChanged(wxTreeEvent& event) {
    if (m_building) return;
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk()) return;
    // Group items carry no ListData, so the cast gives null and 0 is passed on.
    auto* data = dynamic_cast<ListData*>(m_tree->GetItemData(item));
    // Repaints the pending areas now, since the load below runs before control returns to the
    // event loop.
    Update();
    Load(data ? data->value : 0);
}

void CTopTenWnd::LoadOnShow() {
    wxBusyCursor wait;
    if (m_board.Loaded()) {
        Load(m_board.CurrentData());
    } else {
        // Selecting the default list loads it through the selection change.
        wxTreeItemIdValue cookie;
        const wxTreeItemId group = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
        wxTreeItemIdValue inner;
        wxTreeItemId item = m_tree->GetFirstChild(group, inner);
        // The first child already stands for list 0, so a default of 3 would take three steps to
        // the fourth child.
        for (int k = 0; k < leaderboard::kDefaultList && item.IsOk(); ++k) item = m_tree->GetNextChild(group, inner);
        if (item.IsOk()) m_tree->SelectItem(item);
    }
    m_tree->SetFocus();
}

void CTopTenWnd::Load(std::uint32_t data) {
    m_board.Load(data);
    FillList();
}

void CTopTenWnd::FillList() {
    m_list->Freeze();
    m_list->DeleteAllItems();
    const std::vector<leaderboard::Row>& rows = m_board.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows go in at the end in board order, so item equals i. RowInk and OpenRow pass the item
        // number straight to the board, so sorting the control would colour and open the wrong
        // rows.
        const long item = m_list->InsertItem(static_cast<long>(i), pv::ui::FromCp(rows[i].texts[0]));
        for (int c = 1; c < 6; ++c)
            if (!rows[i].texts[static_cast<std::size_t>(c)].empty())
                m_list->SetItem(item, c, pv::ui::FromCp(rows[i].texts[static_cast<std::size_t>(c)]));
        m_list->SetItemData(item, static_cast<long>(i));
        m_list->SetItemBackgroundColour(item, *wxWHITE);
        m_list->SetItemTextColour(item, pv::ui::ColourOf(RowInk(item)));
    }
    m_list->Thaw();
}

void CTopTenWnd::RefreshList() {
    if (!m_board.Loaded()) return;
    wxBusyCursor wait;
    m_board.Reload();
    FillList();
    m_tree->SetFocus();
}

void CTopTenWnd::OnContextMenu(wxContextMenuEvent& event) {
    // The menu resource is named by its number in decimal text. PopupMenu does not take ownership,
    // so the unique_ptr frees the menu afterwards.
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu(wxString::Format("%d", kMenuId)));
    if (!menu) return;
    wxPoint at = event.GetPosition();
    // From the keyboard: 5 pixels right of and below the top-left corner.
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
    // Popped up on the panel, whichever control was clicked, so the commands reach the handlers
    // bound in the constructor.
    PopupMenu(menu.get(), at);
}
