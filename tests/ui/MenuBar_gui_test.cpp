// The main frame's menu bar and commands in the running main frame against
// the stand-in, through the menu bar's keys: View > Full Screen takes the
// screen and shows itself checked, and takes it back; the menus that gain
// items while the program runs (Tools, Help, the Window list) open whole the
// first time, without scroll arrows; Create > Chart asks for a symbol only
// when there is nothing to chart at all.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "platform/ui/MdiClient.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/menu.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class MenuBarPeer : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        frame = chartwnd_gui::ShowMainFrame();
        ASSERT_NE(frame, nullptr);
        uitest::KeysFollowPointer();
    }
    void TearDown() override {
        if (frame) frame->Close(true);
        uitest::Pump();
        theApp.m_localList.m_symbols.clear();
        theApp.m_currentSymbol = {};
        theApp.m_pendingSymbol = {};
        ChartGuiSuite::TearDown();
    }
    // The menu of the menu bar titled `title`, opened by Alt and its key.
    wxMenu* OpenMenu(const char* title, int key) {
        wxMenuBar* bar = frame->GetMenuBar();
        const int at = bar->FindMenu(title);
        EXPECT_NE(at, wxNOT_FOUND) << title;
        if (at == wxNOT_FOUND) return nullptr;
        wxMenu* menu = bar->GetMenu(static_cast<size_t>(at));
        uitest::MovePointer(frame, wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 2));
        uitest::PressKey(key, wxMOD_ALT);
        EXPECT_TRUE(uitest::PumpUntil([&] { return gtk_widget_get_mapped(menu->m_menu) != 0; }, 5000)) << title;
        uitest::Pump(3);
        return menu;
    }
    void CloseMenu(wxMenu* menu) {
        uitest::PressKey(WXK_ESCAPE);
        uitest::PumpUntil([&] { return !gtk_widget_get_mapped(menu->m_menu); }, 5000);
    }
    // Whether the open menu shows all of itself: its window is as tall as
    // its items want (a shorter one scrolls with arrows).
    static bool Whole(wxMenu* menu) {
        GtkWidget* top = gtk_widget_get_toplevel(menu->m_menu);
        int natural = 0;
        gtk_widget_get_preferred_height(menu->m_menu, nullptr, &natural);
        return gtk_widget_get_allocated_height(top) >= natural;
    }
    // The item labelled `label` of the open menu chosen with the keys: Up
    // until GTK has it selected, then Enter.
    static void Choose(wxMenu* menu, const std::string& label) {
        auto selected = [&] {
            GtkWidget* item = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu->m_menu));
            const char* text = item && GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_label(GTK_MENU_ITEM(item)) : nullptr;
            std::string shown(text ? text : "");
            std::erase(shown, '_');  // the mnemonic's mark
            return shown;
        };
        for (int tries = 0; tries < 30 && selected() != label; ++tries) uitest::PressKey(WXK_UP);
        EXPECT_EQ(selected(), label);
        uitest::PressKey(selected() == label ? WXK_RETURN : WXK_ESCAPE);
        uitest::Pump(5);
    }

    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(MenuBarPeer, FullScreenTakesTheScreenShowsCheckedAndGivesItBack) {
    const wxRect screen = wxDisplay(static_cast<unsigned>(0)).GetGeometry();
    // A frame smaller than the screen, as a user may have it.
    frame->Maximize(false);
    frame->SetSize(screen.x + 40, screen.y + 40, screen.width * 3 / 4, screen.height * 3 / 4);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetScreenRect().width < screen.width; }, 5000));
    wxMenu* view = OpenMenu("View", 'V');
    ASSERT_NE(view, nullptr);
    Choose(view, "Full Screen");
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->IsFullScreen(); }, 5000));
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            const wxRect r = frame->GetScreenRect();
            return r.width >= screen.width && r.height >= screen.height;
        },
        5000))
        << frame->GetScreenRect().width << "x" << frame->GetScreenRect().height;
    EXPECT_TRUE(frame->IsShownOnScreen());
    // The menu bar stays: the item shows checked and leaves full screen.
    view = OpenMenu("View", 'V');
    ASSERT_NE(view, nullptr);
    wxMenuItem* item = view->FindItem(ids::kViewFullScreen);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsCheckable());
    EXPECT_TRUE(item->IsCheckable() && item->IsChecked());
    Choose(view, "Full Screen");
    ASSERT_TRUE(uitest::PumpUntil([&] { return !frame->IsFullScreen(); }, 5000));
    EXPECT_TRUE(uitest::PumpUntil([&] { return frame->GetScreenRect().width < screen.width; }, 5000));
}

// Every item of the menu bar whose state checks it is a check item, so its
// update pass shows the mark instead of raising a toolkit check.
TEST_F(MenuBarPeer, EveryItemThatShowsAMarkIsACheckItem) {
    std::vector<std::string> wrong;
    std::function<void(wxMenu*, const std::string&)> walk = [&](wxMenu* menu, const std::string& path) {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator()) continue;
            const std::string name = path + " > " + wxMenuItem::GetLabelText(item->GetItemLabel()).ToStdString();
            if (item->GetSubMenu()) {
                walk(item->GetSubMenu(), name);
                continue;
            }
            if (frame->Router().QueryState(item->GetId()).checkable && !item->IsCheckable()) wrong.push_back(name);
        }
    };
    wxMenuBar* bar = frame->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        walk(bar->GetMenu(i), wxMenuItem::GetLabelText(bar->GetMenuLabel(i)).ToStdString());
    EXPECT_TRUE(wrong.empty()) << wrong.front();
}

// The menus that gain items while the program runs open whole the first
// time: Tools with "Ridgeline Comparison", Help with "Create ATR Table" on
// the administrative workstation, Window with the list of its windows.
TEST_F(MenuBarPeer, MenusThatGainItemsOpenWholeTheFirstTime) {
    frame->m_workstationId = [] { return 101; };
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    uitest::Pump(5);
    struct Case {
        const char* title;
        int key;
        int lastId;
    };
    const Case cases[] = {{"Tools", 'T', 3044},
                          {"Help", 'H', 36942},
                          {"Window", 'W', pv::ui::MdiClient::kFirstChildMenuId}};
    for (const Case& c : cases) {
        wxMenu* menu = OpenMenu(c.title, c.key);
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu->FindItem(c.lastId), nullptr) << c.title;
        EXPECT_TRUE(Whole(menu)) << c.title;
        CloseMenu(menu);
    }
}

// Create > Chart with neither a current security nor an active list: a
// local list that holds symbols still gives the chart; only with all three
// empty does it ask for a symbol.
TEST_F(MenuBarPeer, NewChartAsksForASymbolOnlyWhenEveryListIsEmpty) {
    std::vector<int> asked;
    frame->m_runSymbolDialog = [&](int ch, SYMBOL_ENTRY&) {
        asked.push_back(ch);
        return false;
    };
    auto newChart = [&] {
        wxMenu* create = OpenMenu("Create", 'C');
        ASSERT_NE(create, nullptr);
        Choose(create, "KESTRO Chart");
        uitest::Pump(10);
    };
    ASSERT_EQ(theApp.m_activeList.m_count, 0);
    theApp.m_localList.m_symbols = {"ZEL"};
    newChart();
    EXPECT_TRUE(asked.empty());
    for (auto* child : std::vector<pv::ui::MdiChildFrame*>(frame->GetMdiClient()->Children())) child->Close(true);
    uitest::PumpUntil([&] { return frame->GetMdiClient()->Children().empty(); }, 5000);
    theApp.m_currentSymbol = {};
    theApp.m_localList.m_symbols.clear();
    newChart();
    EXPECT_EQ(asked, std::vector<int>{0});
    EXPECT_EQ(frame->GetTopChartFrame(), nullptr);
}

// A click on the empty workspace gives it the keys (focus taken from the
// bar or field that had it): the letters typed next start the symbol entry.
// So do keys typed while none of the frame's windows has the focus (the
// window that had it went away, or none took it as the frame first
// showed): a letter or Escape starts the symbol entry and Alt and a letter
// open a menu, as the frame's own keys. The toolkit alone would hand them
// to no window at all.
TEST_F(MenuBarPeer, TypingOverTheWorkspaceStartsTheSymbolEntryEvenWithNoFocus) {
    std::vector<int> asked;
    frame->m_runSymbolDialog = [&](int ch, SYMBOL_ENTRY&) {
        asked.push_back(ch);
        return false;
    };
    CIMDIClient* mdi = frame->GetMdiClient();
    ASSERT_TRUE(mdi->Children().empty());
    const wxPoint middle(mdi->GetClientSize().x / 2, mdi->GetClientSize().y / 2);
    uitest::Click(mdi, middle);
    uitest::Pump(3);
    uitest::PressKey('Z');
    EXPECT_TRUE(uitest::PumpUntil([&] { return !asked.empty(); }, 5000));
    EXPECT_EQ(asked, std::vector<int>{'z'});
    const auto noFocus = [&] {
        gtk_window_set_focus(GTK_WINDOW(frame->GetHandle()), nullptr);
        uitest::Pump(3);
    };
    noFocus();
    uitest::PressKey('Y');
    EXPECT_TRUE(uitest::PumpUntil([&] { return asked.size() == 2; }, 5000));
    noFocus();
    uitest::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(uitest::PumpUntil([&] { return asked.size() == 3; }, 5000));
    EXPECT_EQ(asked, (std::vector<int>{'z', 'y', 27}));
    noFocus();
    wxMenu* help = OpenMenu("Help", 'H');
    if (help) CloseMenu(help);
    EXPECT_EQ(asked.size(), 3u);
}
