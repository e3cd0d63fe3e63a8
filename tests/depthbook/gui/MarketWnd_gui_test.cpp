// The level II window of libdepthbook.so in its host (tools/depthhost's
// frame and test hub), driven through the display: rows sorted on both
// halves and moving with the hub's records, a click that watches a maker on
// both halves, typed characters passed to the notify window, the context
// menu from the pointer and from the keyboard (in a host that lets no
// toolkit check pass), the property sheet changing
// colours and columns, and the watch-list dialog editing the list.
#include "support/DialogChecks.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "libs/depthbook/DepthDialogsWnd.h"
#include "platform/ui/WxEventLoop.h"
#include "tests/support/FeedSimProcess.h"
#include "tools/depthhost/DepthHostFrame.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

namespace {

bool SamePicture(const wxBitmap& a, const wxBitmap& b) {
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    return x.GetSize() == y.GetSize() &&
           std::equal(x.GetData(), x.GetData() + x.GetWidth() * x.GetHeight() * 3, y.GetData());
}

wxPoint Centre(const pv::gfx::Rect& r) { return wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
wxPoint Centre(wxWindow* w) { return wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2); }

// Runs `inside` on the modal dialog titled `title` once it shows (polled
// from a timer, since the command that opens it runs later).
class WhenShown : public wxTimer {
public:
    WhenShown(const wxString& title, std::function<void(wxDialog*)> inside)
        : m_title(title), m_inside(std::move(inside)) {
        Start(50);
    }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->GetTitle() == m_title && d->IsShown()) {
                Stop();
                uitest::Pump();
                m_inside(d);
                ran = true;
                return;
            }
        if (++m_ticks > 200) {
            Stop();
            ADD_FAILURE() << "no dialog " << m_title;
        }
    }
    bool ran = false;

private:
    wxString m_title;
    std::function<void(wxDialog*)> m_inside;
    int m_ticks = 0;
};

struct MarketWndGui : ::testing::Test {
    // The library is hosted by other programs: every toolkit check counts.
    uitest::EveryToolkitCheck checks;
    uitest::ScratchProfile profile;
    std::unique_ptr<pv::ui::WxEventLoop> loop;
    CDepthHostFrame* frame = nullptr;
    CMarketWnd* wnd = nullptr;

    void Open(DepthHostOptions options) {
        loop = std::make_unique<pv::ui::WxEventLoop>();
        frame = new CDepthHostFrame(options);
        frame->SetPosition(wxPoint(20, 20));
        frame->Show();
        wnd = frame->Window();
        ASSERT_TRUE(uitest::PumpUntil([&] { return wnd->IsShownOnScreen() && wnd->Paints() > 0; }, 5000));
        uitest::KeysFollowPointer();
        uitest::MovePointer(wnd, Centre(wnd));
        uitest::Pump();
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        uitest::Pump();
        loop.reset();
    }
    CMarketBook& Book() { return wnd->Book(); }
    // Opens the context menu with a right click and chooses the n-th item.
    void Choose(int n) {
        ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(wnd, wxPoint(40, 40), wxMOUSE_BTN_RIGHT); },
                                        [n](wxMenu&) {
                                            uitest::PressKeys(WXK_DOWN, n);
                                            uitest::PressKey(WXK_RETURN);
                                            return false;
                                        }));
    }
};

// In order, up to the seconds and milliseconds of the times: a record that
// changes only those is stored without moving its row.
bool Sorted(const CMarketBook& book) {
    auto minutes = [](const CBidAsk* row) {
        CBidAsk r = *row;
        r.time[5] = r.time[6] = 0;
        return r;
    };
    for (std::size_t i = 1; i < book.m_sortedBids.size(); ++i)
        if (CMarketBook::CompareBids(minutes(book.m_sortedBids[i - 1]), minutes(book.m_sortedBids[i])) > 0) return false;
    for (std::size_t i = 1; i < book.m_sortedAsks.size(); ++i)
        if (CMarketBook::CompareAsks(minutes(book.m_sortedAsks[i - 1]), minutes(book.m_sortedAsks[i])) > 0) return false;
    return true;
}

} // namespace

TEST_F(MarketWndGui, MakersAreSortedOnBothHalvesAndMoveWithTheHub) {
    DepthHostOptions options;
    options.makers = 24;
    Open(options);
    ASSERT_EQ(wnd->GetType(), 1);
    EXPECT_EQ(Book().m_nBidCount, 24);
    EXPECT_TRUE(Sorted(Book()));
    EXPECT_GE(Book().m_sortedBids.front()->price, Book().m_sortedBids[5]->price);
    EXPECT_LE(Book().m_sortedAsks.front()->price, Book().m_sortedAsks[5]->price);
    const wxBitmap before = wnd->Picture();
    const int paints = wnd->Paints();
    frame->Step(12);
    ASSERT_TRUE(uitest::PumpUntil([&] { return wnd->Paints() > paints; }));
    EXPECT_TRUE(Sorted(Book()));
    EXPECT_TRUE(Book().m_pLastBid || Book().m_pLastAsk);
    EXPECT_FALSE(SamePicture(before, wnd->Picture()));
    // a flood: the rows follow every record, the screen once a frame
    const int beforeFlood = wnd->Paints();
    frame->Step(400);
    uitest::Pump();
    EXPECT_TRUE(Sorted(Book()));
    EXPECT_LT(wnd->Paints() - beforeFlood, 100);
    uitest::Snapshot(wnd, "depthbook-window");
}

// A paint shows the back buffer's pixels as they are: the host drawn again
// ten times (as when a window moved off it) paints no rows again and makes no
// picture of the buffer; the screen shows the window's picture.
TEST_F(MarketWndGui, ARepaintShowsTheBufferWithoutMakingAPicture) {
    DepthHostOptions options;
    options.makers = 24;
    Open(options);
    uitest::Pump(5);
    const int paints = wnd->Paints(), pictures = wnd->PicturesMade();
    for (int k = 0; k < 10; ++k) {
        const int shows = wnd->Shows();
        frame->Refresh();
        ASSERT_TRUE(uitest::PumpUntil([&] { return wnd->Shows() > shows; }));
    }
    EXPECT_EQ(wnd->Paints(), paints);
    EXPECT_EQ(wnd->PicturesMade(), pictures);
    // The toolkit draws its overlay scroll bar's line along the right edge.
    const wxSize size = wnd->GetClientSize();
    EXPECT_EQ(
        uitest::PixelsUnlikePicture(wnd, wnd->Picture().ConvertToImage(), wxRect(0, 0, size.x - 12, size.y)),
        0);
}

TEST_F(MarketWndGui, AClickWatchesAMakerOnBothHalvesAndASecondUnwatchesIt) {
    DepthHostOptions options;
    options.makers = 12;
    Open(options);
    pv::gfx::Rect r;
    Book().GetBidRect(2, r);
    CBidAsk* bid = Book().m_sortedBids[2];
    const std::string id = MakerIdText(bid->id);
    CBidAsk* ask = Book().m_askMap.at(id).get();
    uitest::Click(wnd, Centre(r));
    ASSERT_TRUE(uitest::PumpUntil([&] { return bid->watched == 1; }));
    EXPECT_EQ(ask->watched, 1);
    EXPECT_EQ(wnd->IsInMarketList(id.c_str()), 1);
    // the ask half: the same maker, off again on both halves
    Book().GetAskRect(ask, r);
    uitest::Click(wnd, Centre(r));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ask->watched == 0; }));
    EXPECT_EQ(bid->watched, 0);
    EXPECT_EQ(wnd->IsInMarketList(id.c_str()), 0);
    // typed characters go on to the notify window
    uitest::TypeText("ab");
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->Chars().size() >= 2; }));
    EXPECT_EQ(frame->Chars()[0], 'a');
    EXPECT_EQ(frame->Chars()[1], 'b');
}

TEST_F(MarketWndGui, TheContextMenuFromThePointerAndFromTheKeyboard) {
    Open(DepthHostOptions{});
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(wnd, wxPoint(40, 40), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        items = uitest::MenuItems(menu, wnd);
                                        return true;
                                    }));
    std::vector<int> ids;
    for (const auto& item : items) {
        ids.push_back(CMarketWnd::MenuCommand(item.id));
        EXPECT_TRUE(item.enabled) << item.path;
    }
    EXPECT_EQ(ids, (std::vector<int>{CMarketWnd::ID_MM_FONT, CMarketWnd::ID_MM_HEADERFONT,
                                     CMarketWnd::ID_MM_EDITWATCHLIST, CMarketWnd::ID_MM_CLEARWATCHLIST,
                                     CMarketWnd::ID_MM_PROPERTIES}));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].path, "Font...");
    EXPECT_EQ(items[4].path, "Properties...");
    // the menu key opens it too (the focus from a click in the header band,
    // where a click watches nothing)
    uitest::Click(wnd, wxPoint(40, 3));
    int count = 0;
    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::PressKey(WXK_F10, wxMOD_SHIFT); },
                                    [&](wxMenu& menu) {
                                        count = static_cast<int>(menu.GetMenuItemCount());
                                        return true;
                                    }));
    EXPECT_EQ(count, 5);
    // every command once: the dialogs are cancelled and change nothing
    std::list<std::string> watch{"MLCO"};
    wnd->SetMarketList(watch);
    const auto colors = std::vector<pv::gfx::COLORREF>(Book().Colors(), Book().Colors() + CMarketBook::kColorCount);
    {
        uitest::DialogCanceller cancel;
        for (int id : {CMarketWnd::ID_MM_EDITWATCHLIST, CMarketWnd::ID_MM_PROPERTIES}) wnd->OnMenuCommand(id);
        EXPECT_EQ(cancel.titles.size(), 2u);
    }
    EXPECT_EQ(Book().m_watchList.size(), 1u);
    EXPECT_EQ(std::vector<pv::gfx::COLORREF>(Book().Colors(), Book().Colors() + CMarketBook::kColorCount), colors);
    // "Clear Market Watch List" from the menu
    Choose(4);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Book().m_watchList.empty(); }));
    // "Font..." and "Header Font" take the font the dialog returns (the
    // desktop's own font chooser stands aside for the test)
    static int asked = 0;
    CMarketWnd::s_fontDialog = [](wxWindow*, pv::gfx::LogFont& lf) {
        ++asked;
        lf.height = -24;
        return true;
    };
    const int rowHeight = Book().m_nRowHeight, headerHeight = Book().m_nHeaderHeight;
    Choose(1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Book().m_nRowHeight > rowHeight; }));
    EXPECT_EQ(Book().GetFont().height, -24);
    EXPECT_EQ(Book().m_nHeaderHeight, headerHeight);
    Choose(2);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Book().m_nHeaderHeight != headerHeight; }));
    EXPECT_EQ(Book().GetHeaderFont().height, -24);
    EXPECT_EQ(Book().GetHeaderFont().weight, pv::gfx::FW_BOLD);
    EXPECT_EQ(asked, 2);
}

TEST_F(MarketWndGui, ThePropertySheetChangesColoursAndColumns) {
    DepthHostOptions options;
    options.makers = 0;  // exchange rows
    Open(options);
    ASSERT_EQ(wnd->GetType(), 2);
    // a click selects an exchange row, a second clears the selection
    pv::gfx::Rect r;
    Book().GetExchangeRect(1, r);
    uitest::Click(wnd, Centre(r));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Book().m_nSelExch == 1; }));
    uitest::Click(wnd, Centre(r));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Book().m_nSelExch == -1; }));
    const pv::gfx::COLORREF window = wnd->GetWndBkColor();
    WhenShown shown("Market Maker Properties", [&](wxDialog* d) {
        auto* sheet = dynamic_cast<CMarketPropertySheet*>(d);
        ASSERT_NE(sheet, nullptr);
        CColorPage* colors = sheet->ColorPage();
        uitest::ExpectNothingClipped(colors);
        auto* items = dynamic_cast<wxListBox*>(colors->FindWindow(8003));
        ASSERT_EQ(items->GetCount(), 10u);
        // "Window": the last item, chosen from the keyboard in the list
        uitest::Click(items, wxPoint(20, 8));
        ASSERT_TRUE(uitest::PumpUntil([&] { return items->GetSelection() == 0; }));
        uitest::Snapshot(d, "depthbook-colors");
        uitest::PressKey(WXK_END);
        ASSERT_TRUE(uitest::PumpUntil([&] { return colors->m_model.Item() == CColorPageModel::kWindowItem; }));
        EXPECT_FALSE(colors->FindWindow(8005)->IsEnabled());
        // the background list: open it and take the next colour
        wxWindow* back = colors->FindWindow(8006);
        uitest::Click(back, Centre(back));
        uitest::Pump();
        uitest::PressKey(WXK_DOWN);
        uitest::PressKey(WXK_RETURN);
        uitest::PumpUntil([&] { return colors->m_model.m_colors[CMarketBook::kWndBk] != window; });
        // the columns: "Clear All", then OK
        sheet->GetBookCtrl()->SetSelection(1);
        uitest::Pump();
        CExchPage* page = sheet->ExchPage();
        uitest::ExpectNothingClipped(page);
        uitest::Snapshot(d, "depthbook-exchange-format");
        wxWindow* clear = page->FindWindow(8015);
        uitest::Click(clear, Centre(clear));
        ASSERT_TRUE(uitest::PumpUntil([&] { return page->m_model.m_chosen.empty(); }));
        EXPECT_EQ(dynamic_cast<wxListBox*>(page->FindWindow(8009))->GetCount(), 13u);
        wxWindow* ok = d->FindWindow(wxID_OK);
        uitest::Click(ok, Centre(ok));
    });
    Choose(5);
    ASSERT_TRUE(uitest::PumpUntil([&] { return shown.ran && wnd->GetExchCols() == 0; }, 15000));
    EXPECT_EQ(wnd->GetWndBkColor(), kColorListColors[7]);  // the colour after navy
    uitest::Pump();
    // the rows are gone from the header band: no headings, the new window colour
    const wxImage picture = wnd->Picture().ConvertToImage();
    const int x = picture.GetWidth() - 5, y = picture.GetHeight() - 5;
    EXPECT_EQ(pv::gfx::RGB(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)), kColorListColors[7]);
}

TEST_F(MarketWndGui, TheWatchListDialogEditsTheList) {
    DepthHostOptions options;
    options.makers = 12;
    Open(options);
    WhenShown shown("Edit Market Watch List", [&](wxDialog* d) {
        uitest::ExpectNothingClipped(d);
        auto* edit = dynamic_cast<wxTextCtrl*>(d->FindWindow(8022));
        auto* list = dynamic_cast<wxListBox*>(d->FindWindow(8021));
        wxWindow* add = d->FindWindow(8011);
        uitest::Click(edit, Centre(edit));
        uitest::TypeText("nite");
        ASSERT_TRUE(uitest::PumpUntil([&] { return edit->GetValue() == "NITE"; }));
        uitest::Click(add, Centre(add));
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetCount() == 1; }));
        // the same id again: still one item
        uitest::Click(add, Centre(add));
        uitest::Pump();
        EXPECT_EQ(list->GetCount(), 1u);
        uitest::Click(edit, Centre(edit));
        uitest::PressKey('A', wxMOD_CONTROL);
        uitest::TypeText("mlco");
        uitest::Click(add, Centre(add));
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetCount() == 2; }));
        EXPECT_EQ(list->GetString(0), "MLCO");
        uitest::Click(edit, Centre(edit));
        uitest::PressKey('A', wxMOD_CONTROL);
        uitest::TypeText("gsco");
        uitest::Click(add, Centre(add));
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetCount() == 3; }));
        uitest::Snapshot(d, "depthbook-watch-list");
        // "&Remove" takes the selected (the one just added) and selects the next
        wxWindow* remove = d->FindWindow(8024);
        EXPECT_EQ(list->GetStringSelection(), "GSCO");
        uitest::Click(remove, Centre(remove));
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetCount() == 2; }));
        EXPECT_EQ(list->GetStringSelection(), "MLCO");
        wxWindow* ok = d->FindWindow(wxID_OK);
        uitest::Click(ok, Centre(ok));
    });
    Choose(3);
    ASSERT_TRUE(uitest::PumpUntil([&] { return shown.ran && Book().m_watchList.size() == 2; }, 15000));
    std::list<std::string> watch;
    wnd->GetMarketList(watch);
    EXPECT_EQ(watch, (std::list<std::string>{"MLCO", "NITE"}));
    EXPECT_EQ(Book().m_bidMap.at("NITE")->watched, 1);
    EXPECT_EQ(Book().m_askMap.at("MLCO")->watched, 1);
}

TEST_F(MarketWndGui, LiveRowsFromTheFeedsLevel2Port) {
    // The feed stays quiet until the window is up and again once the rows
    // have moved: a window that repaints for every record keeps the
    // toolkit's loop from running dry, and the pointer's settling pumps that
    // loop until it does (under load, for many seconds).
    pv::test::FeedSimProcess sim({"--rate", "0"});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    DepthHostOptions options;
    options.symbol = "IBM";
    options.feedPort = sim.Port("level2");
    options.fractions = false;
    Open(options);
    ASSERT_EQ(wnd->GetType(), 1);
    const int loaded = frame->FeedRecords();
    EXPECT_GE(loaded, 20);
    EXPECT_EQ(Book().m_nMakerCount, static_cast<int>(frame->Hub().m_makers["IBM"].size()));
    const wxBitmap before = wnd->Picture();
    ASSERT_EQ(sim.Control("rate 20"), "OK");
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->FeedRecords() > loaded + 20; }, 10000));
    ASSERT_EQ(sim.Control("rate 0"), "OK");
    uitest::Pump();
    EXPECT_TRUE(Sorted(Book()));
    EXPECT_FALSE(SamePicture(before, wnd->Picture()));
    uitest::Snapshot(wnd, "depthbook-feed-window");
}
