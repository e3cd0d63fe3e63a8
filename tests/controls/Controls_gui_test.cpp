// The shared controls and dialogs under the test display, driven through
// synthetic mouse and keys.
#include "support/DialogChecks.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "controls/ComboTreeWnd.h"
#include "controls/ListBoxesWnd.h"
#include "controls/PopupTextWnd.h"
#include "controls/SharedDialogsWnd.h"
#include "controls/SmallControlsWnd.h"
#include "controls/SubclassWnd.h"

#include "shell/KestroApp.h"
#include "platform/gfx/GlyphLibrary.h"
#include "res/Resources.h"
#include "platform/ui/ColourWell.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/clrpicker.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/settings.h>
#include <wx/uiaction.h>
#include <wx/vlbox.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace controls;

namespace {

// Runs `steps` one after another, 150 ms apart, while the dialog is modal;
// a dialog still open two seconds after the last step is cancelled (a loaded
// machine can take longer than one tick to deliver the last step's key or
// click, which closes the dialog itself).
int RunModal(wxDialog& dlg, std::vector<std::function<void()>> steps) {
    size_t next = 0;
    int idle = 0;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (next < steps.size()) steps[next++]();
        else if (dlg.IsModal() && ++idle > 13) dlg.EndModal(wxID_CANCEL);
    });
    driver.Start(150);
    const int answer = dlg.ShowModal();
    driver.Stop();
    return answer;
}

wxPoint Centre(wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Two clicks within the toolkit's double-click time (GTK's 400 ms; the tests'
// displays keep it) and a few pixels of each other are a double click, so a
// second click at the same place first waits out the rest of that time.
void Click(wxPoint at, bool ctrl = false) {
    static wxPoint lastAt{-100, -100};
    static wxLongLong lastTime = 0;
    if (std::abs(at.x - lastAt.x) <= 5 && std::abs(at.y - lastAt.y) <= 5)
        uitest::PumpUntil([] { return wxGetLocalTimeMillis() - lastTime > 500; }, 1000);
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    uitest::Pump(2);
    if (ctrl) sim.KeyDown(WXK_CONTROL);
    sim.MouseClick();
    lastAt = at;
    lastTime = wxGetLocalTimeMillis();
    if (ctrl) sim.KeyUp(WXK_CONTROL);
    uitest::Pump(2);
}

// Types the text one key at a time, letting each arrive.
void Type(const char* text) {
    wxUIActionSimulator sim;
    for (const char* c = text; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') sim.Char(*c - 'A' + 'a', wxMOD_SHIFT);
        else sim.Char(*c);
        uitest::Pump(2);
    }
}

wxPoint ListRow(wxListCtrl* list, int row) {
    wxRect r;
    list->GetItemRect(row, r);
    return list->ClientToScreen(wxPoint(r.x + 20, r.y + r.height / 2));
}

// A picture of a part of the screen (pop-ups included).
void ScreenShot(const wxRect& area, const char* name) {
    const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR");
    if (!dir) return;
    uitest::PumpUntil([] { return false; }, 300);
    wxScreenDC screen;
    wxBitmap shot(area.width, area.height);
    {
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    shot.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// A directory reply in the server's order (not sorted by ticker).
std::unique_ptr<CResultSet> Directory() {
    auto set = std::make_unique<CResultSet>(4, 2);
    set->AddName("Ticker");
    set->AddName("Security Description");
    for (auto [t, d] : {std::pair{"MSFT", "Microsoft Corp"}, {"AAPL", "Apple Inc"}, {"KO", "Coca-Cola Co"},
                        {"COST", "Costco Wholesale"}}) {
        set->BeginRow();
        set->AddCell(t);
        set->AddCell(d);
    }
    return set;
}

// The pixels of a check list row's picture, as the display shows them, that
// differ from the row state's picture in bitmap 3568.
int PictureDifferences(CGraphicCheckList* list, int row) {
    const wxImage screen = uitest::ScreenImage();
    const wxImage pictures = res::CheckStatePictures().ConvertToImage();
    const int w = list->GetPictureWidth(), h = pictures.GetHeight(), rh = list->GetRowHeight();
    const wxPoint at = list->ClientToScreen(wxPoint(1, row * rh + (rh - h >= 1 ? (rh - h) / 2 : 0)));
    const int sx = list->GetCheckState(row) * w;
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differ += screen.GetRed(at.x + x, at.y + y) != pictures.GetRed(sx + x, y) ||
                      screen.GetGreen(at.x + x, at.y + y) != pictures.GetGreen(sx + x, y) ||
                      screen.GetBlue(at.x + x, at.y + y) != pictures.GetBlue(sx + x, y);
    return differ;
}

std::vector<std::string> Column0(wxListCtrl* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i).ToStdString());
    return out;
}

} // namespace

TEST(CompanySearchGui, ListModeSortsKeepsOkDisabledAndReturnsTwoPickedRows) {
    wxFrame owner(nullptr, wxID_ANY, "owner");
    owner.Show();
    CSymSearchDlg dlg(&owner);
    dlg.m_multiple = true;
    std::vector<std::string> calls;
    dlg.m_query = [&](std::string& call) {
        calls.push_back(call);
        return Directory();
    };
    bool okBefore = true, okAfter = false;
    std::vector<std::string> shown;
    const int answer = RunModal(dlg, {
        [&] { Click(Centre(dlg.FindWindow(CSymSearchDlg::kSearchText))); },
        [&] { Type("co"); },
        [&] { Click(Centre(dlg.FindWindow(CSymSearchDlg::kStart))); },
        [&] {
            shown = Column0(dlg.ActiveList());
            okBefore = dlg.FindWindow(wxID_OK)->IsEnabled();
            uitest::ExpectNothingClipped(&dlg);
            uitest::Snapshot(&dlg, "company-search-list");
            Click(ListRow(dlg.ActiveList(), 1));
        },
        [&] { Click(ListRow(dlg.ActiveList(), 3), true); },
        [&] {
            okAfter = dlg.FindWindow(wxID_OK)->IsEnabled();
            Click(Centre(dlg.FindWindow(wxID_OK)));
        },
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"security_directory_find('COMPANY_NAME','co')"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"AAPL", "COST", "KO", "MSFT"}));
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dlg.m_chosenList, (std::vector<std::string>{"COST", "MSFT"}));
}

TEST(CompanySearchGui, SingleModeKeepsServerOrderAndADoubleClickReturnsOne) {
    wxFrame owner(nullptr, wxID_ANY, "owner");
    owner.Show();
    CSymSearchDlg dlg(&owner);
    dlg.m_query = [](std::string&) { return Directory(); };
    std::vector<std::string> shown;
    bool selectAllShown = true;
    std::string okLabel;
    uitest::PromptScope prompts;
    const int answer = RunModal(dlg, {
        [&] { Click(Centre(dlg.FindWindow(CSymSearchDlg::kStart))); },  // empty text: a message, no call
        [&] {
            if (auto* look = dynamic_cast<wxChoice*>(dlg.FindWindow(CSymSearchDlg::kLookIn))) look->SetSelection(1);
            Click(Centre(dlg.FindWindow(CSymSearchDlg::kSearchText)));
            Type("k");
        },
        [&] { Click(Centre(dlg.FindWindow(CSymSearchDlg::kStart))); },
        [&] {
            shown = Column0(dlg.ActiveList());
            selectAllShown = dlg.FindWindow(CSymSearchDlg::kSelectAll)->IsShown();
            okLabel = dlg.FindWindow(wxID_OK)->GetLabel().ToStdString();
            uitest::ExpectNothingClipped(&dlg);
            uitest::Snapshot(&dlg, "company-search-single");
            wxUIActionSimulator sim;
            sim.MouseMove(ListRow(dlg.ActiveList(), 2));
            uitest::Pump(2);
            uitest::DoubleClickHere();
        },
    });
    EXPECT_EQ(prompts.prompt.texts, (std::vector<std::string>{"Enter a search string"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"MSFT", "AAPL", "KO", "COST"}));
    EXPECT_FALSE(selectAllShown);
    EXPECT_EQ(okLabel, "View KESTRO Chart");
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dlg.m_chosen, "KO");
}

TEST(SharedDialogsGui, EnterSymbolAliasAndSelectItem) {
    wxFrame owner(nullptr, wxID_ANY, "owner");
    owner.Show();
    {
        CEnterSymbolDlg dlg(&owner);
        const int answer = RunModal(dlg, {
            [&] { Click(Centre(dlg.FindWindow(1001))); },
            [&] { Type("ibm"); },
            [&] {
                uitest::ExpectNothingClipped(&dlg);
                wxUIActionSimulator().Char(WXK_RETURN);
            },
        });
        EXPECT_EQ(answer, wxID_OK);
        EXPECT_EQ(dlg.m_symbol, "IBM");
    }
    {
        CAliasDlg dlg(&owner);
        dlg.m_symbol = "IBM";
        std::string shown;
        const int answer = RunModal(dlg, {
            [&] { Click(Centre(dlg.FindWindow(1310))); },
            [&] { Type("BIGB"); },
            [&] {
                shown = static_cast<wxTextCtrl*>(dlg.FindWindow(1001))->GetValue().ToStdString();
                uitest::ExpectNothingClipped(&dlg);
                wxUIActionSimulator().Char(WXK_RETURN);
            },
        });
        EXPECT_EQ(answer, wxID_OK);
        EXPECT_EQ(shown, "IBM");
        EXPECT_EQ(dlg.m_alias, "BIGB");
    }
    {
        CSelectItemDlg dlg(&owner);
        dlg.m_caption = "Composite";
        dlg.m_items = {"Tech", "Banks"};
        dlg.m_seriesNames = {"Close", "Volume"};
        bool itemsEnabled = true;
        const int answer = RunModal(dlg, {
            [&] { Click(Centre(dlg.FindWindow(2087))); },
            [&] {
                itemsEnabled = dlg.FindWindow(1931)->IsEnabled();
                uitest::ExpectNothingClipped(&dlg);
                Click(Centre(dlg.FindWindow(2088)));
            },
            [&] {
                auto* series = static_cast<wxListBox*>(dlg.FindWindow(2089));
                wxRect r = series->GetScreenRect();
                Click({r.x + 20, r.y + series->GetCharHeight() * 2 + series->GetCharHeight() / 2 + 4});
            },
            [&] {
                auto* items = static_cast<wxListBox*>(dlg.FindWindow(1931));
                wxRect r = items->GetScreenRect();
                wxUIActionSimulator sim;
                sim.MouseMove({r.x + 20, r.y + items->GetCharHeight() * 2 + items->GetCharHeight() / 2 + 4});
                uitest::Pump(2);
                uitest::DoubleClickHere();
            },
        });
        EXPECT_FALSE(itemsEnabled);
        EXPECT_EQ(dlg.GetTitle(), "Composite");
        EXPECT_EQ(answer, wxID_OK);
        EXPECT_EQ(dlg.m_item, 1);
        EXPECT_EQ(dlg.m_series, 1);
        EXPECT_EQ(dlg.m_currentBrowseList, 0);
    }
    {
        CSelectItemDlg dlg(&owner);
        const int answer = RunModal(dlg, {[&] { wxUIActionSimulator().Char(WXK_RETURN); }});
        EXPECT_EQ(answer, wxID_OK);
        EXPECT_EQ(dlg.m_item, -1);  // an empty list returns no item
    }
}

namespace {

// A hook that counts the left presses of its window and can take them.
class CountingHook : public CSubclassWnd {
public:
    CountingHook(std::vector<int>& order, int id) : m_order(order), m_id(id) {}
    bool WindowProc(wxEvent& e) override {
        if (e.GetEventType() == wxEVT_LEFT_DOWN) m_order.push_back(m_id);
        return false;
    }

private:
    std::vector<int>& m_order;
    int m_id;
};

} // namespace

TEST(WindowHooksGui, StackedHooksSeeEventsLastFirstAndLeaveWithTheirWindow) {
    wxFrame frame(nullptr, wxID_ANY, "hooks", wxPoint(50, 50), wxSize(300, 200));
    auto* panel = new wxPanel(&frame, wxID_ANY);
    frame.Show();
    uitest::Pump();
    std::vector<int> order;
    int windowSaw = 0;
    panel->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) {
        ++windowSaw;
        e.Skip();
    });
    CountingHook first(order, 1), second(order, 2);
    first.HookWindow(panel);
    second.HookWindow(panel);
    EXPECT_EQ(CSubclassWnd::HookCount(panel), 2);
    Click(Centre(panel));
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(windowSaw, 1);
    // the first hook removed: the other still sees the window's events
    first.HookWindow(nullptr);
    order.clear();
    Click(Centre(panel) + wxPoint(30, 0));
    EXPECT_EQ(order, (std::vector<int>{2}));
    EXPECT_EQ(windowSaw, 2);
    {
        // a hook destroyed first leaves the chain whole
        CountingHook third(order, 3);
        third.HookWindow(panel);
    }
    order.clear();
    Click(Centre(panel) + wxPoint(-30, 20));
    EXPECT_EQ(order, (std::vector<int>{2}));
    // the window goes first: its hooks leave with it
    first.HookWindow(panel);
    panel->Destroy();
    uitest::Pump();
    EXPECT_FALSE(first.IsHooked());
    EXPECT_FALSE(second.IsHooked());
    EXPECT_EQ(CSubclassWnd::HookCount(panel), 0);
}

namespace {

struct ComboTreeFixture {
    wxFrame frame{nullptr, wxID_ANY, "combo tree", wxPoint(40, 40), wxSize(360, 320)};
    wxPanel* panel = new wxPanel(&frame, wxID_ANY);
    ComboTree* combo = new ComboTree;
    std::vector<int> codes;
    ComboTreeFixture() {
        combo->Create(panel, 900, wxPoint(10, 10), wxSize(160, 24), 120, 150);
        for (const char* p : {"Lists/Tech", "Lists/Banks", "Lists/A very long list name that the tree cuts off",
                              "Filters/Breakouts", "Filters/Momentum"})
            combo->FindItem(p);
        combo->GetTree()->ExpandAll();
        panel->Bind(EVT_COMBOTREE, [this](wxCommandEvent& e) {
            if (e.GetId() == 900) codes.push_back(e.GetInt());
        });
        frame.Show();
        uitest::Pump();
    }
};

} // namespace

TEST(ComboTreeGui, OpensMovesByKeysEscapeRestoresAndAClickOutsideCloses) {
    ComboTreeFixture f;
    ComboTree* c = f.combo;
    c->SelectPath("Lists/Tech");
    c->AcceptSelection();
    EXPECT_EQ(c->GetFieldText(), "Tech");  // the item's own text, not its path
    f.codes.clear();

    Click(Centre(c->GetButton()));
    ASSERT_TRUE(uitest::PumpUntil([&] { return c->IsDropped() && c->GetDropDown()->IsShown(); }));
    EXPECT_EQ(f.codes, (std::vector<int>{CBN_DROPDOWN}));
    // under the control
    EXPECT_EQ(c->GetDropDown()->GetScreenPosition().y, c->GetScreenRect().GetBottom() + 1);
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    uitest::Pump();
    EXPECT_EQ(c->GetCurrentPath(), "Lists/Banks");
    EXPECT_EQ(f.codes.back(), CBN_SELCHANGE);
    sim.Char(WXK_ESCAPE);
    uitest::Pump();
    EXPECT_FALSE(c->IsDropped());
    EXPECT_EQ(c->GetCurrentPath(), "Lists/Tech");
    EXPECT_EQ(f.codes.back(), CBN_SELENDCANCEL);

    // F4 opens, Enter accepts
    f.codes.clear();
    c->GetField()->SetFocus();
    sim.Char(WXK_F4);
    uitest::Pump();
    ASSERT_TRUE(c->IsDropped());
    sim.Char(WXK_DOWN);
    sim.Char(WXK_RETURN);
    uitest::Pump();
    EXPECT_FALSE(c->IsDropped());
    EXPECT_EQ(c->GetFieldText(), "Banks");
    EXPECT_EQ(f.codes, (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK}));

    // a click on the parent's background cancels and closes
    Click(Centre(c->GetButton()));
    ASSERT_TRUE(uitest::PumpUntil([&] { return c->IsDropped(); }));
    f.codes.clear();
    const wxRect p = f.panel->GetScreenRect();
    Click({p.x + 300, p.y + 250});
    uitest::Pump();
    EXPECT_FALSE(c->IsDropped());
    EXPECT_EQ(f.codes, (std::vector<int>{CBN_KILLFOCUS, CBN_SELENDCANCEL}));
    EXPECT_EQ(CSubclassWnd::HookCount(f.panel), 0);  // hooked only while open
}

TEST(ComboTreeGui, ATipShowsOnlyOverACutOffItemAfterItsDelay) {
    ComboTreeFixture f;
    ComboTree* c = f.combo;
    Click(Centre(c->GetButton()));
    ASSERT_TRUE(uitest::PumpUntil([&] { return c->IsDropped() && c->GetDropDown()->IsShown(); }));
    wxTreeCtrl* tree = c->GetTree();
    auto itemPoint = [&](const char* path) {
        c->SelectPath(path);
        wxRect r;
        tree->GetBoundingRect(tree->GetSelection(), r, true);
        return tree->ClientToScreen(wxPoint(r.x + 4, r.y + r.height / 2));
    };
    const wxPoint shortItem = itemPoint("Lists/Tech");
    const wxPoint longItem = itemPoint("Lists/A very long list name that the tree cuts off");
    wxUIActionSimulator sim;
    sim.MouseMove(shortItem);
    uitest::PumpUntil([] { return false; }, 400);
    EXPECT_FALSE(c->GetTip()->IsShown());
    const wxLongLong moved = wxGetLocalTimeMillis();
    sim.MouseMove(longItem);
    uitest::Pump(2);
    // Not before its 200 ms (a loaded machine may take longer to look).
    const bool early = c->GetTip()->IsShown();
    if (wxGetLocalTimeMillis() - moved < 150) EXPECT_FALSE(early);
    ASSERT_TRUE(uitest::PumpUntil([&] { return c->GetTip()->IsShown(); }, 2000));
    EXPECT_EQ(c->GetTip()->GetTipText(), "A very long list name that the tree cuts off");
    const wxRect d = c->GetDropDown()->GetScreenRect();
    const wxRect t = c->GetTip()->GetScreenRect();
    ScreenShot(wxRect(f.frame.GetScreenPosition(), wxSize(std::max(t.GetRight(), d.GetRight()) - f.frame.GetScreenPosition().x + 10, d.GetBottom() - f.frame.GetScreenPosition().y + 10)),
               "combo-tree-open");
    c->HideDropDown();
}

// Another window of the program or another program becoming the active one
// closes the open tree, cancelling; the pointer moving into the tree (which
// takes the display's focus where the focus follows the pointer) does not.
TEST(ComboTreeGui, AnotherWindowOrProgramBecomingActiveCancelsAndCloses) {
    ComboTreeFixture f;
    ComboTree* c = f.combo;
    c->SelectPath("Lists/Tech");
    c->AcceptSelection();
    wxFrame other(nullptr, wxID_ANY, "other", wxPoint(640, 40), wxSize(220, 160));
    other.Show();
    uitest::Pump();
    auto open = [&] {
        f.codes.clear();
        Click(Centre(c->GetButton()));
        return uitest::PumpUntil([&] { return c->IsDropped() && c->GetDropDown()->IsShown(); });
    };
    uitest::KeysFollowPointer();
    ASSERT_TRUE(open());
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    uitest::Pump();
    ASSERT_EQ(c->GetCurrentPath(), "Lists/Banks");
    sim.MouseMove(Centre(c->GetTree()));
    uitest::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(c->IsDropped());
    sim.MouseMove(Centre(c->GetButton()));
    uitest::PumpUntil([] { return false; }, 200);
    ASSERT_TRUE(c->IsDropped());

    // The other window is activated (as a window manager does: the display's
    // keyboard focus is given to it).
    other.Raise();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !c->IsDropped(); }, 3000));
    EXPECT_EQ(f.codes, (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_KILLFOCUS, CBN_SELENDCANCEL}));
    EXPECT_EQ(c->GetCurrentPath(), "Lists/Tech");
    EXPECT_FALSE(c->GetDropDown()->IsShown());
    EXPECT_EQ(CSubclassWnd::HookCount(f.panel), 0);

    // Another program: the focus leaves for a window that is not ours (the
    // display's root, under the pointer).
    ASSERT_TRUE(open());
    uitest::KeysFollowPointer();
    uitest::PumpUntil([] { return false; }, 200);
    ASSERT_TRUE(c->IsDropped());
    sim.MouseMove(wxPoint(1200, 980));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !c->IsDropped(); }, 3000));
    EXPECT_EQ(f.codes, (std::vector<int>{CBN_DROPDOWN, CBN_KILLFOCUS, CBN_SELENDCANCEL}));
    EXPECT_EQ(c->GetCurrentPath(), "Lists/Tech");
}

TEST(IEditGui, EnterNotifiesOnceAndCtrlEnterBreaksTheLine) {
    wxFrame frame(nullptr, wxID_ANY, "edit", wxPoint(40, 40), wxSize(300, 200));
    auto* panel = new wxPanel(&frame);
    auto* edit = new CIEdit(panel, 77, "", wxPoint(10, 10), wxSize(200, 80), wxTE_MULTILINE);
    std::vector<unsigned> notes;
    int defaultButton = 0;
    auto* button = new wxButton(panel, wxID_OK, "OK", wxPoint(10, 120));
    button->SetDefault();
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++defaultButton; }, wxID_OK);
    panel->Bind(EVT_CONTROL_NOTIFY, [&](ControlNotifyEvent& e) { notes.push_back(e.Code()); });
    edit->m_notifyWnd = panel;
    frame.Show();
    uitest::Pump();
    Click(Centre(edit));
    wxUIActionSimulator sim;
    Type("ab");
    sim.Char(WXK_RETURN);
    uitest::Pump();
    EXPECT_EQ(notes, (std::vector<unsigned>{NM_RETURN}));
    EXPECT_EQ(defaultButton, 0);
    sim.Char(WXK_RETURN, wxMOD_CONTROL);
    Type("c");
    uitest::Pump();
    EXPECT_EQ(edit->GetValue(), "ab\nc");
    EXPECT_EQ(notes.size(), 1u);
}

TEST(NotifyGridGui, AClickSendsRowColumnAndPoint) {
    wxFrame frame(nullptr, wxID_ANY, "grid", wxPoint(40, 40), wxSize(400, 250));
    auto* panel = new wxPanel(&frame);
    auto* grid = new CNotifyGrid(panel, 55, wxPoint(0, 0), wxSize(380, 220));
    grid->CreateGrid(4, 3);
    std::vector<GRID_NOTIFY> got;
    panel->Bind(EVT_CONTROL_NOTIFY, [&](ControlNotifyEvent& e) { got.push_back(e.m_grid); });
    frame.Show();
    uitest::Pump();
    const wxRect cell = grid->CellToRect(2, 1);
    const wxPoint inGrid = grid->GetGridWindow()->ClientToScreen(
        grid->CalcScrolledPosition(wxPoint(cell.x + 5, cell.y + 5)));
    Click(inGrid);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hdr.code, 1226u);
    EXPECT_EQ(got[0].hdr.idFrom, 55u);
    EXPECT_EQ(got[0].row, 3);  // the header row counts as 0
    EXPECT_EQ(got[0].col, 2);
    EXPECT_EQ(got[0].reserved, 0);
    // the point in the grid's own window, headers included
    const wxPoint client = grid->ScreenToClient(inGrid);
    EXPECT_NEAR(got[0].x, client.x, 1);
    EXPECT_NEAR(got[0].y, client.y, 1);
}

TEST(ListBoxesGui, CheckListCyclesByClicksAndBandedListEntersSymbols) {
    wxFrame frame(nullptr, wxID_ANY, "lists", wxPoint(40, 40), wxSize(460, 260));
    auto* panel = new wxPanel(&frame);
    auto* checks = new CGraphicCheckList(panel, 60, wxPoint(10, 10), wxSize(200, 120));
    checks->m_filterName = [](std::uint32_t id) { return id == 70000 ? std::string("New Highs") : "Filter " + std::to_string(id); };
    checks->AddRow(70000, 0);
    checks->AddRow(12, 1);
    checks->AddRow(13, 2);
    int changes = 0;
    panel->Bind(EVT_CHECKLIST_STATE, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetInt(), 40);
        ++changes;
    });
    auto* list = new CIListBox(panel, 61, wxPoint(230, 10), wxSize(200, 200));
    list->m_columnCount = 2;
    list->m_columnWidths = {90, 90};
    list->m_bands.on = true;
    list->m_bands.colours = {pv::gfx::RGB(200, 0, 0), pv::gfx::RGB(0, 130, 0), pv::gfx::RGB(0, 0, 200),
                             pv::gfx::RGB(150, 100, 0), pv::gfx::RGB(120, 0, 160), pv::gfx::RGB(0, 120, 140)};
    std::vector<std::string> rows;
    for (int i = 0; i < 9; ++i) rows.push_back("SYM" + std::to_string(i) + "\t" + std::to_string(10 + i * 3) + ".25");
    list->SetRows(rows);
    std::vector<int> entered;
    theApp.m_frame.enterSymbol = [&](int c) { entered.push_back(c); };
    frame.Show();
    uitest::Pump();

    // three clicks on the first row's picture: 0 -> 1 -> 2 -> 0
    const wxPoint picture = checks->ClientToScreen(wxPoint(8, checks->GetRowHeight() / 2));
    std::vector<int> states;
    for (int i = 0; i < 3; ++i) {
        Click(picture);
        uitest::PumpUntil([&] { return changes == i + 1; }, 1000);
        states.push_back(checks->GetCheckState(0));
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(checks->GetFilterId(0), 70000u);
    // Each row shows its state's picture of bitmap 3568, pixel for pixel.
    uitest::Pump();
    for (int row = 0; row < 3; ++row) EXPECT_EQ(PictureDifferences(checks, row), 0) << "row " << row;
    // below the last row: nothing
    Click(checks->ClientToScreen(wxPoint(8, checks->GetRowHeight() * 3 + 20)));
    EXPECT_EQ(changes, 3);

    // a letter typed in the banded list opens the symbol entry with it
    list->SetSelection(1);
    Click(list->ClientToScreen(wxPoint(20, list->GetCharHeight() / 2)));
    const int selected = list->GetSelection();
    wxUIActionSimulator().Char('m');
    uitest::Pump();
    EXPECT_EQ(entered, (std::vector<int>{'m'}));
    EXPECT_EQ(list->GetSelection(), selected);
    theApp.m_frame.enterSymbol = nullptr;

    // Ctrl+C copies every row, as UTF-8 text
    rows[0] = "CAF\xC9\t1.00";  // Windows-1252
    list->SetRows(rows);
    wxUIActionSimulator().Char('c', wxMOD_CONTROL);
    uitest::Pump();
    wxString copied;
    if (wxTheClipboard->Open()) {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text)) copied = text.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_TRUE(copied.StartsWith(wxString::FromUTF8("CAF\xC3\x89\t1.00\r\nSYM1\t13.25\r\n"))) << copied;
    EXPECT_EQ(entered.size(), 1u);
    uitest::Snapshot(&frame, "check-list-and-banded-list");
}

// A list that had rows and a current row, emptied, then given the keys that
// move in it: each key ends there with no toolkit complaint (the toolkit's
// list made row 0 of no rows current), and once the rows are back Down
// moves to the first.
TEST(ListBoxesGui, MoveKeysOnAnEmptiedListEndThere) {
    wxFrame frame(nullptr, wxID_ANY, "empty lists", wxPoint(40, 40), wxSize(460, 260));
    auto* panel = new wxPanel(&frame);
    auto* checks = new CGraphicCheckList(panel, 60, wxPoint(10, 10), wxSize(200, 120));
    checks->m_filterName = [](std::uint32_t id) { return "Filter " + std::to_string(id); };
    auto* banded = new CIListBox(panel, 61, wxPoint(230, 10), wxSize(200, 200));
    const std::vector<std::string> rows = {"IBM", "KO", "MSFT"};
    struct Case {
        wxVListBox* list;
        std::function<void(bool)> fill; // the rows, or none
    };
    const std::vector<Case> cases = {
        {checks,
         [&](bool on) {
             checks->ClearRows();
             if (on)
                 for (std::uint32_t id = 1; id <= 3; ++id)
                     checks->AddRow(id, 0);
         }},
        {banded, [&](bool on) { banded->SetRows(on ? rows : std::vector<std::string>{}); }},
    };
    frame.Show();
    uitest::Pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list->GetId());
        c.fill(true);
        const int rowHeight = c.list->GetItemRect(0).height;
        uitest::Click(c.list, wxPoint(60, rowHeight * 2 + rowHeight / 2));
        ASSERT_TRUE(uitest::PumpUntil([&] { return c.list->GetSelection() == 2 && c.list->HasFocus(); }));
        c.fill(false);
        uitest::Pump();
        for (int key : {WXK_HOME, WXK_END, WXK_UP, WXK_DOWN, WXK_PAGEUP, WXK_PAGEDOWN, WXK_SPACE}) {
            uitest::PressKey(key);
            uitest::Pump(2);
            EXPECT_EQ(c.list->GetSelection(), wxNOT_FOUND) << key;
        }
        c.fill(true);
        uitest::PressKey(WXK_DOWN);
        EXPECT_TRUE(uitest::PumpUntil([&] { return c.list->GetSelection() == 0; }));
    }
}

// Bitmap 3568: three 16 x 16 pictures, a blank box, a green check mark and a
// red cross.
TEST(ListBoxesGui, CheckStatePicturesAreBitmap3568) {
    const wxImage p = res::CheckStatePictures().ConvertToImage();
    ASSERT_EQ(p.GetWidth(), 48);
    ASSERT_EQ(p.GetHeight(), 16);
    auto count = [&](int picture, unsigned char r, unsigned char g, unsigned char b) {
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                n += p.GetRed(picture * 16 + x, y) == r && p.GetGreen(picture * 16 + x, y) == g &&
                     p.GetBlue(picture * 16 + x, y) == b;
        return n;
    };
    for (int picture = 0; picture < 3; ++picture) EXPECT_EQ(count(picture, 128, 128, 128), 52) << picture;  // border
    EXPECT_EQ(count(0, 255, 255, 255), 256 - 52);
    EXPECT_GT(count(1, 0, 160, 0), 10);
    EXPECT_EQ(count(1, 220, 0, 0), 0);
    EXPECT_GT(count(2, 220, 0, 0), 10);
    EXPECT_EQ(count(2, 0, 160, 0), 0);
}

// The editable list through the mouse and keys: New opens an item in place,
// Enter adds it and (continuous entry) opens the next, Escape ends the entry;
// Edit changes a row in place; Up moves one; Delete removes one. Each step
// tells the parent (1124 added, 1127 edited, 1126 moved, 1125 deleted).
TEST(ListBoxesGui, EditorAddsEditsMovesAndDeletesByMouseAndKeys) {
    wxFrame frame(nullptr, wxID_ANY, "editor", wxPoint(40, 40), wxSize(320, 300));
    auto* panel = new wxPanel(&frame);
    auto* editor = new CIListBoxEditor(panel, 1500, "Symbols", wxPoint(10, 10), wxSize(280, 250));
    editor->m_core.m_notify = true;
    wxArrayString initial;
    initial.Add("IBM");
    initial.Add("KO");
    editor->SetStrings(initial);
    std::vector<std::tuple<unsigned, int, int>> sent;
    panel->Bind(EVT_CONTROL_NOTIFY, [&](ControlNotifyEvent& e) {
        EXPECT_EQ(e.GetId(), 1500);
        sent.emplace_back(e.Code(), e.m_editor.first, e.m_editor.second);
    });
    frame.Show();
    uitest::Pump();
    uitest::KeysFollowPointer();
    wxListCtrl* list = editor->GetListCtrl();
    auto strings = [&] {
        wxArrayString a;
        editor->GetStrings(a);
        return std::vector<std::string>(a.begin(), a.end());
    };
    auto editing = [&] { return list->GetEditControl() != nullptr; };
    wxUIActionSimulator sim;

    // New, "AAPL", Enter: added, and the next new item opens at once.
    Click(Centre(editor->GetNewButton()));
    ASSERT_TRUE(uitest::PumpUntil(editing));
    Type("AAPL");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !sent.empty() && editing(); }));
    Type("MSFT");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return sent.size() == 2 && editing(); }));
    sim.Char(WXK_ESCAPE);  // ends the entry: nothing more is added
    uitest::PumpUntil([&] { return !editing(); });
    uitest::Pump();
    EXPECT_EQ(strings(), (std::vector<std::string>{"IBM", "KO", "AAPL", "MSFT"}));
    EXPECT_EQ(sent, (std::vector<std::tuple<unsigned, int, int>>{{1124, 2, 0}, {1124, 3, 0}}));
    EXPECT_TRUE(editor->m_core.m_modified);

    // A click on "KO", Edit, the text replaced, Enter.
    sent.clear();
    Click(ListRow(list, 1));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemState(1, wxLIST_STATE_SELECTED) != 0; }));
    Click(Centre(editor->GetEditButton()));
    ASSERT_TRUE(uitest::PumpUntil(editing));
    sim.Char(WXK_END);
    for (int i = 0; i < 2; ++i) sim.Char(WXK_BACK);
    Type("CSCO");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !sent.empty(); }));
    uitest::Pump();
    EXPECT_EQ(strings(), (std::vector<std::string>{"IBM", "CSCO", "AAPL", "MSFT"}));

    // Up moves the selected row; Delete removes it.
    Click(Centre(editor->GetUpButton()));
    ASSERT_TRUE(uitest::PumpUntil([&] { return sent.size() == 2; }));
    EXPECT_EQ(strings(), (std::vector<std::string>{"CSCO", "IBM", "AAPL", "MSFT"}));
    Click(ListRow(list, 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemState(2, wxLIST_STATE_SELECTED) != 0; }));
    Click(Centre(editor->GetDelButton()));
    ASSERT_TRUE(uitest::PumpUntil([&] { return sent.size() == 3; }));
    EXPECT_EQ(strings(), (std::vector<std::string>{"CSCO", "IBM", "MSFT"}));
    EXPECT_EQ(sent, (std::vector<std::tuple<unsigned, int, int>>{{1127, 1, 0}, {1126, 0, 1}, {1125, 2, 0}}));
}

#ifdef PV_GLYPHSET_PATH
TEST(BitmapComboGui, OpensWithThePicturesAndAClickChoosesOne) {
    std::unique_ptr<pv::gfx::GlyphLibrary> lib = pv::gfx::GlyphLibrary::Open(PV_GLYPHSET_PATH);
    ASSERT_TRUE(lib);
    wxFrame frame(nullptr, wxID_ANY, "pictures", wxPoint(40, 40), wxSize(240, 300));
    auto* panel = new wxPanel(&frame);
    auto* combo = new CBitmapCombo(panel, 70, wxPoint(10, 10), wxSize(80, -1));
    combo->SetLibrary(lib.get());
    for (int k = 0; k < 8; ++k) combo->AppendPicture(100 + k);
    combo->SetSelection(0);
    frame.Show();
    uitest::Pump();
    const wxRect r = combo->GetScreenRect();
    Click({r.GetRight() - 6, r.y + r.height / 2});
    ASSERT_TRUE(uitest::PumpUntil([&] { return combo->IsPopupShown(); }));
    ScreenShot(wxRect(frame.GetScreenPosition(), wxSize(200, 260)), "picture-combo-open");
    // the fourth picture
    wxVListBox* popup = dynamic_cast<wxVListBox*>(combo->GetPopupControl()->GetControl());
    ASSERT_TRUE(popup);
    const wxRect item = popup->GetItemRect(3);
    Click(popup->ClientToScreen(wxPoint(item.x + item.width / 2, item.y + item.height / 2)));
    uitest::PumpUntil([&] { return !combo->IsPopupShown(); });
    EXPECT_EQ(combo->GetSelection(), 3);
    EXPECT_EQ(combo->GetPictureId(3), 103);
}

// An empty picture combo opened with a click takes the keys that move in its
// list with no toolkit complaint (the list made row 0 of none current), and
// Escape closes it.
TEST(BitmapComboGui, MoveKeysInTheOpenListOfAnEmptyComboEndThere) {
    wxFrame frame(nullptr, wxID_ANY, "no pictures", wxPoint(40, 40), wxSize(240, 300));
    auto* panel = new wxPanel(&frame);
    auto* combo = new CBitmapCombo(panel, 70, wxPoint(10, 10), wxSize(80, -1));
    frame.Show();
    uitest::Pump();
    const wxRect r = combo->GetScreenRect();
    Click({r.GetRight() - 6, r.y + r.height / 2});
    ASSERT_TRUE(uitest::PumpUntil([&] { return combo->IsPopupShown(); }));
    for (int key : {WXK_HOME, WXK_END, WXK_UP, WXK_DOWN, WXK_PAGEUP, WXK_PAGEDOWN}) {
        uitest::PressKey(key);
        uitest::Pump(2);
        EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND) << key;
    }
    uitest::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !combo->IsPopupShown(); }));
}
#endif

TEST(ColourWellGui, APressOpensTheChooserAndAChangedChoiceIsReported) {
    wxFrame frame(nullptr, wxID_ANY, "well", wxPoint(40, 40), wxSize(200, 120));
    auto* panel = new wxPanel(&frame);
    auto* well = new pv::ui::ColourWell(panel, 80, *wxRED, wxPoint(10, 10));
    std::vector<wxColour> reported;
    panel->Bind(wxEVT_COLOURPICKER_CHANGED, [&](wxColourPickerEvent& e) { reported.push_back(e.GetColour()); });
    // the chooser's answers: cancelled, then blue, then blue again
    std::vector<wxColour> offered;
    int press = 0;
    well->m_chooser = [&](wxColour& c) {
        offered.push_back(c);
        if (press++ == 0) return false;
        c = *wxBLUE;
        return true;
    };
    frame.Show();
    uitest::Pump();
    for (int i = 0; i < 3; ++i) Click(Centre(well) + wxPoint(i * 3 - 3, 0));
    EXPECT_EQ(offered, (std::vector<wxColour>{*wxRED, *wxRED, *wxBLUE}));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], *wxBLUE);
    EXPECT_EQ(well->GetColour(), *wxBLUE);
}

// A click on a check list row's name gives the list the focus: a dotted
// focus rectangle stands around the name part of the current row, none
// around the picture.
TEST(ListBoxesGui, CheckListDrawsTheFocusAroundTheCurrentRowsName) {
    wxFrame frame(nullptr, wxID_ANY, "checks", wxPoint(40, 40), wxSize(300, 200));
    auto* panel = new wxPanel(&frame);
    auto* checks = new CGraphicCheckList(panel, 60, wxPoint(10, 10), wxSize(220, 120));
    checks->m_filterName = [](std::uint32_t id) { return "Filter " + std::to_string(id); };
    for (std::uint32_t id : {11u, 12u, 13u})
        checks->AddRow(id, 0);
    frame.Show();
    uitest::Pump();
    const int rh = checks->GetRowHeight(), pw = checks->GetPictureWidth();
    Click(checks->ClientToScreen(wxPoint(pw + 40, rh + rh / 2)));
    ASSERT_TRUE(uitest::PumpUntil([&] { return checks->HasFocus() && checks->GetSelection() == 1; }));
    uitest::Pump();
    // Pixels of the row's top line, right of the picture, that differ from
    // the selected row's colour: the focus rectangle's dots.
    const wxImage screen = uitest::ScreenImage();
    const wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    auto marks = [&](int x0, int x1, int y) {
        int n = 0;
        for (int x = x0; x < x1; ++x) {
            const wxPoint p = checks->ClientToScreen(wxPoint(x, y));
            n += wxColour(screen.GetRed(p.x, p.y), screen.GetGreen(p.x, p.y), screen.GetBlue(p.x, p.y)) !=
                 fill;
        }
        return n;
    };
    const int right = checks->GetClientSize().x;
    EXPECT_GT(marks(pw + 4, right - 4, rh), (right - pw) / 4) << "no focus rectangle along the top";
    EXPECT_GT(marks(pw + 4, right - 4, 2 * rh - 1), (right - pw) / 4)
        << "no focus rectangle along the bottom";
}

// The toolkit's list forgets an edit that begins while the one before is
// still ending (the explorer's clicks and keys in Edit Stock List made one):
// that edit's field keeps its handler pushed. The dialog closed over it:
// destroyed with the handler pushed, a failed check, and the handler lost.
TEST(ListBoxesGui, AnEditTheListForgotGoesWithTheEditor) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(40, 40), wxSize(320, 300));
    auto* editor = new CIListBoxEditor(new wxPanel(frame), 1500, "Symbols", wxPoint(10, 10), wxSize(280, 250));
    wxArrayString initial;
    initial.Add("IBM");
    initial.Add("KO");
    editor->SetStrings(initial);
    frame->Show();
    uitest::Pump();
    wxListCtrl* list = editor->GetListCtrl();
    // the next edit begins from within the end of the first
    bool again = true;
    list->Bind(wxEVT_LIST_END_LABEL_EDIT, [&](wxListEvent& e) {
        e.Skip();
        if (std::exchange(again, false)) list->EditLabel(1);
    });
    list->EditLabel(0);
    ASSERT_NE(list->GetEditControl(), nullptr);
    ASSERT_TRUE(list->EndEditLabel(false));
    uitest::Pump();
    frame->Destroy();
    uitest::Pump();
}
