/*
 * Shows a category tree on the left and, on the right, the headline list under a caption strip. A
 * selection in the tree is handled after the tree's own event has ended: the node's data decides
 * which headlines the list loads and what the strip says. The user's folders are read from
 * newscats.dat when the tree is created and written back when it is destroyed, if they were
 * changed. The sources branch is filled on its first expansion, from the quote hub or by server
 * queries. The tree ignores selections and expansions until the window has given it the right-hand
 * pane as its owner.
 */
#include "app/ui/NewsCatWnd.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/AlertsBoard.h"
#include "app/ui/ISplitterWnd.h"
#include "app/ui/NewsView.h"
#include "quotes/QuoteHub.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ScrollBarRoom.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <set>

namespace {

// These are positions in the tree's image list, so the CCategoryTree constructor must add its
// bitmaps in this order.
enum { kImgFolder = 0, kImgFolderOpen = 1, kImgItem = 2 };

std::string NewsLower(std::string s) {
    // tolower is undefined for negative values other than EOF, so a byte above 127 has to pass
    // through unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A folder node: the closed folder, the open one while expanded.
wxTreeItemId AppendFolder(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxString& label,
                          NewsNode* data = nullptr) {
    // The tree takes ownership of data and deletes it together with the item. A folder without
    // data loads nothing when it is selected.
    const wxTreeItemId item = tree->AppendItem(parent, label, kImgFolder, kImgFolder, data);
    tree->SetItemImage(item, kImgFolderOpen, wxTreeItemIcon_Expanded);
    return item;
}

NewsNode* MakeNode(int kind) {
    auto* n = new NewsNode;
    n->kind = kind;
    return n;
}

} // namespace

// ---------------------------------------------------------------------------

CNewsCustom::CNewsCustom(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_font = wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    m_list = new CNewsView(this, 1);
    {
        wxClientDC dc(this);
        dc.SetFont(m_font);
        // The strip's height follows the font. With a character height of 13, m_line is 17 and
        // m_header 22, so the list starts at y = 22.
        m_line = dc.GetCharHeight() + 4;
    }
    m_header = m_line + 5;
    Bind(wxEVT_PAINT, &CNewsCustom::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        Layout2();
    });
}

// The list gets all the room below the strip. It runs on each size event, after Skip has let the
// default handling go on.
void CNewsCustom::Layout2() {
    const wxSize s = GetClientSize();
    pv::ui::PlaceWithScrollBarRoom(m_list, wxRect(0, m_header, s.x, s.y - m_header));
}

// Only the strip is invalidated, not the list, and Update paints it at once instead of waiting for
// the next paint event.
void CNewsCustom::SetCaption(const std::string& text) {
    m_caption = text;
    RefreshRect(wxRect(0, 0, GetClientSize().x, m_header));
    Update();
}

void CNewsCustom::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const int width = GetClientSize().x;
    dc.SetBrush(wxBrush(wxColour(192, 192, 192)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, width, m_header);
    // The raised edge along the strip's bottom five pixels.
    dc.SetPen(wxPen(*wxWHITE));
    // With m_line 17 and m_header 22, the white line is drawn at y = 17 and the grey one at y =
    // 21, the strip's last row.
    dc.DrawLine(0, m_line, width, m_line);
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.DrawLine(0, m_header - 1, width, m_header - 1);
    dc.SetFont(m_font);
    dc.SetTextForeground(*wxBLACK);
    // Keeps the caption inside the text row, clear of the edge lines below it.
    dc.SetClippingRegion(0, 0, width, m_line);
    const wxString text = pv::ui::FromCp(m_caption);
    const int y = (m_line - dc.GetCharHeight()) / 2;
    dc.DrawText(text, 3, y);
    dc.DestroyClippingRegion();
}

// ---------------------------------------------------------------------------

CCategoryTree::CCategoryTree(wxWindow* parent, int id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxSize(300, 50),
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT | wxTR_SINGLE) {
    auto* images = new wxImageList(16, 16, true, 3);
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, wxSize(16, 16)));
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_OTHER, wxSize(16, 16)));
    images->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, wxSize(16, 16)));
    // The tree owns the image list from here on and deletes it.
    AssignImageList(images);
    // The fixed nodes must exist before ReadFolders, which hangs the user's folders under
    // m_myFolders.
    Build();
    const char* user = g_config.GetUserPath();
    // Without a user path m_path stays empty, and the folders are then neither read nor saved.
    if (user && *user) {
        m_path = std::string(user);
        if (m_path.back() != '/') m_path += '/';
        m_path += "newscats.dat";
        ReadFolders();
    }
    Bind(wxEVT_TREE_SEL_CHANGED, &CCategoryTree::OnSelChanged, this);
    Bind(wxEVT_TREE_ITEM_EXPANDED, &CCategoryTree::OnExpanded, this);
    Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& e) {
        if (!e.IsEditCancelled()) m_modified = true;
    });
    for (int id : {kIdAddItem, kIdAddFolder, kIdInsertItem, kIdInsertFolder, kIdRename, kIdRefresh, kIdModify,
                   kIdRemove}) {
        // The same ids are bound again on the popup menu in ShowContextMenu; both ways end in
        // CommandEnabled and RunCommand.
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CommandEnabled(e.GetId())); }, id);
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); }, id);
    }
    // A right click selects the node under the pointer, then the menu opens.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        const wxPoint at = e.GetPosition();
        // A menu opened from the keyboard has no pointer position. It then appears near the tree's
        // corner and acts on the present selection.
        if (at == wxDefaultPosition) {
            ShowContextMenu(wxPoint(5, 5));
            return;
        }
        // The event gives screen coordinates, while HitTest and the popup work in client
        // coordinates.
        const wxPoint client = ScreenToClient(at);
        int flags = 0;
        const wxTreeItemId hit = HitTest(client, flags);
        if (hit.IsOk() && hit != GetSelection()) SelectItem(hit);
        ShowContextMenu(client);
    });
    Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& e) {
        const int key = e.GetKeyCode();
        if (key == WXK_DELETE)
            RemoveSelected();
        else if (!LetterToSymbolEntry(e.GetKeyEvent()))
            e.Skip();
    });
}

CCategoryTree::~CCategoryTree() {
    // The items can still be read here, because the wxTreeCtrl base is destroyed only after this
    // body has run.
    if (m_modified && !m_path.empty()) SaveFolders();
}

void CCategoryTree::Build() {
    // While this flag is set, OnSelChanged ignores the selection events that changes to the tree
    // may cause.
    m_building = true;
    const wxTreeItemId root = AddRoot("");
    m_myFolders = AppendFolder(this, root, "My Folders", MakeNode(NewsNode::kMyFolders));
    m_server = AppendFolder(this, root, "News Server");
    m_tape = AppendFolder(this, m_server, "News Tape", MakeNode(NewsNode::kTape));
    m_sources = AppendFolder(this, m_server, "Sources");
    // A placeholder child: without one, "Sources" would have no button to expand it, and
    // OnExpanded could not load the real entries.
    m_none = AppendFolder(this, m_sources, "None");
    m_building = false;
}

// Null for an invalid item and for a folder that was added without data, so callers have to check
// the result.
NewsNode* CCategoryTree::Data(const wxTreeItemId& item) const {
    return item.IsOk() ? dynamic_cast<NewsNode*>(GetItemData(item)) : nullptr;
}

// Climbs from the item to the root. "My Folders" itself counts as within; an invalid item, such as
// an empty selection, does not.
bool CCategoryTree::WithinMyFolders(const wxTreeItemId& item) const {
    for (wxTreeItemId at = item; at.IsOk(); at = GetItemParent(at))
        if (at == m_myFolders) return true;
    return false;
}

// Rebuilds the tree under "My Folders" from the flat record list in the file. A record names its
// parent by index, and -1 stands for "My Folders" itself.
void CCategoryTree::ReadFolders() {
    std::vector<NewsFolderRecord> records;
    std::string error;
    if (!LoadNewsFolders(m_path, records, &error)) {
        // A damaged file leaves the folders as they were.
        m_loadError = error.empty() ? "newscats.dat could not be read" : "newscats.dat: " + error;
        return;
    }
    m_building = true;
    DeleteChildren(m_myFolders);
    // made[i] is the tree item of record i, so a parent must come before its children. For a
    // folder with parent -1 followed by an item with parent 0, the item is placed under made[0],
    // the folder.
    std::vector<wxTreeItemId> made;
    made.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const NewsFolderRecord& r = records[i];
        const wxTreeItemId parent = r.parent >= 0 ? made[static_cast<std::size_t>(r.parent)] : m_myFolders;
        wxTreeItemId item;
        if (r.type == 1) {
            NewsNode* n = MakeNode(NewsNode::kItem);
            n->code = r.code;
            item = AppendItem(parent, pv::ui::FromCp(r.label), kImgItem, kImgItem, n);
        } else {
            item = AppendFolder(this, parent, pv::ui::FromCp(r.label));
        }
        made.push_back(item);
    }
    m_building = false;
}

// Writes the children depth first, each parent ahead of its own children, which is the order
// ReadFolders needs. Folder A holding item x, followed by folder B, gives A with parent -1, x with
// parent 0 and B with parent -1.
void CCategoryTree::Collect(const wxTreeItemId& parent, int parentIndex, std::vector<NewsFolderRecord>& out) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        NewsFolderRecord r;
        const NewsNode* n = Data(child);
        r.type = n && n->kind == NewsNode::kItem ? 1 : 0;
        r.label = pv::ui::ToCp(GetItemText(child));
        if (r.type == 1) r.code = n->code;
        r.parent = parentIndex;
        out.push_back(r);
        // The record was just appended, so its index is the size less one; the children store it
        // as their parent.
        Collect(child, static_cast<int>(out.size()) - 1, out);
    }
}

std::vector<NewsFolderRecord> CCategoryTree::FolderRecords() const {
    std::vector<NewsFolderRecord> out;
    if (m_myFolders.IsOk()) Collect(m_myFolders, -1, out);
    return out;
}

// The modified flag is cleared only after a successful write, so a failed save leaves the changes
// marked as unsaved.
bool CCategoryTree::SaveFolders() {
    if (m_path.empty()) return false;
    std::error_code ec;
    // The error code form does not throw when the folder cannot be made; the result of the write
    // below decides.
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
    if (!SaveNewsFolders(m_path, FolderRecords())) return false;
    m_modified = false;
    return true;
}

void CCategoryTree::LoadSources() {
    // Set before loading, so that the Expand call at the end of OnExpanded cannot start a second
    // load.
    m_sourcesLoaded = true;
    if (g_config.m_qsDtn) {
        CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get();
        if (!hub) return;
        const auto& cats = hub->NewsCategories();
        for (const auto& cat : cats) {
            // A single category gets the fixed label; with several, each shows its own name.
            const wxTreeItemId catNode =
                AppendFolder(this, m_sources, cats.size() == 1 ? wxString("DTN") : pv::ui::FromCp(cat->name));
            for (const auto& major : cat->codes) {
                NewsNode* m = MakeNode(NewsNode::kCategory);
                // Marks the node as coming from the hub; HandleSelection then loads by code alone,
                // with 0 as the code id.
                m->fromFeed = 1;
                m->name = major->description;
                m->code = major->code;
                const wxTreeItemId majorNode =
                    AppendFolder(this, catNode, pv::ui::FromCp(major->description), m);
                for (const auto& minor : major->subCodes) {
                    NewsNode* n = MakeNode(NewsNode::kItem);
                    n->fromFeed = 1;
                    n->name = minor->description;
                    n->code = minor->code;
                    AppendItem(majorNode, pv::ui::FromCp(minor->description), kImgItem, kImgItem, n);
                }
            }
        }
        return;
    }
    std::string call = "get_vendors()";
    std::unique_ptr<CResultSet> vendors(theApp.m_server.QueryHeadline(call));
    if (!vendors) return;
    std::set<int> seen;
    for (int row = 0; row < vendors->GetStoredRowCount(); ++row) {
        const int vendor = std::atoi(vendors->GetField(row, "vendor_id").c_str());
        // Skips repeated vendors and ids below 1. Text that is not a number also ends here,
        // because atoi returns 0 for it.
        if (vendor < 1 || !seen.insert(vendor).second) continue;
        const wxTreeItemId vendorNode =
            AppendFolder(this, m_sources, pv::ui::FromCp(vendors->GetField(row, "vendor_desc")));
        std::string catCall = "get_categories(" + std::to_string(vendor) + ")";
        std::unique_ptr<CResultSet> cats(theApp.m_server.QueryHeadline(catCall));
        // Pairs each category id with its node, so that the vendor's codes can be placed below. If
        // the category query fails it stays empty and no code is added.
        std::vector<std::pair<int, wxTreeItemId>> catNodes;
        if (cats)
            for (int c = 0; c < cats->GetStoredRowCount(); ++c) {
                NewsNode* n = MakeNode(NewsNode::kCategory);
                n->categoryId = std::atoi(cats->GetField(c, "category_id").c_str());
                catNodes.emplace_back(
                    n->categoryId,
                    AppendFolder(this, vendorNode, pv::ui::FromCp(cats->GetField(c, "category_name")), n));
            }
        std::unique_ptr<CResultSet> codes(theApp.m_server.LoadCodeTable(vendor));
        if (!codes) continue;
        for (int r = 0; r < codes->GetStoredRowCount(); ++r) {
            const int category = std::atoi(codes->GetField(r, "category_id").c_str());
            const std::string desc = codes->GetField(r, "code_desc");
            // Codes without a usable description are left out, including those whose text is
            // "<null>" in any letter case.
            if (desc.empty() || NewsLower(desc) == "<null>") continue;
            // A code goes under the first node with its category id. One whose category was not
            // listed for this vendor is dropped.
            for (const auto& [id, node] : catNodes)
                if (id == category) {
                    NewsNode* n = MakeNode(NewsNode::kItem);
                    n->categoryId = category;
                    n->codeId = std::atoi(codes->GetField(r, "code_id").c_str());
                    n->code = codes->GetField(r, "code_name");
                    AppendItem(node, pv::ui::FromCp(desc), kImgItem, kImgItem, n);
                    break;
                }
        }
    }
}

void CCategoryTree::OnExpanded(wxTreeEvent& event) {
    if (event.GetItem() != m_sources || !m_owner || m_sourcesLoaded) return;
    if (m_none.IsOk()) {
        // The placeholder goes before the real entries arrive, and its id is cleared because the
        // item no longer exists.
        Delete(m_none);
        m_none = wxTreeItemId();
    }
    Refresh();
    LoadSources();
    // "None" was the only child, so the node is expanded again now that the new children are in.
    Expand(m_sources);
}

void CCategoryTree::OnSelChanged(wxTreeEvent& event) {
    if (m_building || !m_owner) return;
    const wxTreeItemId item = event.GetItem();
    // The list reloads once the tree has finished its own change.
    CallAfter([this, item] { HandleSelection(item); });
}

// Runs after the selection event has ended. If the user moved from A to B in the meantime, the
// call for A no longer matches the selection and is dropped, so only B is loaded.
void CCategoryTree::HandleSelection(const wxTreeItemId& item) {
    if (!m_owner || !item.IsOk() || GetSelection() != item) return;
    const NewsNode* n = Data(item);
    if (!n) return;
    CNewsView* list = m_owner->GetList();
    Refresh();
    if (n->fromFeed && (n->kind == NewsNode::kCategory || n->kind == NewsNode::kItem)) {
        // A feed category with codes below it only groups them; one without children loads its own
        // headlines.
        if (n->kind == NewsNode::kCategory && ItemHasChildren(item)) return;
        list->LoadCodeHeadlines(0, n->code, 1);
        m_owner->SetCaption(n->name);
    } else if (n->kind == NewsNode::kItem) {
        list->LoadCodeHeadlines(n->codeId, n->code, 0);
        const std::string label = pv::ui::ToCp(GetItemText(item));
        // The label "Grains" with the code "GRN" gives "Grains - GRN"; with an empty label only
        // the code is shown.
        m_owner->SetCaption(label.empty() ? n->code : label + " - " + n->code);
    } else if (n->kind == NewsNode::kTape) {
        list->ShowNewsTape();
        m_owner->SetCaption("News Tape");
    }
}

// Places the folder first under parent, right after the item given, or last when neither is asked
// for, then opens its label for editing. first takes precedence over after.
void CCategoryTree::NewFolderAt(const wxTreeItemId& parent, const wxTreeItemId& after, bool first) {
    wxTreeItemId item;
    if (first)
        item = PrependItem(parent, "New Folder", kImgFolder, kImgFolder);
    else if (after.IsOk())
        item = InsertItem(parent, after, "New Folder", kImgFolder, kImgFolder);
    else
        item = AppendItem(parent, "New Folder", kImgFolder, kImgFolder);
    SetItemImage(item, kImgFolderOpen, wxTreeItemIcon_Expanded);
    EnsureVisible(item);
    SelectItem(item);
    // Set before the edit begins, since the folder stays in the tree even if the user cancels the
    // naming.
    m_modified = true;
    EditLabel(item);
}

void CCategoryTree::AddSubFolder() {
    wxTreeItemId target = GetSelection();
    if (!WithinMyFolders(target)) return;
    const NewsNode* n = Data(target);
    // A news item cannot hold folders, so the new one goes beside it, at the end of its parent.
    if (n && n->kind == NewsNode::kItem) target = GetItemParent(target);
    NewFolderAt(target, wxTreeItemId(), false);
}

void CCategoryTree::InsertSubFolder() {
    const wxTreeItemId sel = GetSelection();
    const NewsNode* n = Data(sel);
    if (!n || !WithinMyFolders(sel)) return;
    // The new folder lands directly before a selected item. The tree can only insert after a
    // sibling, so the previous one is used, or the first place when there is none. For a selected
    // folder it becomes the first child.
    if (n->kind == NewsNode::kItem) {
        const wxTreeItemId before = GetPrevSibling(sel);
        if (before.IsOk())
            NewFolderAt(GetItemParent(sel), before, false);
        else
            NewFolderAt(GetItemParent(sel), wxTreeItemId(), true);
    } else {
        NewFolderAt(sel, wxTreeItemId(), true);
    }
}

void CCategoryTree::RemoveSelected() {
    const wxTreeItemId sel = GetSelection();
    if (!sel.IsOk() || sel == m_myFolders || !WithinMyFolders(sel)) return;
    Delete(sel);
    m_modified = true;
    // Works on whatever selection the tree has after the deletion.
    RefreshHeadlines();
}

void CCategoryTree::Rename() {
    const wxTreeItemId sel = GetSelection();
    if (!WithinMyFolders(sel)) return;
    m_modified = true;
    EditLabel(sel);
}

// Acts on the current selection at once. If that is neither a news item nor the tape, the list and
// the caption stay as they are.
void CCategoryTree::RefreshHeadlines() {
    const wxTreeItemId sel = GetSelection();
    const NewsNode* n = Data(sel);
    if (!m_owner || !n) return;
    if (n->kind == NewsNode::kItem) {
        m_owner->GetList()->LoadCodeHeadlines(n->codeId, n->code, 0);
        const std::string label = pv::ui::ToCp(GetItemText(sel));
        if (!label.empty()) m_owner->SetCaption(label + " - " + n->code);
    } else if (n->kind == NewsNode::kTape) {
        m_owner->GetList()->ShowNewsTape();
        m_owner->SetCaption("News Tape");
    }
}

bool CCategoryTree::CommandEnabled(int id) const {
    const wxTreeItemId sel = GetSelection();
    switch (id) {
    case kIdAddFolder:
    case kIdInsertFolder:
    case kIdRename: return WithinMyFolders(sel);
    // sel may be invalid here; WithinMyFolders then returns false and the command stays disabled.
    case kIdRemove: return WithinMyFolders(sel) && sel != m_myFolders;  // "My Folders" itself stays
    case kIdRefresh: return true;
    default: return false;  // news items are neither added nor edited here
    }
}

void CCategoryTree::RunCommand(int id) {
    // Checked again because a menu command arrives through CallAfter, when the selection may
    // differ from the one the menu was opened on.
    if (!CommandEnabled(id)) return;
    switch (id) {
    case kIdAddFolder: AddSubFolder(); break;
    case kIdInsertFolder: InsertSubFolder(); break;
    case kIdRename: Rename(); break;
    case kIdRefresh: RefreshHeadlines(); break;
    case kIdRemove: RemoveSelected(); break;
    default: break;
    }
}

void CCategoryTree::ShowContextMenu(const wxPoint& at) {
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu(wxString::Format("%d", kMenuId)));
    if (!menu) return;
    // The menu and its submenus answer their own update and command events,
    // so the submenus' items reach this tree and not the main frame.
    std::vector<wxMenu*> menus{menu.get()};
    // The list grows while it is walked, so submenus at any depth are reached. It goes by index
    // because push_back may move the elements and would invalidate iterators.
    for (std::size_t i = 0; i < menus.size(); ++i)
        for (wxMenuItem* item : menus[i]->GetMenuItems())
            if (wxMenu* sub = item->GetSubMenu()) menus.push_back(sub);
    for (wxMenu* m : menus) {
        m->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CommandEnabled(e.GetId())); });
        m->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            const int id = e.GetId();
            // The command runs after the menu's event is finished, so a label edit or deletion
            // does not start inside it. The id is copied, as the event is gone by then.
            CallAfter([this, id] { RunCommand(id); });
        });
    }
    // Returns only when the menu has closed, so the menu can be freed at the end of this method.
    PopupMenu(menu.get(), at);
}

// ---------------------------------------------------------------------------

CNewsCatWnd::CNewsCatWnd(wxWindow* parent, int id) : wxPanel(parent, id) {
    SetName("News");
    m_splitter = new CISplitterWnd(this, wxID_ANY);
    m_splitter->SetMinimumPaneSize(50);
    m_tree = new CCategoryTree(m_splitter, wxID_ANY);
    m_pane = new CNewsCustom(m_splitter);
    m_pane->SetCaption("Category News Stories");
    // The tree is created before the pane, so its owner can only be set here. Until then its
    // selection and expansion handlers do nothing.
    m_tree->m_owner = m_pane;
    // The tree starts 300 pixels wide, and the minimum pane size of 50 keeps the user from
    // dragging either side shut.
    m_splitter->SplitVertically(m_tree, m_pane, 300);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);
}
