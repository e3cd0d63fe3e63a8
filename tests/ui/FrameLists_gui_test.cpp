// The active list in the program's main frame against the stand-in: a typed
// list is asked about at close (Cancel keeps the program, Yes saves it under
// the title typed into "Save Stock List"), a ".lst" from outside becomes the
// active list in the List Viewer (no chart opens for it), and a
// 200,000-symbol ".lst" uploads under a progress box whose Cancel stops it
// while the window keeps answering. Hostile files handed over are refused
// (before the changed list is asked about) or loaded without what fails the
// symbol rule.
#include "shell/HandOverTarget.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/SingleInstance.h"
#include "shell/StatusBarModel.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "listbar/SaveListDlg.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "filterwnd/CustomFilterDlg.h"
#include "tests/filterwnd/ModalWaits.h"
#include "listbar/IListView.h"
#include "multichart/ComparisonWnd.h"
#include "lists/ListBrowser.h"
#include "platform/base/FileIO.h"
#include "platform/base/Prompt.h"
#include "platform/base/Symbols.h"
#include "platform/ui/WxEventLoop.h"
#include "res/CommandIds.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"
#include "support/ChartFrameSuite.h"
#include "support/ProgramProcess.h"
#include "platform/ui/DialogTemplate.h"
#include "support/RealInput.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

class ListAnswers : public pv::Prompt {
public:
    int Show(const std::string& text, const std::string&, unsigned) override {
        shown.push_back(text);
        return answer;
    }
    std::vector<std::string> shown;
    int answer = pv::IDCANCEL;
};

template <class T>
T* FindTopLevel(const std::function<bool(T*)>& match = {}) {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && t->IsShown() && (!match || match(t)))
            return t;
    return nullptr;
}

void ClickOn(wxWindow* w) {
    wxUIActionSimulator sim;
    sim.MouseMove(w->GetScreenRect().GetPosition() + wxPoint(w->GetSize().x / 2, w->GetSize().y / 2));
    sim.MouseClick();
}

// Types a title into "Save Stock List" and clicks its OK, as a user does,
// from a timer of the dialog's modal loop. Keys or a click that never take
// effect end the dialog with Cancel and fail the test.
class SaveListTyper {
public:
    explicit SaveListTyper(std::string title) : m_title(std::move(title)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        m_timer.Start(100);
    }
    void Stop() { m_timer.Stop(); }
    bool seen = false;

private:
    void Tick() {
        CSaveList* dlg = FindTopLevel<CSaveList>();
        if (!dlg || m_step < 0) return;
        seen = true;
        auto* title = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(savelist::kTitle));
        if (++m_step == 1) {
            // The keys go to the dialog under the pointer, into its title.
            uitest::KeysFollowPointer();
            title->SetFocus();
            title->ChangeValue("");
            uitest::MovePointer(title, wxPoint(5, 5));
            wxUIActionSimulator().Text(m_title.c_str()); // the capitals with Shift
            return;
        }
        std::string failure;
        if (!m_clicked) {
            // OK once the keys have all arrived: a busy machine delivers them late.
            if (title->GetValue() == m_title) {
                ClickOn(dlg->FindWindow(wxID_OK));
                m_clicked = m_step;
            } else if (m_step > 100) {
                failure = "the title holds \"" + title->GetValue().ToStdString() + "\"";
            }
        } else if (m_step > m_clicked + 100) {
            failure = "OK clicked, the dialog stays";
        }
        if (failure.empty()) return;
        ADD_FAILURE() << failure << "; keys at " << uitest::KeyFocus();
        m_step = -1;
        dlg->EndModal(wxID_CANCEL);
    }

    std::string m_title;
    wxTimer m_timer;
    int m_step = 0, m_clicked = 0;
};

// The chart windows' surroundings (calendar, local data, settings), so the
// chart of a list's first symbol opens.
class FrameListsPeer : public uitest::ChartFrameSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        uitest::LogOnToStandin(*standin_);
        old = pv::SetPrompt(&answers);
        ShowFrame();
    }
    void TearDown() override {
        CloseFrame();
        pv::SetPrompt(old);
        EndSession();
        uitest::CheckProgramOutputs(); // the later starts'
    }
    std::vector<std::string> Calls() const { return uitest::CallTexts(*standin_); }

    pvtest::TempDir dir;
    ListAnswers answers;
    pv::Prompt* old = nullptr;
};

TEST_F(FrameListsPeer, ClosingWithATypedListAsksCancelKeepsItYesSavesIt) {
    g_config.SetStartupOption(2, 1, 0); // "Prompt to save file changes"
    std::vector<std::string> typed{"TRIB", "AJZ"};
    ASSERT_TRUE(theApp.m_activeList.AddSymbols(&typed, true)); // typed in: bound to no stored list
    ASSERT_LT(theApp.m_activeList.m_listId, 1);
    ASSERT_TRUE(theApp.m_activeList.m_modified);

    frame->Close();
    uitest::Pump();
    ASSERT_TRUE(alive);
    ASSERT_EQ(answers.shown, (std::vector<std::string>{"Current Stock List has changed.  Save Stock List?"}));

    // Yes: "Save Stock List" opens; a title typed and OK store the list.
    answers.answer = pv::IDYES;
    SaveListTyper typer("Typed Picks");
    frame->Close();
    uitest::PumpUntil([this] { return !alive; }, 15000);
    typer.Stop();
    EXPECT_TRUE(typer.seen);
    EXPECT_FALSE(alive);
    const CISList& saved = theApp.m_activeList;
    ASSERT_GT(saved.m_listId, 0);
    EXPECT_EQ(saved.m_title, "Typed Picks");
    EXPECT_FALSE(saved.m_modified);
    // The stored list holds what was typed.
    CISList reloaded;
    ASSERT_TRUE(reloaded.Load(saved.m_listId, true));
    std::vector<std::string> symbols;
    ASSERT_EQ(theApp.m_server.GetWorkListSymbols(&symbols, reloaded.m_instanceId), 1);
    EXPECT_EQ(symbols, typed);
    EXPECT_EQ(reloaded.m_title, "Typed Picks");
}

// Six symbols typed into the List Viewer, then File > Exit by keys: the exit
// asks about the changed list; Yes saves it under a typed title, and after a
// new start the list chosen in the "Load List" combo shows the six again.
TEST_F(FrameListsPeer, SymbolsTypedInTheListViewerAreAskedAboutAtExitAndComeBack) {
    g_config.SetStartupOption(2, 1, 0); // "Prompt to save file changes"
    uitest::KeysFollowPointer();
    CIListView* viewer = GetListBar();
    ASSERT_NE(viewer, nullptr);
    wxListCtrl* list = viewer->GetList();
    const std::vector<std::string> typed{"TRIB", "AJZ", "ZEL", "KALF", "OLBE", "MSFT"};
    // A double click below the rows opens an entry row; each symbol and
    // Enter adds it and opens the next one, Escape ends.
    uitest::DoubleClick(list, wxPoint(20, list->GetClientSize().y / 2));
    for (const std::string& symbol : typed) {
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetEditControl() != nullptr; }, 5000)) << symbol;
        const int before = theApp.m_activeList.m_count;
        uitest::TypeText(symbol);
        uitest::PressKey(WXK_RETURN);
        ASSERT_TRUE(uitest::PumpUntil([&] { return theApp.m_activeList.m_count == before + 1; }, 5000))
            << symbol;
    }
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetEditControl() != nullptr; }, 5000));
    uitest::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 6; }, 5000));
    EXPECT_TRUE(theApp.m_activeList.m_modified);

    // File > Exit: the question; Yes opens "Save Stock List", a title and OK.
    answers.answer = pv::IDYES;
    SaveListTyper typer("Six Typed");
    uitest::MovePointer(frame->GetMdiClient(), wxPoint(40, 40));
    uitest::PressKey('f', wxMOD_ALT);
    uitest::PressKey('x');
    uitest::PumpUntil([this] { return !alive; }, 15000);
    typer.Stop();
    ASSERT_EQ(answers.shown, (std::vector<std::string>{"Current Stock List has changed.  Save Stock List?"}));
    EXPECT_TRUE(typer.seen);
    ASSERT_FALSE(alive);

    // A new start: the saved list, chosen in the "Load List" combo, holds
    // the six symbols in the List Viewer.
    theApp.m_activeList = CISList();
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->ShowPlaced();
    uitest::Pump();
    alive = frame;
    auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(frame->FindWindow(ids::kComboLoadList));
    ASSERT_NE(combo, nullptr);
    uitest::MovePointer(combo, wxPoint(combo->GetSize().x / 2, combo->GetSize().y / 2));
    combo->SetFocus();
    wxCommandEvent drop(wxEVT_COMBOBOX_DROPDOWN, combo->GetId());
    drop.SetEventObject(combo);
    combo->ProcessWindowEvent(drop); // the combo fills its items as it drops down
    const int at = combo->FindString("Six Typed", true);
    ASSERT_GT(at, 0);
    combo->SetSelection(at - 1);
    uitest::PressKey(WXK_DOWN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return theApp.m_activeList.m_count == 6; }, 8000));
    viewer = GetListBar();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return viewer->GetList()->GetItemCount() == 6; }, 5000));
    std::vector<std::string> shown;
    for (int r = 0; r < 6; ++r)
        shown.push_back(pv::ui::ToCp(viewer->GetList()->GetItemText(r)));
    EXPECT_EQ(shown, typed);
}

// A list browsed back to through the List Viewer's history and typed into
// keeps its change: stepping forward and back again, it is still asked about
// at exit. The history holds the list as it was loaded and the version made
// by removing a row; the symbols are typed into the loaded list.
TEST_F(FrameListsPeer, SymbolsTypedIntoAListOfTheHistoryAreAskedAboutAfterStepping) {
    g_config.SetStartupOption(2, 1, 0); // "Prompt to save file changes"
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    theApp.UpdateListCaptions(1, 1, 1);
    uitest::KeysFollowPointer();
    CIListView* viewer = GetListBar();
    ASSERT_NE(viewer, nullptr);
    wxListCtrl* list = viewer->GetList();
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 25; }, 5000));
    auto rowPoint = [&](int row) {
        wxRect r;
        list->GetItemRect(row, r);
        return r.GetPosition() + wxPoint(10, r.height / 2);
    };
    auto popupItem = [&](int row, int id, bool select = true) {
        if (select) uitest::Click(list, rowPoint(row));
        return uitest::InsidePopup([&] { uitest::Click(list, rowPoint(row), wxMOUSE_BTN_RIGHT); },
                                   [&](wxMenu& menu) {
                                       uitest::ClickScreen(uitest::MenuItemBox(menu.FindItem(id)));
                                       return false;
                                   });
    };
    // Remove: a new version of 24 rows; Back: the loaded list again.
    ASSERT_TRUE(popupItem(0, listbar::kRemove));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 24; }, 5000));
    wxWindow* back = viewer->FindWindow(5);
    wxWindow* forward = viewer->FindWindow(6);
    ASSERT_TRUE(back && forward);
    uitest::Click(back, wxPoint(6, 6));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 25; }, 5000));
    EXPECT_FALSE(theApp.m_activeList.m_modified);

    // Add Symbol, a symbol and Enter, six times: six the list does not hold.
    std::vector<std::string> typed;
    for (const char* s : {"TRIB", "AJZ", "ZEL", "KALF", "OLBE", "MSFT", "K00007", "K00011", "K00013",
                          "K00017", "K00019", "K00023"}) {
        bool held = false;
        for (int r = 0; r < 25; ++r)
            held = held || viewer->Core().GetRowSymbol(r) == s;
        if (!held && typed.size() < 6) typed.push_back(s);
    }
    ASSERT_EQ(typed.size(), 6u);
    for (const std::string& symbol : typed) {
        const int before = list->GetItemCount();
        ASSERT_TRUE(popupItem(list->GetTopItem() + 1, listbar::kAddSymbol, false)) << symbol;
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetEditControl() != nullptr; }, 5000)) << symbol;
        uitest::TypeText(symbol);
        uitest::PressKey(WXK_RETURN);
        ASSERT_TRUE(uitest::PumpUntil([&] { return theApp.m_activeList.m_count == before + 1; }, 5000))
            << symbol;
    }
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 31; }, 5000));

    // Forward to the shorter version and back: the typed list shows again,
    // still changed.
    uitest::Click(forward, wxPoint(6, 6));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 24; }, 5000));
    uitest::Click(back, wxPoint(6, 6));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 31; }, 5000));
    EXPECT_EQ(theApp.m_activeList.m_count, 31);
    EXPECT_TRUE(theApp.m_activeList.m_modified);

    // File > Exit asks; Cancel keeps the program and the list.
    answers.answer = pv::IDCANCEL;
    uitest::MovePointer(frame->GetMdiClient(), wxPoint(40, 40));
    uitest::PressKey('f', wxMOD_ALT);
    uitest::PressKey('x');
    uitest::PumpUntil([this] { return !alive || !answers.shown.empty(); }, 5000);
    ASSERT_TRUE(alive);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"Current Stock List has changed.  Save Stock List?"}));
}

// A symbol entry left open in the List Viewer while a command of the menu
// bar puts up a progress box over the main window (Create > Comparison Chart
// > Mkt Indices): the entry ends as the window greys, and no widget is freed
// while the toolkit walks the window's widgets to grey them.
TEST_F(FrameListsPeer, AnOpenSymbolEntryEndsWhenAProgressBoxGreysTheWindow) {
    uitest::KeysFollowPointer();
    CIListView* viewer = GetListBar();
    ASSERT_NE(viewer, nullptr);
    wxListCtrl* list = viewer->GetList();
    uitest::DoubleClick(list, wxPoint(20, list->GetClientSize().y / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetEditControl() != nullptr; }, 5000));

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenu* create = bar->GetMenu(static_cast<size_t>(bar->FindMenu("Create")));
    ASSERT_NE(create, nullptr);
    wxMenu* compare = nullptr;
    wxMenuItem* indices = create->FindItem(33874, &compare); // Comparison Chart > Mkt Indices
    ASSERT_TRUE(indices && compare && compare != create);
    wxMenuItem* submenu = nullptr;
    for (wxMenuItem* item : create->GetMenuItems())
        if (item->GetSubMenu() == compare) submenu = item;
    ASSERT_NE(submenu, nullptr);
    uitest::ClickScreen(uitest::MenuTitleBox(create));
    ASSERT_TRUE(uitest::PumpUntil([] { return !uitest::TopPopupBox().IsEmpty(); }, 8000));
    // The pointer resting on "Comparison Chart" opens its submenu.
    const wxRect over = uitest::MenuItemBox(submenu);
    wxUIActionSimulator().MouseMove(over.GetPosition() + wxPoint(over.width / 2, over.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !uitest::MenuItemBox(indices).IsEmpty(); }, 8000));
    ASSERT_NE(list->GetEditControl(), nullptr);
    uitest::ClickScreen(uitest::MenuItemBox(indices));

    // The comparison opens; the entry has ended and the window is enabled again.
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            return dynamic_cast<multichart::CCompareFrame*>(frame->GetMdiClient()->GetActiveChild()) !=
                   nullptr;
        },
        20000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->IsEnabled(); }, 10000));
    EXPECT_EQ(list->GetEditControl(), nullptr);
    EXPECT_TRUE(answers.shown.empty());
}

// Reset Files asks about a changed list first: Cancel keeps it, No empties
// the active list's instance and resets the captions.
TEST_F(FrameListsPeer, ResetFilesAsksFirstAndCancelKeepsTheList) {
    g_config.SetStartupOption(2, 1, 0);
    std::vector<std::string> typed{"TRIB", "AJZ"};
    ASSERT_TRUE(theApp.m_activeList.AddSymbols(&typed, true));
    const int instance = theApp.m_activeList.m_instanceId;
    standin_->ClearLog();
    answers.answer = pv::IDCANCEL;
    ASSERT_TRUE(frame->Router().Execute(ids::kResetFiles));
    EXPECT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(theApp.m_activeList.m_count, 2);
    EXPECT_TRUE(Calls().empty());

    answers.answer = pv::IDNO;
    ASSERT_TRUE(frame->Router().Execute(ids::kResetFiles));
    uitest::Pump();
    EXPECT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(theApp.m_activeList.m_count, 0);
    EXPECT_EQ(theApp.m_activeList.m_instanceId, instance);
    const auto calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "wp_work_list_clear(" + std::to_string(instance) + ")"),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "wp_work_filter_clear(1)"), calls.end());
}

TEST_F(FrameListsPeer, AListFromOutsideShowsInTheListViewerWithoutAChart) {
    // The old active list stays in the history: its instance is kept.
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    theApp.UpdateListCaptions(1, 1, 1);
    const int oldInstance = theApp.m_activeList.m_instanceId;
    std::vector<std::string> oldSymbols;
    ASSERT_EQ(theApp.m_server.GetWorkListSymbols(&oldSymbols, oldInstance), 1);

    const std::string path = dir.Path() + "/Picks.lst";
    pvtest::WriteFile(path, "TRIB\r\nAJZ\r\nTRIB\r\n");
    standin_->ClearLog();
    frame->OnCopyData("\"" + path + "\"");
    uitest::PumpUntil([] { return theApp.m_activeList.m_name == "Picks"; });
    uitest::Pump(5);

    const CISList& active = theApp.m_activeList;
    EXPECT_NE(active.m_instanceId, oldInstance);
    EXPECT_EQ(active.m_count, 2);
    EXPECT_EQ(active.m_name, "Picks");
    CIListView* viewer = GetListBar();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetList()->GetItemCount(), 2);
    CIStatusBar* status = frame->GetIStatusBar();
    ASSERT_NE(status, nullptr);
    const int pane = status->CommandToIndex(StatusPane::kListCount);
    if (pane >= 0)
        EXPECT_EQ(status->GetPaneText(pane), "List 2");
    // A list a later start hands over opens no chart.
    EXPECT_EQ(frame->GetTopChartFrame(), nullptr);
    // Nothing emptied the old instance.
    const auto calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "wp_work_list_clear(" + std::to_string(oldInstance) + ")"), 0);
}

// "Browse Charts" of "Custom Filter Results": without a chart window a new
// chart opens; with one, the topmost chart browses on to the active list's
// next symbol (not the first stock that passed).
TEST_F(FrameListsPeer, BrowseChartsOfTheFilterResultsBrowsesTheTopChart) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    theApp.UpdateListCaptions(1, 1, 1);
    std::vector<std::string> symbols;
    ASSERT_EQ(theApp.m_server.GetWorkListSymbols(&symbols, theApp.m_activeList.m_instanceId), 1);
    ASSERT_GE(symbols.size(), 3u);
    theApp.m_localList.m_symbols = {"ZEL", "OLBE"};
    const auto browse = [this] {
        WhenModal<CCustomResultsDlg>(
            [](CCustomResultsDlg* dlg) { uitest::ClickButton(dlg, CCustomResultsDlg::kBrowseButton); });
        ShowCustomFilterResults(frame, 2);
    };
    const auto shown = [this] {
        std::string symbol;
        if (CChartFrame* chart = frame->GetTopChartFrame()) chart->GetDocument()->GetSymbol(symbol);
        return symbol;
    };

    ASSERT_EQ(frame->GetTopChartFrame(), nullptr);
    browse();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !shown().empty(); }, 30000));
    CChartFrame* chart = frame->GetTopChartFrame();
    const std::string first = shown();
    const auto at = std::find(symbols.begin(), symbols.end(), first);
    ASSERT_NE(at, symbols.end()) << first << " is not in the active list";
    ASSERT_NE(at + 1, symbols.end());

    browse();
    ASSERT_TRUE(uitest::PumpUntil([&] { return shown() != first; }, 30000)) << shown();
    EXPECT_EQ(shown(), *(at + 1));
    EXPECT_EQ(frame->GetTopChartFrame(), chart); // no second chart window
    theApp.m_localList.m_symbols.clear();
}

TEST_F(FrameListsPeer, ALongListUploadsUnderAProgressBoxThatCancels) {
    const int before = theApp.m_activeList.m_instanceId;
    const std::string path = dir.Path() + "/huge.lst";
    std::string text = "Huge\r\n";
    for (int i = 0; i < 200000; ++i)
        text += "Z" + std::to_string(100000 + i) + "\r\n";
    pvtest::WriteFile(path, text);

    // A timer keeps firing while the upload runs; once it has fired a few
    // times and the box has shown a step, its Cancel button is clicked (on a
    // busy machine the box shows its first step before the second tick).
    int ticks = 0, clickedAt = 0;
    bool boxSeen = false;
    wxString boxTitle;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        wxDialog* box = FindTopLevel<wxDialog>([](wxDialog* d) { return d->FindWindow(1003) != nullptr; });
        if (!box)
            return;
        boxSeen = true;
        boxTitle = box->GetTitle();
        auto* gauge = dynamic_cast<wxGauge*>(box->FindWindow(1003));
        wxWindow* cancel = box->FindWindow(wxID_CANCEL);
        if (!clickedAt && gauge && gauge->GetValue() > 0 && ticks > 3 && uitest::WaitPlaced(cancel, 0)) {
            ClickOn(cancel);
            clickedAt = ticks;
        } else if (clickedAt && ticks == clickedAt + 200) {
            // ten seconds on: the click was lost; the upload is ended so
            // that the test ends
            ADD_FAILURE() << "Cancel clicked, the upload goes on";
            wxPostEvent(cancel, wxCommandEvent(wxEVT_BUTTON, wxID_CANCEL));
        }
    });
    driver.Start(50);
    standin_->ClearLog();
    frame->LoadListFromOutside(path, false);
    driver.Stop();
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(boxTitle, "Loading List");
    EXPECT_GT(ticks, 3); // the window kept answering
    EXPECT_EQ(theApp.m_activeList.m_instanceId, before);
    const auto calls = Calls();
    std::size_t adds = 0;
    for (const auto& c : calls)
        adds += c.rfind("wp_work_list_add(", 0) == 0;
    EXPECT_GT(adds, 0u);
    EXPECT_LT(adds, 2000u); // far from the 10,000 batches of the whole list
    // The fresh instance went back to the server.
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.rfind("wp_work_list_reset(", 0) == 0; }),
              calls.end());
    EXPECT_TRUE(alive);
}

// Lists handed over by later starts of the program (the built program, run
// again with a ".lst", hands it over the single-instance socket) while the
// active list has changed: the second asks the save question and opens
// "Save Stock List"; a third handed over while that dialog is open waits
// until Escape closed it, then asks its own question. Never are two of the
// dialogs open at once.
TEST_F(FrameListsPeer, AHandOverWaitsUntilTheOpenDialogCloses) {
    g_config.SetStartupOption(2, 1, 0); // "Prompt to save file changes"
    answers.answer = pv::IDYES;
    pv::ui::WxEventLoop loop; // the program's messages, as its window layer runs them
    ::mkdir((dir / "run").c_str(), 0700);
    CHandOverTarget target;
    target.m_onCommandLine = [this](const std::string& text) { frame->HandOver(text); };
    SingleInstance instance(target.GetSafeHwnd(), dir / "run/palvenor.sock");
    ASSERT_TRUE(instance.Start());
    for (const char* name : {"first", "second", "third"})
        pvtest::WriteFile(dir / (std::string(name) + ".lst"), "TRIB\r\nAJZ\r\n");
    // The first becomes the active list, changed since no one stored it.
    ASSERT_EQ(uitest::RunLaterStart(dir.Path(), {dir / "first.lst"}, dir / "first.out", 60000), 0)
        << pvtest::ReadFile(dir / "first.out");
    ASSERT_TRUE(uitest::PumpUntil([] { return theApp.m_activeList.m_name == "first"; }, 20000));
    ASSERT_TRUE(theApp.m_activeList.m_modified);
    ASSERT_TRUE(answers.shown.empty());

    uitest::KeysFollowPointer();
    auto openDialogs = [] {
        std::vector<CSaveList*> open;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CSaveList*>(w); d && d->IsShown() && d->IsModal()) open.push_back(d);
        return open;
    };
    auto escapeOver = [](wxWindow* dlg) {
        uitest::MovePointer(dlg, wxPoint(dlg->GetClientSize().x / 2, 8));
        uitest::PressKey(WXK_ESCAPE);
    };
    std::size_t most = 0;
    int step = 0;
    pid_t third = -1;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const std::vector<CSaveList*> open = openDialogs();
        most = std::max(most, open.size());
        if (step == 0 && !open.empty()) {
            // The second list's dialog is open: the third is handed over.
            third = uitest::StartLaterStart(dir.Path(), {dir / "third.lst"}, dir / "third.out");
            step = 1;
        } else if (step == 1 && target.m_received == 3) {
            // Taken: what its arrival set going runs before this call.
            step = 2;
            wxTheApp->CallAfter([&] { step = 3; });
        } else if (step == 3 && !open.empty()) {
            escapeOver(open.back());
            step = 4;
        } else if (step == 4 && answers.shown.size() == 2 && !open.empty()) {
            escapeOver(open.back());
            step = 5;
        } else if (step == 5 && open.empty()) {
            step = 6;
        }
    });
    driver.Start(50);
    EXPECT_EQ(uitest::RunLaterStart(dir.Path(), {dir / "second.lst"}, dir / "second.out", 60000), 0);
    EXPECT_TRUE(uitest::PumpUntil([&] { return step == 6; }, 30000)) << "step " << step;
    driver.Stop();
    if (third > 0) EXPECT_EQ(uitest::WaitForExit(third, 30000), 0) << pvtest::ReadFile(dir / "third.out");
    EXPECT_EQ(most, 1u);
    // One question for each list handed over while the list had changed,
    // the third's only once the second's dialog had closed.
    EXPECT_EQ(answers.shown,
              (std::vector<std::string>(2, "Current Stock List has changed.  Save Stock List?")));
    EXPECT_EQ(frame->m_handOvers->Waiting(), 0u);
    // Both saves were cancelled: the first list stays the active one.
    EXPECT_EQ(theApp.m_activeList.m_name, "first");
    instance.Stop();
}

// Hostile files handed to the running program by a later start of it (the
// built program, run again with the file, as a user or a file manager does):
// a ".lst" of random bytes is refused by name, a list whose lines fail the
// symbol rule loads without them after one message that names the file and
// counts them, and nothing of those lines reaches the server; a chart
// document with changed bytes is refused by name and the open chart windows
// stay as they were.
class HandedOverFiles {
public:
    explicit HandedOverFiles(CMainFrame* frame, const std::string& dir) : m_dir(dir) {
        ::mkdir((dir + "/run").c_str(), 0700);
        m_target.m_onCommandLine = [frame](const std::string& text) { frame->HandOver(text); };
        m_instance = std::make_unique<SingleInstance>(m_target.GetSafeHwnd(), dir + "/run/palvenor.sock");
        m_started = m_instance->Start();
    }
    ~HandedOverFiles() { m_instance->Stop(); }
    bool Started() const { return m_started; }
    // The file handed over by a later start; true once that start has ended.
    bool HandOver(const std::string& path) {
        const int code = uitest::RunLaterStart(m_dir, {path}, m_dir + "/later.out", 60000);
        EXPECT_EQ(code, 0) << pvtest::ReadFile(m_dir + "/later.out");
        return code == 0;
    }

private:
    std::string m_dir;
    pv::ui::WxEventLoop m_loop; // the program's messages, as its window layer runs them
    CHandOverTarget m_target;
    std::unique_ptr<SingleInstance> m_instance;
    bool m_started = false;
};

int ChartWindowsBelow(wxWindow* w) {
    int n = dynamic_cast<CChartFrame*>(w) ? 1 : 0;
    for (wxWindow* child : w->GetChildren())
        if (!child->IsTopLevel()) n += ChartWindowsBelow(child);
    return n;
}

// The chart windows open in the program, wherever the toolkit keeps them.
int ChartWindows(CMainFrame*) {
    int n = 0;
    for (wxWindow* w : wxTopLevelWindows)
        n += ChartWindowsBelow(w);
    return n;
}

TEST_F(FrameListsPeer, ListsOfJunkAreRefusedOrLoadWithoutIt) {
    // 3 MB of random bytes.
    std::string noise(3 << 20, '\0');
    std::uint32_t x = 71;
    for (char& c : noise) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    const std::string random = dir / "random.lst";
    pvtest::WriteFile(random, noise);
    const std::string longLine(86, 'K');
    const std::string mixed = dir / "mixed.lst";
    pvtest::WriteFile(mixed, "TRIB\r\nA~B~C\r\n" + longLine + "\r\nKA'L\r\nAJZ\r\n");
    // The active list has changed and changes are asked about: "No" to the
    // question goes on without saving.
    g_config.SetStartupOption(2, 1, 0); // "Prompt to save file changes"
    theApp.m_activeList.m_modified = true;
    answers.answer = pv::IDNO;
    const std::string question = "Current Stock List has changed.  Save Stock List?";
    const int before = theApp.m_activeList.m_instanceId;
    HandedOverFiles files(frame, dir.Path());
    ASSERT_TRUE(files.Started());
    standin_->ClearLog();

    // A file that is no list is told at once; the list is not asked about.
    ASSERT_TRUE(files.HandOver(random));
    ASSERT_TRUE(uitest::PumpUntil([this] { return !answers.shown.empty(); }, 30000));
    uitest::Pump(5);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{pv::SymbolFileMessage(random, {0, true})}));
    EXPECT_EQ(theApp.m_activeList.m_instanceId, before);

    ASSERT_TRUE(files.HandOver(mixed));
    ASSERT_TRUE(uitest::PumpUntil([] { return theApp.m_activeList.m_name == "mixed"; }, 30000));
    EXPECT_EQ(answers.shown, (std::vector<std::string>{pv::SymbolFileMessage(random, {0, true}), question,
                                                       pv::SymbolFileMessage(mixed, {3, false})}));
    EXPECT_EQ(theApp.m_activeList.m_count, 2);
    EXPECT_EQ(ChartWindows(frame), 0); // a list handed over opens no chart

    // The stand-in's log: the two symbols went out, nothing of the others.
    std::size_t adds = 0;
    for (const std::string& call : uitest::CallTexts(*standin_)) {
        adds += call.rfind("wp_work_list_add(", 0) == 0;
        for (const std::string& junk :
             {std::string("A~B~C"), longLine, std::string("KA'L"), std::string("KA\\'L")})
            EXPECT_EQ(call.find(junk), std::string::npos) << call;
        if (call.rfind("wp_work_list_add(", 0) == 0)
            EXPECT_NE(call.find("'TRIB~AJZ'"), std::string::npos) << call;
    }
    EXPECT_EQ(adds, 1u);
}

TEST_F(FrameListsPeer, AChartDocumentWithChangedBytesIsRefusedByName) {
    frame->ShowSymbolInChart("TRIB", -1);
    ASSERT_TRUE(uitest::PumpUntil([this] { return frame->GetTopChartFrame() != nullptr; }, 30000));
    CChartDoc* doc = frame->GetTopChartFrame()->GetDocument();
    const std::string sound = dir / "TRIB.ICH";
    ASSERT_TRUE(doc->SaveChartFile(sound));
    std::string bytes;
    ASSERT_TRUE(pv::ReadFileBounded(sound, bytes, 64 << 20));
    // 200 bytes of the daily bars' day serials changed.
    const std::vector<std::uint16_t>& serials = doc->m_chart.m_data.m_daySerials;
    ASSERT_GE(serials.size(), 120u);
    const std::size_t at = bytes.find(std::string(reinterpret_cast<const char*>(serials.data()), 2 * 120));
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = 0; i < 200; ++i)
        bytes[at + 20 + i] = static_cast<char>(bytes[at + 20 + i] ^ (0x3c + 7 * i));
    const std::string damaged = dir / "damaged.ich";
    pvtest::WriteFile(damaged, bytes);

    // What the program wrote opens.
    ASSERT_EQ(ChartWindows(frame), 1);
    HandedOverFiles files(frame, dir.Path());
    ASSERT_TRUE(files.Started());
    ASSERT_TRUE(files.HandOver(sound));
    EXPECT_TRUE(uitest::PumpUntil([this] { return ChartWindows(frame) == 2; }, 30000));
    EXPECT_TRUE(answers.shown.empty());

    // The damaged copy is refused by name, once; the windows stay.
    ASSERT_TRUE(files.HandOver(damaged));
    ASSERT_TRUE(uitest::PumpUntil([this] { return !answers.shown.empty(); }, 30000));
    uitest::Pump(5);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"Unable to open the chart document " + damaged}));
    EXPECT_EQ(ChartWindows(frame), 2);
    std::string symbol;
    frame->GetTopChartFrame()->GetDocument()->GetSymbol(symbol);
    EXPECT_EQ(symbol, "TRIB");
}

} // namespace
