// The list browser bar in the main frame: it shows the active list from the
// stand-in, fetches only the rows in view, selects and opens rows, finds
// text through the Find dialog, and switches to the thumbnail view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"
#include "listbar/FindDlg.h"
#include "listbar/IListView.h"
#include "listbar/ThumbChart.h"
#include "platform/base/Prompt.h"
#include "tests/listbar/ListBarSuite.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/ScrollBarRoom.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/WxTestEnv.h"
#include "listbar/ThumbProp.h"

namespace {

// The chart engine over the suite's session for the length of a test: the
// trading calendar from the stand-in, the application's session as the
// process's and a local data object of its own, put back at the end.
struct SessionCharts {
    SessionCharts() : calendar(pv::test::LoadCalendarFrom(theApp.m_server)), session(g_pServerSession) {
        g_pServerSession = &theApp.m_server;
        g_pLocalData = local.get();
    }
    ~SessionCharts() {
        g_pLocalData = nullptr;
        g_pServerSession = session;
    }
    SessionCharts(const SessionCharts&) = delete;
    SessionCharts& operator=(const SessionCharts&) = delete;

    const bool calendar;  // the trading calendar came from the stand-in
    CKestroServer* const session;
    std::unique_ptr<CKestroLocal> local = std::make_unique<CKestroLocal>();
};

class ListBarGui : public ListBarSuite {
protected:
    void Picture(const char* name) {
        const char* folder = std::getenv("PV_UI_IMAGES");
        if (!folder) return;
        static_cast<wxWindow*>(bar)->Refresh();
        uitest::Pump(20);
        const wxSize size = bar->GetClientSize();
        wxBitmap shot(size.x, size.y);
        {
            wxClientDC dc(bar);
            wxMemoryDC mem(shot);
            mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
        }
        EXPECT_TRUE(shot.SaveFile(std::string(folder) + "/" + name, wxBITMAP_TYPE_PNG));
    }
    // A right click on the bar's title line opens the bar's real pop-up;
    // inside its own loop the keys walk to the item `id` over the enabled
    // items and choose it. `items` gets the states the pop-up showed.
    bool ChooseFromPopup(int id, std::vector<uitest::MenuItemState>* items) {
        wxWindow* title = bar->GetTitleLine();
        return uitest::InsidePopup(
            [&] { uitest::Click(title, wxPoint(10, title->GetSize().y / 2), wxMOUSE_BTN_RIGHT); },
            [&](wxMenu& menu) {
                *items = uitest::MenuItems(menu, bar);
                int position = 0;
                for (wxMenuItem* item : menu.GetMenuItems()) {
                    if (item->GetId() == id) break;
                    position += !item->IsSeparator() && item->IsEnabled();
                }
                uitest::PressKey(WXK_HOME);
                uitest::PressKeys(WXK_DOWN, position);
                uitest::PressKey(WXK_RETURN);
                return false;
            });
    }
};

TEST_F(ListBarGui, ShowsTheActiveListAndFetchesOnlyTheRowsInView) {
    // The bar fills the "List Viewer" docking bar.
    EXPECT_EQ(bar->GetParent(), frame->GetBar(142));
    EXPECT_TRUE(bar->IsShownOnScreen());
    ShowStoredList(70000);
    auto* list = bar->GetList();
    EXPECT_EQ(list->GetItemCount(), 10000);
    EXPECT_EQ(bar->GetTitleLine()->GetLabel(), "Big Number List");
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->Core().RowsLoaded() > 0; }, 15000));
    EXPECT_LT(bar->Core().RowsLoaded(), 200);
    EXPECT_EQ(bar->Core().GetRowSymbol(0), "K00000");
    Picture("list-bar.png");
}

// Letters typed over the list search nothing: the rows stay on the server
// (the list's own type-ahead would read every row's text, a page of the
// list from the server at a time, on the window thread).
TEST_F(ListBarGui, LettersTypedOverTheListFetchNoFurtherRows) {
    ShowStoredList(70000);
    auto* list = bar->GetList();
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->Core().RowsLoaded() > 0; }, 15000));
    uitest::Pump(10);
    const int loaded = bar->Core().RowsLoaded();
    uitest::KeysFollowPointer();
    uitest::Click(list, wxPoint(list->GetClientSize().x / 2, list->GetClientSize().y / 2));
    uitest::Pump(5);
    uitest::TypeText("zq,;");
    uitest::Pump(10);
    EXPECT_EQ(bar->Core().RowsLoaded(), loaded);
}

TEST_F(ListBarGui, AListThatShrinksWhileShownIsCountedAgainAfterThePaint) {
    ShowStoredList(70000);
    auto* list = bar->GetList();
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->Core().RowsLoaded() > 0; }, 15000));
    // The server forgets the list (as at shut-down); the rows scrolled to
    // next are asked for while the list paints, and come back short.
    theApp.m_activeList.ReleaseInstance();
    list->EnsureVisible(5000);
    list->Refresh();
    EXPECT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 0; }, 15000));
    EXPECT_EQ(bar->Core().RowCount(), 0);
}

TEST_F(ListBarGui, ADoubleClickOpensTheRowInAChartAndSpaceGoesToIt) {
    SessionCharts charts;
    ASSERT_TRUE(charts.calendar);
    struct CloseFrame {
        CMainFrame*& frame;
        ~CloseFrame() {
            if (frame) frame->Close(true);  // the charts go before the data object
            uitest::Pump();
            frame = nullptr;
        }
    } close{frame};
    ShowStoredList(14);
    wxListCtrl* list = bar->GetList();
    EXPECT_EQ(frame->GetTopChartFrame(), nullptr);
    // Space without a chart window does nothing.
    EXPECT_FALSE(bar->Core().OnSpaceBar());
    const std::string symbol = bar->Core().GetRowSymbol(3);
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activate.SetEventObject(list);
    activate.m_itemIndex = 3;
    list->GetEventHandler()->ProcessEvent(activate);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetTopChartFrame() != nullptr; }, 15000));
    EXPECT_EQ(frame->GetTopChartFrame()->GetDocument()->m_chart.m_symbol, symbol);
    EXPECT_EQ(theApp.m_activeList.m_position, 3);
    // Space goes to the topmost chart window as its browse command.
    EXPECT_TRUE(bar->Core().OnSpaceBar());
    uitest::Pump(10);
}

TEST_F(ListBarGui, FindDialogAndHistoryButtons) {
    ShowStoredList(14);
    const std::string symbol = bar->Core().GetRowSymbol(5);
    bar->RunCommand(listbar::kFind);
    CFindDlg* find = bar->GetFindDlg();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->IsShown());
    EXPECT_FALSE(find->FindWindow(CFindDlg::kNext)->IsEnabled());
    static_cast<wxTextCtrl*>(find->FindWindow(CFindDlg::kText))->SetValue(wxString::FromUTF8(symbol.c_str()));
    uitest::Pump();
    EXPECT_TRUE(find->FindWindow(CFindDlg::kNext)->IsEnabled());
    find->OnNext();
    // The symbol matches in symbols and company names: the first hit is selected.
    const CResultSet* hits = bar->Core().m_findHits.get();
    ASSERT_NE(hits, nullptr);
    const int found = hits->GetStoredRowCount();
    EXPECT_EQ(bar->SelectedRow(), std::atoi(hits->GetField(0, "sort_order").c_str()) - 1);
    bool listed = false;
    for (int r = 0; r < found; ++r) listed = listed || hits->GetField(r, "Ticker") == symbol;
    EXPECT_TRUE(listed);
    // As a list: a new version, and the back button returns.
    static_cast<wxCheckBox*>(find->FindWindow(CFindDlg::kSetList))->SetValue(true);
    find->OnNext();
    EXPECT_EQ(theApp.m_activeList.m_count, found);
    EXPECT_EQ(bar->GetTitleLine()->GetLabel(), wxString::FromUTF8(("find - " + symbol).c_str()));
    EXPECT_TRUE(bar->FindWindow(5)->IsEnabled());
    bar->RunCommand(listbar::kHistoryBack);
    EXPECT_EQ(theApp.m_activeList.m_count, 25);
    EXPECT_EQ(bar->GetTitleLine()->GetLabel(), "Tech Leaders");
    EXPECT_FALSE(bar->FindWindow(5)->IsEnabled());
    EXPECT_TRUE(bar->FindWindow(6)->IsEnabled());
    // Escape typed in its search text closes the dialog.
    uitest::KeysFollowPointer();
    ASSERT_TRUE(uitest::WaitPlaced(find));
    wxWindow* text = find->FindWindow(CFindDlg::kText);
    uitest::Click(text, wxPoint(10, text->GetClientSize().y / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == text; }));
    uitest::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !find->IsShown(); }));
    EXPECT_EQ(bar->GetFindDlg(), find); // hidden, kept for the next Find
}

TEST_F(ListBarGui, ThumbnailViewAndPasteSymbolList) {
    // The thumbnails come from the chart engine over the server's prices.
    SessionCharts charts;
    ASSERT_TRUE(charts.calendar);
    ShowStoredList(12);
    bar->RunCommand(listbar::kViewThumbnails);
    EXPECT_EQ(bar->Core().ViewMode(), 1);
    EXPECT_TRUE(bar->Core().ThumbnailsCreated());
    uitest::Pump(10);
    EXPECT_GE(bar->Core().ThumbnailIndex().size(), 2u);
    EXPECT_TRUE(DrawThumbChart(bar->Core().GetRowSymbol(0), bar->Core().Thumbnails()).IsOk());
    // a symbol without bars still gets its background and period caption
    EXPECT_TRUE(DrawThumbChart("NOSUCH", bar->Core().Thumbnails()).IsOk());
    Picture("list-bar-thumbnails.png");
    // New thumbnail settings are bounded, kept and drop the old pictures.
    bar->ApplyThumbnailProperties(30, 2000, 0, 100);
    EXPECT_EQ(bar->Core().Thumbnails().width, 64);
    EXPECT_EQ(bar->Core().Thumbnails().height, 480);
    EXPECT_EQ(g_config.GetProfileInt("Thumbnail", "width", 0), 64);
    EXPECT_EQ(g_config.GetProfileInt("Thumbnail", "elements", 0), 100);
    uitest::Pump(10);
    EXPECT_TRUE(bar->Core().ThumbnailsCreated());
    bar->RunCommand(listbar::kViewList);
    EXPECT_EQ(bar->Core().ViewMode(), 0);
    // The application's Paste Symbol List makes a new active list.
    PasteSymbolList(GetListBarHost(), true, "IBM\nMSFT\nIBM\nbad symbol");
    uitest::Pump();
    EXPECT_EQ(theApp.m_activeList.m_count, 2);
    EXPECT_EQ(bar->GetList()->GetItemCount(), 2);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_NE(answers.texts[0].find("bad symbol"), std::string::npos);
}

TEST_F(ListBarGui, ThePopUpMenuShowsItsStatesAndCopiesTheListThroughTheKeys) {
    uitest::KeysFollowPointer();
    ShowStoredList(12);
    wxListCtrl* list = bar->GetList();
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->Core().RowsLoaded() > 0; }, 15000));
    wxRect r;
    list->GetItemRect(0, r);
    uitest::Click(list, r.GetPosition() + wxPoint(20, r.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetSelectedItemCount() == 1; }));
    uitest::EventWatch watch;
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(ChooseFromPopup(listbar::kCopy, &items));
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch.Reached(listbar::kCopy); }, 5000));
    auto state = [&](const std::string& path) {
        for (const auto& i : items)
            if (i.path == path) return i;
        return uitest::MenuItemState{};
    };
    EXPECT_TRUE(state("Export to File").enabled);  // the list has securities
    EXPECT_TRUE(state("Edit Conditions...").enabled);  // the list conditions dialog
    EXPECT_TRUE(state("View > List").checked);
    EXPECT_FALSE(state("View > Thumbnails").checked);
    wxString copied;
    ASSERT_TRUE(uitest::PumpUntil([&] {
        if (!wxTheClipboard->Open()) return false;
        wxTextDataObject text;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) wxTheClipboard->GetData(text);
        wxTheClipboard->Close();
        copied = text.GetText();
        return !copied.empty();
    }, 5000));
    // a line per security: symbol, tab, company
    EXPECT_EQ(copied.Freq('\t'), static_cast<size_t>(theApp.m_activeList.m_count));
    EXPECT_TRUE(copied.StartsWith(pv::ui::FromCp(bar->Core().GetRowSymbol(0) + "\t")));
}

// An empty active list: the pop-up offers nothing that needs a row or a
// symbol (Find, Remove, Clear Symbols, Copy greyed), and "Add Symbol" chosen
// there takes every letter typed right after it.
TEST_F(ListBarGui, AnEmptyListGreysWhatNeedsSymbolsAndAddSymbolTakesEveryLetter) {
    uitest::KeysFollowPointer();
    theApp.m_activeList.EnsureInstance();
    ASSERT_GT(theApp.m_activeList.m_instanceId, 0);
    GetListBarHost().UpdateListCaptions(true, true, true);
    uitest::Pump(10);
    ASSERT_EQ(theApp.m_activeList.m_count, 0);
    wxListCtrl* list = bar->GetList();
    ASSERT_EQ(list->GetItemCount(), 0);
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(ChooseFromPopup(listbar::kAddSymbol, &items));
    // The letters come at once, as a user types them.
    uitest::TypeText("ibm");
    uitest::PressKey(WXK_RETURN);
    auto state = [&](const std::string& path) {
        for (const auto& i : items)
            if (i.path == path) return i;
        ADD_FAILURE() << path;
        return uitest::MenuItemState{};
    };
    for (const char* path : {"Find...", "Remove", "Clear Symbols", "Copy", "Export to File"})
        EXPECT_FALSE(state(path).enabled) << path;
    EXPECT_TRUE(state("Add Symbol").enabled);
    ASSERT_TRUE(uitest::PumpUntil([&] { return theApp.m_activeList.m_count == 1; }, 15000));
    EXPECT_EQ(bar->Core().GetRowSymbol(0), "IBM");
}

TEST_F(ListBarGui, TypingASymbolIntoTheList) {
    ShowStoredList(17);
    wxListCtrl* list = bar->GetList();
    ASSERT_EQ(list->GetItemCount(), 3);
    bar->RunCommand(listbar::kAddSymbol);
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_TRUE(bar->Core().IsEntering());
    // The editor opens on the new row; it closes with a symbol, which goes
    // to the server, and the row stays.
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetEditControl() != nullptr; }, 15000));
    list->GetEditControl()->SetValue("IBM");
    list->EndEditLabel(false);
    ASSERT_TRUE(uitest::PumpUntil([&] { return theApp.m_activeList.m_count == 4; }, 15000));
    EXPECT_EQ(bar->Core().GetRowSymbol(3), "IBM");
    EXPECT_TRUE(theApp.m_activeList.m_modified);
    EXPECT_EQ(list->GetItemCount(), 4);
}

// A symbol entry still open when the list learns, while it paints, that the
// server has emptied it: the count set after the paint ends the entry first.
// Its editor left open on an empty list, a click elsewhere took its focus
// and the list control asserted on a row that was no longer there. The
// list's paints are held back (as a loaded machine paints late) until the
// entry's editor shows, so the paint that asks for the entry row comes
// after it.
TEST_F(ListBarGui, AnEntryOpenWhenAPaintFindsTheListEmptiedEndsFirst) {
    uitest::KeysFollowPointer();
    ShowStoredList(17);
    wxListCtrl* list = bar->GetList();
    ASSERT_EQ(list->GetItemCount(), 3);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->Core().RowsLoaded() >= 3; }, 15000));
    // The server forgets the list; the bar does not know yet.
    theApp.m_activeList.ReleaseInstance();
    list->Freeze();
    // (In the middle of the empty part: at its bottom edge the pointer
    // brings up GTK's overlay scroll bar, which takes the clicks once it
    // shows, and a loaded machine shows it before they come.)
    uitest::DoubleClick(list, wxPoint(list->GetClientSize().x / 2, list->GetClientSize().y / 2));
    const bool editing = uitest::PumpUntil([&] { return list->GetEditControl() != nullptr; }, 15000);
    list->Thaw();
    ASSERT_TRUE(editing);
    list->Refresh();
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 0; }, 15000));
    EXPECT_EQ(list->GetEditControl(), nullptr);
    // A click on the workspace takes the focus from the list.
    wxWindow* workspace = frame->GetMdiClient();
    uitest::Click(workspace, wxPoint(workspace->GetClientSize().x / 2, workspace->GetClientSize().y / 2));
    uitest::Pump(10);
    EXPECT_FALSE(bar->Core().IsEntering());
    EXPECT_EQ(bar->Core().RowCount(), 0);
}

TEST_F(ListBarGui, DialogTemplatesFit) {
    CThumbProp props;
    ASSERT_TRUE(props.CreateFromTemplate(frame));
    props.m_width = 200;
    props.m_timeFrame = 2;
    props.TransferDataToWindow();
    uitest::ExpectNothingClipped(&props);
    props.Show();
    uitest::Snapshot(&props, "thumbnail-properties");
    props.Hide();
    props.m_width = 0;
    props.m_timeFrame = 0;
    props.TransferDataFromWindow();
    EXPECT_EQ(props.m_width, 200);
    EXPECT_EQ(props.m_timeFrame, 2);
    bar->RunCommand(listbar::kFind);
    ASSERT_NE(bar->GetFindDlg(), nullptr);
    uitest::Pump();
    uitest::ExpectNothingClipped(bar->GetFindDlg());
    uitest::Snapshot(bar->GetFindDlg(), "find");
    // Closing hides it; Find shows the same dialog again.
    bar->GetFindDlg()->Close();
    uitest::Pump();
    EXPECT_FALSE(bar->GetFindDlg()->IsShown());
    CFindDlg* first = bar->GetFindDlg();
    bar->RunCommand(listbar::kFind);
    EXPECT_EQ(bar->GetFindDlg(), first);
    EXPECT_TRUE(first->IsShown());
    // An empty text asks for one.
    first->OnNext();
    EXPECT_EQ(answers.texts.back(), "Enter Search Text");
}

}  // namespace

// The keypad's Enter, with or without Shift, ends a symbol entry as Return
// does: the symbol typed goes into the list. The toolkit's editor ended on
// it by deleting itself inside its own key event, and the program crashed.
TEST_F(ListBarGui, TheKeypadsEnterEndsASymbolEntryAsReturnDoes) {
    uitest::KeysFollowPointer();
    ShowStoredList(17);
    wxListCtrl* list = bar->GetList();
    ASSERT_EQ(list->GetItemCount(), 3);
    int count = theApp.m_activeList.m_count;
    for (const auto& entry : {std::pair<const char*, int>{"ibm", wxMOD_NONE}, {"ajz", wxMOD_SHIFT}}) {
        const char* symbol = entry.first;
        const int modifiers = entry.second;
        SCOPED_TRACE(symbol);
        std::vector<uitest::MenuItemState> items;
        ASSERT_TRUE(ChooseFromPopup(listbar::kAddSymbol, &items));
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetEditControl() != nullptr; }, 15000));
        uitest::TypeText(symbol);
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetEditControl()->GetValue() == symbol; }));
        uitest::PressKey(WXK_NUMPAD_ENTER, modifiers);
        ++count;
        ASSERT_TRUE(uitest::PumpUntil([&] { return theApp.m_activeList.m_count == count; }, 15000));
        EXPECT_EQ(bar->Core().GetRowSymbol(count - 1), wxString(symbol).Upper().ToStdString());
        EXPECT_EQ(list->GetEditControl(), nullptr);
    }
}

// The bar made smaller than its list needs (its neighbours dragged over it,
// a small main window): the list and the thumbnails keep the room of their
// scroll bars, and the bar clips them. (Squeezed to a few pixels, the list's
// scroll bars got less than they need, and the toolkit reported it.)
TEST_F(ListBarGui, ABarMadeTooSmallClipsItsListRatherThanCrushingIt) {
    ShowStoredList(70000);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->Core().RowsLoaded() > 0; }, 15000));
    wxWindow* host = bar->GetParent();
    const int width = host->GetSize().x, height = host->GetSize().y;
    for (const wxSize small : {wxSize(30, 30), wxSize(width, 20), wxSize(1, 1), wxSize(1, height)}) {
        host->SetSize(small);
        uitest::Pump(10);
        for (wxWindow* scrolled : {static_cast<wxWindow*>(bar->GetList()), bar->GetThumbnails()}) {
            EXPECT_GE(scrolled->GetSize().x, pv::ui::kLeastScrolledSide) << small.x << "x" << small.y;
            EXPECT_GE(scrolled->GetSize().y, pv::ui::kLeastScrolledSide) << small.x << "x" << small.y;
        }
    }
}

// Every bar of the main window shown, then made smaller than what it holds
// (its neighbours dragged over it, a small main window), one at a time:
// none gives a scroll bar less than it needs, which the toolkit would
// report. (The alerts board's list and the quote monitors' scroll bar were
// squeezed by their box sizers, the list bar's list by its own layout.)
TEST_F(ListBarGui, EveryBarMadeTooSmallClipsWhatItHolds) {
    ShowStoredList(70000);
    pv::ui::DockHost& docks = frame->Docks();
    for (int id : docks.BarIds()) docks.ShowBar(id, true);
    docks.Update();
    uitest::Pump(20);
    for (int id : docks.BarIds()) {
        wxWindow* host = docks.GetBarWindow(id);
        ASSERT_NE(host, nullptr) << id;
        const wxSize was = host->GetSize();
        for (const wxSize small : {wxSize(30, 30), wxSize(was.x, 20), wxSize(20, was.y), wxSize(1, 1)}) {
            SCOPED_TRACE(docks.GetBarTitle(id).ToStdString() + " at " + std::to_string(small.x) + "x" +
                         std::to_string(small.y));
            host->SetSize(small);
            uitest::Pump(5);
        }
        host->SetSize(was);
        uitest::Pump(5);
    }
}
