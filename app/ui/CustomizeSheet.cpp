/*
 * Lets the user rearrange the toolbars while a sheet is open, and ties their buttons to the saved
 * dock layout. An edit from the sheet builds a fresh ToolbarLayout from what the DockHost shows,
 * changes it, and writes the one affected bar back, so the host holds the real state between
 * edits. Drags carry a short text payload from the command list or a toolbar to a
 * ToolBarDropTarget, and the drag result tells the source whether to give up its button. The sheet
 * hooks the toolbars' events from its constructor to its destructor, and edits made inside a drag
 * wait until the drag is over.
 */
#include "app/ui/CustomizeSheet.h"

#include "shell/ToolbarLayout.h"
#include "app/ui/MainFrame.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/ModalState.h"
#include "res/Resources.h"
#include "res/StringTable.h"
#include "res/ToolBars.h"

#include <wx/aui/auibar.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/evtloop.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

// Ids above wxID_HIGHEST do not collide with the toolkit's stock ids.
constexpr int kRemoveButton = wxID_HIGHEST + 1;

wxString Str(int id) { return pv::ui::FromCp(std::string(res::LoadString(id))); }

// The tip of a command's button as the toolbars and groups give it.
wxString CommandTip(int command) {
    // The groups are searched first, so their tip wins when a toolbar gives the same command
    // another one.
    for (const res::CommandGroupDef& g : res::kCommandGroups)
        for (const res::ToolButton& b : g.buttons)
            if (b.id == command && b.tip)
                return b.tip;
    for (const res::ToolBarDef& t : res::kToolBars)
        for (const res::ToolButton& b : t.buttons)
            if (b.id == command && b.tip)
                return b.tip;
    // The range maps to 1 to 9: 32887 gives "Quick 1" and 32895 gives "Quick 9".
    if (command >= 32887 && command <= 32895)
        return wxString::Format("Quick %d", command - 32887 + 1);
    return wxString::Format("Command %d", command);
}

// Gives the frame's toolbars their buttons and keeps them with the layout.
class ProgramToolBars : public pv::ui::ToolBarCustomiser {
public:
    bool DescribeTool(int command, int size, wxString& tip, wxBitmap& picture) override {
        // Separators and the combo controls have no button picture to describe; false is also the
        // answer when the picture cannot be loaded.
        if (command <= 0 || res::FindComboButton(command))
            return false;
        tip = CommandTip(command);
        picture = res::ToolPicture(command, size);
        return picture.IsOk();
    }
    void SaveButtons(pv::ui::DockHost& host,
                     std::vector<std::pair<std::string, std::string>>& out) override {
        for (auto& kv : MakeToolbarLayout(host).Save())
            out.push_back(std::move(kv));
    }
    void LoadButtons(pv::ui::DockHost& host,
                     const std::function<std::string(const std::string&)>& read) override {
        // Starting from the host's bars gives the layout its known commands and defaults before
        // the saved buttons are read into it.
        ToolbarLayout layout = MakeToolbarLayout(host);
        layout.Load(read);
        for (int id : layout.BarIds())
            host.SetToolBarButtons(id, layout.Get(id));
    }
};

ProgramToolBars g_programToolBars;
// Registers during static initialisation, before any dock host is set up by the running program.
// g_programToolBars stands above it so that it is constructed first.
const struct Register {
    Register() { pv::ui::DockHost::SetToolBarCustomiser(&g_programToolBars); }
} g_register;

} // namespace

ToolbarLayout MakeToolbarLayout(pv::ui::DockHost& host) {
    std::set<int> known, homeOnly;
    for (const res::CommandGroupDef& g : res::kCommandGroups)
        for (const res::ToolButton& b : g.buttons)
            if (b.id)
                known.insert(b.id);
    // A command may sit on a toolbar without being in a group, so both tables feed the known set;
    // id 0 is no command and stays out.
    for (const res::ToolBarDef& t : res::kToolBars)
        for (const res::ToolButton& b : t.buttons)
            if (b.id)
                known.insert(b.id);
    for (const res::ComboButtonDef& c : res::kComboButtons)
        homeOnly.insert(c.id);
    ToolbarLayout layout;
    layout.SetCommands(std::move(known), std::move(homeOnly));
    for (int id : host.ToolBarIds()) {
        // A bar enters with its default buttons and then gets its present ones, so the layout
        // knows both.
        layout.AddBar(id, host.DefaultToolBarButtons(id));
        layout.Set(id, host.ToolBarButtons(id));
    }
    return layout;
}

// A toolbar taking buttons dropped on it while the sheet is open.
class ToolBarDropTarget : public wxDropTarget {
public:
    ToolBarDropTarget(CCustomizeSheet* sheet, int barId)
        : m_sheet(sheet), m_barId(barId), m_data(new wxCustomDataObject(CCustomizeSheet::DragFormat())) {
        // The drop target now owns the data object; m_data stays as a plain pointer for reading it
        // and must not be deleted here.
        SetDataObject(m_data);
    }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override {
        // Copies the dragged bytes into m_data, so it has to come before they are read.
        if (!GetData())
            return wxDragCancel;
        // The length is passed along because the payload is sent without a closing zero.
        const std::string payload(static_cast<const char*>(m_data->GetData()), m_data->GetSize());
        // The drop arrives while the source's DoDragDrop is still running, so the toolbar must not
        // be rebuilt yet. The returned result goes back to that source.
        m_sheet->m_deferChanges = true;
        const wxDragResult r = m_sheet->DropOnToolBar(m_barId, payload, wxPoint(x, y));
        m_sheet->m_deferChanges = false;
        return r;
    }

private:
    CCustomizeSheet* m_sheet;
    int m_barId;
    wxCustomDataObject* m_data;
};

CCustomizeSheet::CCustomizeSheet(CMainFrame* frame) : m_frame(frame) {
    Create(frame, wxID_ANY, Str(20538), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateButtons(wxOK);

    // Toolbars page.
    auto* tbPage = new wxPanel(GetBookCtrl());
    auto* tbSizer = new wxBoxSizer(wxVERTICAL);
    tbSizer->Add(new wxStaticText(tbPage, wxID_ANY, "Toolbars:"), 0, wxALL, 6);
    auto* tbRow = new wxBoxSizer(wxHORIZONTAL);
    // Lists get a size of their own: one laid out smaller than its scroll
    // bars makes GTK complain while the sheet first shows.
    m_toolbars = new wxCheckListBox(tbPage, wxID_ANY, wxDefaultPosition, wxSize(240, 200));
    for (const res::ToolBarDef& def : res::kToolBars) {
        // Rows are added in table order, so row n stands for kToolBars[n]; the handlers below rely
        // on this to find the bar's id.
        const int n = m_toolbars->Append(def.title);
        m_toolbars->Check(n, frame->Docks().IsBarVisible(def.id));
    }
    m_toolbars->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& e) {
        const int n = e.GetInt();
        const int id = res::kToolBars[n].id;
        m_frame->Docks().ShowBar(id, m_toolbars->IsChecked(n));
    });
    m_toolbars->SetSelection(0);
    auto* reset = new wxButton(tbPage, wxID_ANY, "&Reset");
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const int n = m_toolbars->GetSelection();
        // The selection is -1 when no row is chosen.
        if (n >= 0 && n < static_cast<int>(std::size(res::kToolBars)))
            ResetToolBar(res::kToolBars[n].id);
    });
    tbRow->Add(m_toolbars, 1, wxEXPAND | wxRIGHT, 6);
    tbRow->Add(reset, 0);
    tbSizer->Add(tbRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    tbPage->SetSizer(tbSizer);
    GetBookCtrl()->AddPage(tbPage, "Toolbars");

    // Commands page.
    auto* cmdPage = new wxPanel(GetBookCtrl());
    auto* cmdSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(cmdPage, wxID_ANY, "Categories:"), 0, wxBOTTOM, 4);
    m_groups = new wxListBox(cmdPage, wxID_ANY, wxDefaultPosition, wxSize(160, 200));
    for (const res::CommandGroupDef& g : res::kCommandGroups)
        m_groups->Append(g.name);
    left->Add(m_groups, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(cmdPage, wxID_ANY,
                                "Buttons (drag one onto a toolbar to add it):"),
               0, wxBOTTOM, 4);
    m_buttons = new wxListCtrl(cmdPage, wxID_ANY, wxDefaultPosition, wxSize(320, 260),
                               wxLC_LIST | wxLC_SINGLE_SEL);
    right->Add(m_buttons, 1, wxEXPAND);
    cmdSizer->Add(left, 0, wxEXPAND | wxALL, 6);
    cmdSizer->Add(right, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 6);
    cmdPage->SetSizer(cmdSizer);
    GetBookCtrl()->AddPage(cmdPage, Str(32955));
    m_groups->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { ShowGroup(e.GetSelection()); });
    m_buttons->Bind(wxEVT_LIST_BEGIN_DRAG, &CCustomizeSheet::OnCommandDrag, this);
    // Selecting from code sends no list box event, so the first group has to be shown by hand.
    m_groups->SetSelection(0);
    ShowGroup(0);

    // The toolbars take drops, give up dragged buttons and run no commands
    // while the sheet is open.
    for (int id : frame->Docks().ToolBarIds()) {
        wxAuiToolBar* bar = frame->Docks().GetToolBar(id);
        if (!bar)
            continue;
        bar->SetDropTarget(new ToolBarDropTarget(this, id));
        // Handlers bound at run time are tried before the toolbar's own, so a handler here that
        // does not call Skip keeps the event from the toolbar.
        bar->Bind(wxEVT_LEFT_DOWN, &CCustomizeSheet::OnBarLeftDown, this);
        bar->Bind(wxEVT_MOTION, &CCustomizeSheet::OnBarMotion, this);
        bar->Bind(wxEVT_LEFT_UP, &CCustomizeSheet::OnBarLeftUp, this);
        bar->Bind(wxEVT_RIGHT_DOWN, &CCustomizeSheet::OnBarRightDown, this);
        bar->Bind(wxEVT_TOOL, &CCustomizeSheet::OnToolClick, this);
        // Ids are kept instead of pointers, and the destructor looks the bars up again and passes
        // over one that is gone.
        m_hooked.push_back(id);
    }

    LayoutDialog();
    SetMinSize(wxSize(520, 380));
    Fit();
}

CCustomizeSheet::~CCustomizeSheet() {
    for (int id : m_hooked) {
        wxAuiToolBar* bar = m_frame->Docks().GetToolBar(id);
        if (!bar)
            continue;
        // The toolbars can outlive the sheet. This deletes the drop target, which points to the
        // sheet, and the Unbind calls remove the handlers that would otherwise run on a destroyed
        // object.
        bar->SetDropTarget(nullptr);
        bar->Unbind(wxEVT_LEFT_DOWN, &CCustomizeSheet::OnBarLeftDown, this);
        bar->Unbind(wxEVT_MOTION, &CCustomizeSheet::OnBarMotion, this);
        bar->Unbind(wxEVT_LEFT_UP, &CCustomizeSheet::OnBarLeftUp, this);
        bar->Unbind(wxEVT_RIGHT_DOWN, &CCustomizeSheet::OnBarRightDown, this);
        bar->Unbind(wxEVT_TOOL, &CCustomizeSheet::OnToolClick, this);
    }
}

void CCustomizeSheet::ShowGroup(int index) {
    // Clearing comes before the range check, so an invalid index leaves an empty list.
    m_buttons->ClearAll();
    if (index < 0 || index >= static_cast<int>(std::size(res::kCommandGroups)))
        return;
    auto* images = new wxImageList(16, 16, true);
    int row = 0;
    for (const res::ToolButton& b : res::kCommandGroups[index].buttons) {
        // Separators get no row, which is why row is counted apart from the buttons.
        if (b.id == 0)
            continue;
        const int image = images->Add(res::ToolPicture(b.id, 16));
        const wxString text = b.tip ? wxString(b.tip) : wxString::Format("Command %d", b.id);
        const long item = m_buttons->InsertItem(row++, text, image);
        // OnCommandDrag reads the command back from here.
        m_buttons->SetItemData(item, b.id);
    }
    // The list control takes ownership of the new images and frees those it was given for the
    // previous group.
    m_buttons->AssignImageList(images, wxIMAGE_LIST_SMALL);
}

void CCustomizeSheet::SetButtons(int barId, const std::vector<int>& buttons) {
    if (!m_deferChanges) {
        m_frame->Docks().SetToolBarButtons(barId, buttons);
        return;
    }
    // Inside a drag the toolbar may be the one the drag started from.
    CMainFrame* frame = m_frame;
    // The call captures the frame and not the sheet, which may be gone when it runs, and holds its
    // own copy of the buttons. A drag between two bars queues one list for each bar, so neither
    // call undoes the other.
    frame->CallAfter([frame, barId, buttons] { frame->Docks().SetToolBarButtons(barId, buttons); });
}

bool CCustomizeSheet::ChangeButtons(int barId, const std::function<bool(ToolbarLayout&)>& change) {
    ToolbarLayout layout = MakeToolbarLayout(m_frame->Docks());
    // A refused change returns before anything is written, so the toolbar is not rebuilt for
    // nothing.
    if (!change(layout))
        return false;
    SetButtons(barId, layout.Get(barId));
    return true;
}

bool CCustomizeSheet::AddButton(int barId, int command, int index) {
    return ChangeButtons(barId, [&](ToolbarLayout& l) { return l.Add(barId, command, index); });
}

bool CCustomizeSheet::RemoveButton(int barId, int index) {
    return ChangeButtons(barId, [&](ToolbarLayout& l) { return l.Remove(barId, index); });
}

bool CCustomizeSheet::MoveButton(int barId, int from, int to) {
    return ChangeButtons(barId, [&](ToolbarLayout& l) { return l.Move(barId, from, to); });
}

void CCustomizeSheet::ResetToolBar(int barId) {
    ChangeButtons(barId, [&](ToolbarLayout& l) {
        l.Reset(barId);
        // Reports success unconditionally, so the bar is written back even if it already had its
        // default buttons.
        return true;
    });
}

const wxDataFormat& CCustomizeSheet::DragFormat() {
    // Made at first use, when the toolkit is already running. Drag sources and drop targets have
    // to share this format, or a toolbar would not accept the drag.
    static const wxDataFormat format("application/x-palvenor-toolbar-button");
    return format;
}

std::string CCustomizeSheet::DragPayload(int command, int fromBar, int fromIndex) {
    // Command 32887 at index 2 of bar 5 gives "32887:5:2"; from the command list it gives
    // "32887:0:-1". Bar 0 thus means that no toolbar is the source.
    return std::to_string(command) + ":" + std::to_string(fromBar) + ":" + std::to_string(fromIndex);
}

wxDragResult CCustomizeSheet::DropOnToolBar(int barId, const std::string& payload,
                                            const wxPoint& at) {
    int command = 0, fromBar = 0, fromIndex = -1;
    char end = 0;
    // The extra %c catches trailing text: "1:2:3" fills three fields and passes, "1:2:3x" fills
    // four and is refused.
    if (std::sscanf(payload.c_str(), "%d:%d:%d%c", &command, &fromBar, &fromIndex, &end) != 3)
        return wxDragCancel;
    const int index = m_frame->Docks().ToolBarIndexAt(barId, at);
    if (fromBar == barId) {
        const std::vector<int> now = m_frame->Docks().ToolBarButtons(barId);
        // The payload must still match the bar, otherwise the move would take a different button.
        if (fromIndex < 0 || fromIndex >= static_cast<int>(now.size()) || now[fromIndex] != command)
            return wxDragCancel;
        // A move within one bar reports a copy on purpose: OnBarMotion removes the button from its
        // bar on wxDragMove, which would delete the one just moved.
        return MoveButton(barId, fromIndex, index) ? wxDragCopy : wxDragCancel;
    }
    if (!AddButton(barId, command, index))
        return wxDragCancel;
    // From another toolbar the result is a move, so the source removes its button; the command
    // list has nothing to remove. A failed add above returns cancel, and the source keeps its
    // button.
    return fromBar ? wxDragMove : wxDragCopy;
}

void CCustomizeSheet::OnCommandDrag(wxListEvent& e) {
    const int command = static_cast<int>(m_buttons->GetItemData(e.GetIndex()));
    if (command <= 0)
        return;
    const std::string payload = DragPayload(command, 0, -1);
    wxCustomDataObject data(DragFormat());
    data.SetData(payload.size(), payload.data());
    wxDropSource source(data, m_buttons);
    // DoDragDrop returns when the drag has ended, so the local data object lives long enough. The
    // result is not needed because the command list keeps its entries.
    source.DoDragDrop(wxDrag_CopyOnly);
}

namespace {

// The button of a toolbar under a point, disabled ones included; null for
// the gripper, a separator or a control.
wxAuiToolBarItem* ButtonAt(wxAuiToolBar* bar, const wxPoint& at) {
    wxAuiToolBarItem* item = bar ? bar->FindToolByPosition(at.x, at.y) : nullptr;
    if (!item || item->GetWindow())
        return nullptr;
    const int kind = item->GetKind();
    if (kind != wxITEM_NORMAL && kind != wxITEM_CHECK && kind != wxITEM_RADIO)
        return nullptr;
    return item;
}

} // namespace

// While the sheet is open a press on a toolbar button starts no command: it
// may start a drag of the button instead. The toolbar's own mouse handling
// (its gripper) takes every other press.
void CCustomizeSheet::OnBarLeftDown(wxMouseEvent& e) {
    auto* bar = dynamic_cast<wxAuiToolBar*>(e.GetEventObject());
    wxAuiToolBarItem* item = ButtonAt(bar, e.GetPosition());
    if (!item) {
        // Forgets an earlier press, so that a later motion cannot drag its button.
        m_pressBar = 0;
        e.Skip();
        return;
    }
    m_pressBar = bar->GetId();
    // The command is remembered instead of the item pointer; its index is looked up when the drag
    // really starts.
    m_pressCommand = item->GetId();
    m_pressAt = e.GetPosition();
}

void CCustomizeSheet::OnBarLeftUp(wxMouseEvent& e) {
    m_pressBar = 0;
    e.Skip();
}

void CCustomizeSheet::OnBarMotion(wxMouseEvent& e) {
    auto* bar = dynamic_cast<wxAuiToolBar*>(e.GetEventObject());
    // The button may have been released outside the toolbar, where no release event arrives, so
    // its state is checked on each motion.
    if (!m_pressBar || !bar || bar->GetId() != m_pressBar || !e.LeftIsDown()) {
        m_pressBar = 0;
        e.Skip();
        return;
    }
    const wxPoint d = e.GetPosition() - m_pressAt;
    // The two distances are added: a move of 3 and 2 makes 5 and is still a click, 4 and 2 makes 6
    // and starts the drag.
    if (std::abs(d.x) + std::abs(d.y) <= 5)
        return;
    const int barId = m_pressBar;
    // Cleared before DoDragDrop, which handles events while it runs, so that further motion does
    // not start a second drag.
    m_pressBar = 0;
    const int index = bar->GetToolIndex(m_pressCommand);
    if (index < 0)
        return;
    const std::string payload = DragPayload(m_pressCommand, barId, index);
    wxCustomDataObject data(DragFormat());
    data.SetData(payload.size(), payload.data());
    wxDropSource source(data, bar);
    const wxDragResult r = source.DoDragDrop(wxDrag_AllowMove);
    // Moved to another toolbar, or dropped where no toolbar takes it: the
    // button leaves this toolbar. A refused drop or a cancelled drag keeps it.
    if (r == wxDragMove || r == wxDragNone) {
        // This still runs inside the mouse handler of the toolbar that would be rebuilt, so the
        // removal is queued. The index remains right, because a drop on this same bar reports a
        // copy and does not get here.
        m_deferChanges = true;
        RemoveButton(barId, index);
        m_deferChanges = false;
    }
}

void CCustomizeSheet::OnBarRightDown(wxMouseEvent& e) {
    auto* bar = dynamic_cast<wxAuiToolBar*>(e.GetEventObject());
    wxAuiToolBarItem* item = ButtonAt(bar, e.GetPosition());
    if (!item) {
        e.Skip();
        return;
    }
    const int barId = bar->GetId();
    const int index = bar->GetToolIndex(item->GetId());
    wxMenu menu;
    menu.Append(kRemoveButton, "Remove button");
    // A dismissed menu returns wxID_NONE, which leaves the toolbar as it is.
    if (bar->GetPopupMenuSelectionFromUser(menu, e.GetPosition()) == kRemoveButton)
        RemoveButton(barId, index);
}

int CCustomizeSheet::ShowModal() {
    // Everything of the frame but its toolbars waits, and the frame stays
    // open, until the sheet ends.
    // The keyboard leaves the frame first: a control that ends as it loses
    // the focus (the List Viewer's symbol entry) ends now, not within the
    // toolkit's walk over the windows greyed below.
    pv::ui::DropFocusOfTopWindows(this);
    std::vector<wxWindow*> disabled;
    for (wxWindow* child : m_frame->GetChildren()) {
        // Top-level children, the sheet among them, stay usable. Windows that are already disabled
        // are not recorded, so the loop at the end does not enable them by mistake.
        if (child->IsTopLevel() || dynamic_cast<wxAuiToolBar*>(child) || !child->IsThisEnabled())
            continue;
        child->Disable();
        disabled.push_back(child);
    }
    m_frame->Bind(wxEVT_CLOSE_WINDOW, &CCustomizeSheet::OnFrameClose, this);
    m_modal = true;
    SetReturnCode(0);
    // Returns after EndModal has stopped the loop; until then the toolbars go on receiving events.
    // The close handler and the disabled windows are put back afterwards.
    pv::ui::RunOwnLoop(this, m_loop);
    m_frame->Unbind(wxEVT_CLOSE_WINDOW, &CCustomizeSheet::OnFrameClose, this);
    for (wxWindow* w : disabled)
        w->Enable();
    return GetReturnCode();
}

void CCustomizeSheet::EndModal(int code) {
    // Stored before the loop is stopped, because ShowModal reads the code as soon as the loop
    // returns.
    SetReturnCode(code);
    m_modal = false;
    Hide();
    // Without a running loop, ending the sheet just hides it.
    if (m_loop)
        m_loop->Exit();
}

void CCustomizeSheet::OnFrameClose(wxCloseEvent& e) {
    // Closing the frame would destroy it under the running loop, so the request is refused. A
    // forced close cannot be refused and is passed on to the frame.
    if (e.CanVeto())
        e.Veto();
    else
        e.Skip();
}
