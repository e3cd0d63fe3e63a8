#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "app/ui/DetachBar.h"
#include "app/ui/ISplitterWnd.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "platform/ui/ModalState.h"
#include "platform/ui/ScrollBarRoom.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <map>
#include <string>
#include <vector>

TEST(DockingHostGui, DetachedBarsTakeFreeIdsAndHandWindowsBack) {
    uitest::ScratchProfile profile;
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->Show();
    auto* m1 = new wxPanel(frame, wxID_ANY);
    m1->SetLabel("Monitor 1");
    auto* m2 = new wxPanel(frame, wxID_ANY);
    CDetachBar* b1 = frame->DetachWindow(m1);
    CDetachBar* b2 = frame->DetachWindow(m2);
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b1->GetId(), 500);
    EXPECT_EQ(b2->GetId(), 501);
    EXPECT_EQ(frame->Docks().GetBarTitle(500), "Monitor 1");
    EXPECT_TRUE(frame->Docks().IsBarFloating(500));
    EXPECT_EQ(m1->GetParent(), b1);
    EXPECT_EQ(frame->m_detachBars.size(), 2u);

    // "Hide" hands the window back to the monitor bar and keeps the bar.
    wxWindow* handedBack = nullptr;
    frame->m_reattachMonitor = [&](wxWindow* w) { handedBack = w; };
    EXPECT_FALSE(b1->OnHide());
    EXPECT_EQ(handedBack, m1);
    EXPECT_EQ(b1->GetHosted(), nullptr);
    EXPECT_TRUE(b1->OnHide()); // empty: the bar itself hides

    // A bar whose window goes away goes with it.
    m2->Destroy();
    uitest::Pump();
    EXPECT_FALSE(frame->Docks().HasBar(501));
    EXPECT_EQ(frame->m_detachBars.size(), 1u);
    frame->Close(true);
    uitest::Pump();
}

// A detached bar's caption is the user's text (a position monitor named
// "a,b;c|d"): the layout keeps the caption's delimiters inside its part, and
// the layout comes back without the toolkit refusing it.
TEST(DockingHostGui, ACaptionWithTheLayoutsDelimitersComesBack) {
    uitest::ScratchProfile profile;
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->Show();
    auto* monitor = new wxPanel(frame, wxID_ANY);
    monitor->SetLabel("a,b;c|d");
    ASSERT_NE(frame->DetachWindow(monitor), nullptr);
    uitest::Pump();
    const auto saved = frame->Docks().SaveLayout();
    const std::map<std::string, std::string> values(saved.begin(), saved.end());
    for (const auto& [key, value] : saved)
        if (key.rfind("Part", 0) == 0)
            EXPECT_TRUE(value.rfind("name=", 0) == 0 || value.rfind("dock_size(", 0) == 0) << key << ": " << value;
    EXPECT_TRUE(frame->Docks().LoadLayout([&](const std::string& key) {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }));
    EXPECT_EQ(frame->Docks().GetBarTitle(500), "a,b;c|d");

    // A layout saved while the parts were cut at such a caption loads too
    // (that bar keeps its place).
    std::map<std::string, std::string> cut;
    int n = 0;
    for (const auto& [key, value] : saved) {
        if (key == "Count") continue;
        if (key.rfind("Part", 0) != 0) {
            cut[key] = value;
            continue;
        }
        const std::size_t at = value.find("\\|");
        if (at == std::string::npos) {
            cut["Part" + std::to_string(++n)] = value;
        } else {
            cut["Part" + std::to_string(++n)] = value.substr(0, at + 1);
            cut["Part" + std::to_string(++n)] = value.substr(at + 2);
        }
    }
    cut["Count"] = std::to_string(n);
    ASSERT_EQ(n, std::stoi(values.at("Count")) + 1); // the one caption's part cut in two
    EXPECT_TRUE(frame->Docks().LoadLayout([&](const std::string& key) {
        const auto it = cut.find(key);
        return it == cut.end() ? std::string() : it->second;
    }));
    EXPECT_EQ(frame->Docks().GetBarTitle(500), "a,b;c|d");
    frame->Close(true);
    uitest::Pump();
}

TEST(DockingHostGui, SplitterNotifiesWhileTrackingAndPassesTreeSelections) {
    wxFrame frame(nullptr, wxID_ANY, "f", wxDefaultPosition, wxSize(400, 300));
    auto* parent = new wxPanel(&frame);
    pv::ui::MessageWindow parentMsg;
    parentMsg.Attach(parent);
    int treeSel = 0;
    parentMsg.On(WM_TREESELCHANGED, [&](pv::WPARAM, pv::LPARAM) { ++treeSel; return 0; });

    auto* split = new CISplitterWnd(parent, 77);
    split->SetSize(400, 300);
    auto* tree = new wxTreeCtrl(split, 5);
    auto* other = new wxPanel(split);
    split->SplitVertically(tree, other, 150);

    pv::ui::MessageWindow owner;
    int notes = 0;
    pv::UINT lastCode = 0;
    owner.On(pv::WM_NOTIFY, [&](pv::WPARAM id, pv::LPARAM l) {
        ++notes;
        auto* hdr = reinterpret_cast<pv::NMHDR*>(l);
        lastCode = hdr->code;
        EXPECT_EQ(id, 77u);
        EXPECT_EQ(hdr->idFrom, 77u);
        EXPECT_EQ(hdr->hwndFrom, split->GetSafeHwnd());
        return 5;
    });
    split->m_notifyTarget = owner.GetSafeHwnd();
    split->SizeWindows();
    EXPECT_EQ(notes, 0); // not while idle
    split->m_tracking = true;
    split->SizeWindows();
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(lastCode, SPN_LAYOUTCHANGED);
    EXPECT_EQ(split->m_lastAnswer, 5);
    split->m_tracking = false;

    wxTreeEvent sel(wxEVT_TREE_SEL_CHANGED, tree, wxTreeItemId());
    tree->GetEventHandler()->ProcessEvent(sel);
    EXPECT_EQ(treeSel, 1);
    // A parent that handles the notification itself keeps it.
    split->m_parentNotify = [](wxEvent&) { return true; };
    tree->GetEventHandler()->ProcessEvent(sel);
    EXPECT_EQ(treeSel, 1);
}

TEST(DockingHostGui, TabColoursFollowTheirTabs) {
    wxFrame frame(nullptr, wxID_ANY, "f", wxDefaultPosition, wxSize(400, 300));
    auto* tabs = new CITabWnd(&frame, wxID_ANY, CITabCtrl::kStyleTwoScrollButtons);
    tabs->SetSize(400, 300);
    CITabCtrl* ctrl = tabs->GetTabControl();
    EXPECT_EQ(ctrl->GetId(), CITabWnd::kTabCtrlId);
    EXPECT_EQ(ctrl->m_scrollFlags, 6);
    tabs->AddTab(new wxPanel(tabs), "Monitor A");
    tabs->AddTab(new wxPanel(tabs), "Monitor B");
    tabs->InsertTab(1, new wxPanel(tabs), "Inserted");
    ASSERT_EQ(ctrl->m_textColours.size(), 3u);
    const uint32_t text = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    const uint32_t fill = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    EXPECT_EQ(ctrl->m_textColours[1], text);
    EXPECT_EQ(ctrl->m_fillColours[1], fill);
    // The owner colours tab B; removing the tab before it keeps them in step.
    ctrl->m_fillColours[2] = 0x0000FF;
    tabs->RemoveTab(1);
    ASSERT_EQ(ctrl->m_fillColours.size(), 2u);
    EXPECT_EQ(ctrl->GetLabel(1), "Monitor B");
    EXPECT_EQ(ctrl->m_fillColours[1], 0x0000FFu);
    EXPECT_EQ(tabs->m_neededWidth,
              1 + 2 * ctrl->ScrollButtonWidth() + ctrl->TabWidth(0) + ctrl->TabWidth(1));
}

// A tab window made shorter than its pages' scroll bars need (a bar dragged
// short): each page keeps the room of its scroll bars, reaching up past the
// window's top, and the tab strip stays below it. Given less, GTK reported
// criticals for the scroll bars (gtk_box_gadget_distribute).
TEST(DockingHostGui, PagesOfAShortTabWindowKeepTheRoomOfTheirScrollBars) {
    wxFrame frame(nullptr, wxID_ANY, "f", wxDefaultPosition, wxSize(400, 300));
    auto* tabs = new CITabWnd(&frame, wxID_ANY);
    tabs->SetSize(400, 300);
    auto* list = new wxListCtrl(tabs, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->AppendColumn("Symbol");
    for (int i = 0; i < 60; ++i)
        list->InsertItem(i, "ZEL");
    auto* text =
        new wxTextCtrl(tabs, wxID_ANY, wxString('x', 4000), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    tabs->AddTab(list, "List");
    tabs->AddTab(text, "Text");
    frame.Show();
    uitest::Pump(5);
    const int strip = tabs->GetTabControl()->GetSize().y;
    for (int room : {30, 10, 0}) {
        for (int tab : {0, 1}) {
            tabs->ActivateTab(tab);
            tabs->SetSize(400, strip + room);
            uitest::Pump(5);
            wxWindow* page = tabs->GetPage(tab);
            EXPECT_GE(page->GetSize().y, pv::ui::kLeastScrolledSide) << room;
            EXPECT_EQ(page->GetRect().GetBottom() + 1, tabs->GetTabControl()->GetPosition().y) << room;
        }
    }
}

// A menu key typed in a detached bar (a floating frame of its own, without
// the menu bar) opens the main window's menu, as it does while docked.
static std::string FocusName() {
    wxWindow* w = wxWindow::FindFocus();
    return w ? wxString(w->GetClassInfo()->GetClassName()).ToStdString() + " in " +
                   wxString(wxGetTopLevelParent(w)->GetClassInfo()->GetClassName()).ToStdString()
             : std::string("nothing");
}

// A main window with an edit field detached into a floating bar, the field
// holding the keyboard, the bar above the main window.
// Made in the test's own scratch profile; keys follow the pointer.
struct DetachedEdit {
    uitest::ScratchProfile profile;
    CMainFrame* frame = nullptr;
    wxTextCtrl* edit = nullptr;
};

static void DetachAnEdit(DetachedEdit& out) {
    uitest::KeysFollowPointer();
    auto* frame = out.frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->ShowPlaced();
    ASSERT_TRUE(uitest::WaitPlaced(frame));
    auto* page = new wxPanel(frame, wxID_ANY);
    page->SetLabel("Typed here");
    auto* edit = out.edit = new wxTextCtrl(page, wxID_ANY, "", wxPoint(5, 5), wxSize(160, -1));
    CDetachBar* bar = frame->DetachWindow(page);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return edit->IsShownOnScreen(); }));
    ASSERT_TRUE(uitest::WaitPlaced(wxGetTopLevelParent(edit)));
    ASSERT_NE(wxGetTopLevelParent(edit), frame);
    // Where a window manager would show it: above the main window.
    wxGetTopLevelParent(edit)->Raise();
    uitest::Pump();
    uitest::Click(edit, wxPoint(20, 8));
    ASSERT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == edit; })) << FocusName();
}

TEST(DockingHostGui, AltAndALetterInADetachedBarOpenTheMainMenu) {
    DetachedEdit detached;
    ASSERT_NO_FATAL_FAILURE(DetachAnEdit(detached));
    CMainFrame* frame = detached.frame;
    wxTextCtrl* edit = detached.edit;

    wxMenu* opened = nullptr;
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        if (!opened) opened = e.GetMenu();
        e.Skip();
    });
    uitest::PressKey('F', wxMOD_ALT);
    EXPECT_TRUE(uitest::PumpUntil([&] { return opened != nullptr; }));
    EXPECT_EQ(opened, frame->GetMenuBar()->GetMenu(0));
    EXPECT_EQ(edit->GetValue(), "");
    if (pv::ui::MenuShown()) uitest::PressKey(WXK_ESCAPE);
    uitest::PumpUntil([] { return !pv::ui::MenuShown(); });
    frame->Close(true);
    uitest::Pump();
}

// The main window's own keys (its accelerators: Ctrl+O, Ctrl+N, the F-keys)
// reach it from a detached bar as they do from a docked one, once the
// window that has the keyboard left them; the keys it takes stay its own.
TEST(DockingHostGui, TheMainWindowsKeysWorkInADetachedBar) {
    DetachedEdit detached;
    ASSERT_NO_FATAL_FAILURE(DetachAnEdit(detached));
    CMainFrame* frame = detached.frame;
    wxTextCtrl* edit = detached.edit;

    // The commands stop at the main window's first handler (no dialog opens).
    struct Commands : wxEvtHandler {
        std::vector<int> seen;
        bool ProcessEvent(wxEvent& e) override {
            if (e.GetEventType() == wxEVT_MENU) {
                seen.push_back(e.GetId());
                return true;
            }
            return wxEvtHandler::ProcessEvent(e);
        }
    };
    Commands commands;
    frame->PushEventHandler(&commands);
    const wxAcceleratorTable* keys = frame->GetAcceleratorTable();
    ASSERT_TRUE(keys && keys->IsOk());
    struct Case {
        int key, modifiers;
    } const cases[] = {{'O', wxMOD_CONTROL}, {'N', wxMOD_CONTROL}, {WXK_F3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        commands.seen.clear();
        wxKeyEvent probe(wxEVT_KEY_DOWN);
        probe.m_keyCode = c.key;
        probe.m_controlDown = (c.modifiers & wxMOD_CONTROL) != 0;
        const int want = keys->GetCommand(probe);
        ASSERT_NE(want, -1) << "not one of the main window's keys";
        uitest::PressKey(c.key, c.modifiers);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !commands.seen.empty(); }));
        EXPECT_EQ(commands.seen, std::vector<int>{want});
    }
    // Keys the field takes stay in the field.
    commands.seen.clear();
    uitest::TypeText("ab");
    EXPECT_TRUE(uitest::PumpUntil([&] { return edit->GetValue() == "ab"; })) << edit->GetValue();
    EXPECT_TRUE(commands.seen.empty());
    frame->PopEventHandler();
    frame->Close(true);
    uitest::Pump();
}
