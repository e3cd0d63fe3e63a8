// The quote monitor window under the test display, driven through real
// input: a click and typed symbol becomes a cell, a double click edits, the
// context menu opens with its items and states (mouse and menu key), Sort By
// Pct Gainers re-sorts, the cells take their colours from live quotes and a
// trade blinks, scrolling moves the picture's pixels, the property sheet
// changes the preset and the colours (the pixels follow), Print writes a
// PDF. The quotes come from a hub of the test's own, the window is in a
// frame of the test's own, and every toolkit check counts (as in any
// program that hosts the library). Pictures go to PV_UI_IMAGES.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "libs/pricewall/PricewallDlgWnd.h"
#include "libs/pricewall/PricewallWnd.h"
#include "platform/ui/WxEventLoop.h"
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/eventfilter.h>
#include <wx/clrpicker.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <utility>

namespace {

using pricewall_test::FakeHub;
using pricewall_test::MakeQuote;

void SaveMonitorPicture(const wxBitmap& picture, const char* name) {
    const char* folder = std::getenv("PV_UI_IMAGES");
    if (!folder) return;
    EXPECT_TRUE(picture.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG));
}

template <class T>
void OkOnModal(std::function<void(T&)> change) {
    wxTheApp->CallAfter([change] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* sheet = dynamic_cast<T*>(top); sheet && sheet->IsModal()) {
                change(*sheet);
                sheet->EndModal(wxID_OK);
            }
    });
}

struct MonitorWndGui : ::testing::Test {
    uitest::EveryToolkitCheck checks;
    uitest::ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    std::unique_ptr<FakeHub> hub;
    wxFrame* frame = nullptr;
    CPricewallWnd* mon = nullptr;
    pricewall_test::FakeNotify host;

    void SetUp() override {
        loop.MakeCurrent();
        uitest::KeysFollowPointer();
        hub = std::make_unique<FakeHub>();
        frame = new wxFrame(nullptr, wxID_ANY, "Monitor", wxPoint(20, 20), wxSize(560, 300));
        mon = new CPricewallWnd;
        ASSERT_TRUE(mon->Create(frame, 3100, "Monitor 1"));
        mon->SetNotify(&host);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(mon, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        ASSERT_TRUE(uitest::PumpUntil([&] { return mon->IsShownOnScreen() && mon->m_nVisRows > 1; }));
        mon->SetQuoteFactory(hub->GetSafeHwnd());
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        uitest::Pump();
        hub.reset();
    }
    wxPoint CellPoint(int flat) {
        wxRect r;
        EXPECT_TRUE(mon->GetVisibleCellRect(flat, r)) << flat;
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    }
    // Types a symbol into the empty cell at `flat`.
    void TypeInto(int flat, const std::string& text) {
        const int before = mon->m_cellMatrix.TotalCount();
        uitest::Click(mon, CellPoint(flat));
        ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_nActiveCell == flat && mon->m_bEntryArmed; })) << text;
        uitest::TypeText(text);
        ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetEditor() != nullptr; })) << text;
        uitest::PressKey(WXK_RETURN);
        ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_cellMatrix.TotalCount() == before + 1; })) << text;
    }
    void Quote(const std::string& s, float last, float change, unsigned trade = 0) {
        hub->Quote(s) = MakeQuote(s, last, change, change == 0 ? 0.f : 250000.f, last - change);
        pv::PostMessage(mon->GetSafeHwnd(), WM_QUOTE_CHANGE, trade, reinterpret_cast<pv::LPARAM>(&hub->Quote(s)));
    }
    COLORREF Pixel(const wxBitmap& b, wxPoint p) {
        const wxImage image = b.ConvertToImage();
        return RGB(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
    }
};

TEST_F(MonitorWndGui, TypedSymbolsBecomeLiveCellsThatColourBlinkAndSort) {
    for (const char* s : {"ibm", "msft", "intc", "ge"}) {
        const int flat = mon->m_cellMatrix.TotalCount();
        ASSERT_NO_FATAL_FAILURE(TypeInto(flat, s));
    }
    EXPECT_EQ(mon->GetCell(0)->m_strSymbol, "IBM");
    EXPECT_EQ(mon->GetCell(3)->m_strSymbol, "GE");
    EXPECT_EQ(hub->subscribes["MSFT"], 1);
    // Live quotes: up, down, unchanged without volume; a trade on GE blinks.
    Quote("IBM", 101.5f, 1.5f);
    Quote("MSFT", 27.25f, -0.75f);
    Quote("INTC", 20.0f, 0.0f);
    // The trade shows inverted (the blink display hides the text half the time).
    mon->SetOnTrade(1);
    Quote("GE", 35.0f, 2.0f, 500);
    // Every first quote moved its price: once those trade displays are over,
    // one more trade on GE alone.
    ASSERT_TRUE(uitest::PumpUntil([&] {
        for (int i = 0; i < 4; ++i)
            if (!(mon->GetCell(i)->m_fLast > 0) || mon->GetCell(i)->m_nBlink > 0) return false;
        return true;
    }, 5000));
    Quote("GE", 35.5f, 2.5f, 300);
    // The trade shows from the next blink pass on.
    ASSERT_TRUE(uitest::PumpUntil([&] {
        const CQuoteCell* ge = mon->GetCell(3);
        return ge && ge->m_pQuote && ge->m_nBlink > 0 && ge->m_nBlink < 7;
    }));
    const wxBitmap live = mon->Picture();
    wxRect geBox;
    ASSERT_TRUE(mon->GetVisibleCellRect(3, geBox));
    EXPECT_EQ(Pixel(live, wxPoint(geBox.x + 6, geBox.y + geBox.height / 2)), mon->m_crUpText);  // inverted
    SaveMonitorPicture(live, "monitor-window-live");
    // The blink timer counts the trade down to nothing.
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_cellMatrix.List(0)->m_entered.back()->m_nBlink == 0; }, 5000));

    // Sort By > Pct Gainers through the real menu and its keys.
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(mon, CellPoint(0), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        items = uitest::MenuItems(menu, mon);
                                        return true;
                                    }));
    auto find = [&](const std::string& path) -> const uitest::MenuItemState* {
        for (const auto& i : items)
            if (i.path == path) return &i;
        return nullptr;
    };
    ASSERT_NE(find("Kestro Chart"), nullptr);
    ASSERT_NE(find("Sort By > Pct Gainers"), nullptr);
    EXPECT_FALSE(find("Clear > Column Symbols")->enabled);  // auto fill / sort
    EXPECT_FALSE(find("Column Properties")->enabled);
    EXPECT_TRUE(find("Sort By > Entered Order")->checked);
    EXPECT_TRUE(find("Edit > Show/Hide > Alert Flags")->checked);
    EXPECT_NE(find("Edit > Disable Symbol Entry"), nullptr);
    EXPECT_NE(find("Detach"), nullptr);
    EXPECT_NE(find("P&roperties") ? find("P&roperties") : find("Properties"), nullptr);
    // The menu key opens it 5 pixels into the window.
    uitest::MovePointer(mon, wxPoint(200, 60));
    mon->SetFocus();
    uitest::Pump();
    wxRect keyboardBox;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::PressKey(WXK_MENU); },
                                    [&](wxMenu&) {
                                        keyboardBox = uitest::TopPopupBox();
                                        return true;
                                    }));
    const wxPoint corner = mon->ClientToScreen(wxPoint(5, 5));
    EXPECT_NEAR(keyboardBox.x, corner.x, 2);
    EXPECT_NEAR(keyboardBox.y, corner.y, 2);
    // Choose Pct Gainers: Sort By is the eighth item (separators are skipped).
    const int pctGainers = find("Sort By > Pct Gainers")->id;
    EXPECT_EQ(mon->MenuCommand(pctGainers), ID_SORTBY_FIRST + kSortPctGainers);
    uitest::EventWatch watch;
    ASSERT_TRUE(uitest::ChooseInPopup([&] { uitest::Click(mon, CellPoint(0), wxMOUSE_BTN_RIGHT); }, 8, 3));
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch.Reached(pctGainers); }));
    ASSERT_EQ(mon->m_cellMatrix.SortMode(0), kSortPctGainers);
    EXPECT_EQ(mon->GetCell(0)->m_strSymbol, "GE");   // +6.06%
    EXPECT_EQ(mon->GetCell(1)->m_strSymbol, "IBM");  // +1.50%
    EXPECT_EQ(mon->GetCell(3)->m_strSymbol, "MSFT");
    SaveMonitorPicture(mon->Picture(), "monitor-window-sorted");
}

// Items of each kind, chosen with the keys in the menu a right click opens,
// reach their handlers: the host's chart and notification, the window's
// font dialog and the core's Edit > Copy.
TEST_F(MonitorWndGui, TheMenusItemsReachTheirHandlers) {
    ASSERT_NO_FATAL_FAILURE(TypeInto(0, "ibm"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(1, "msft"));
    int fonts = 0;
    mon->m_chooseFont = [&fonts](pv::gfx::LogFont&) {
        ++fonts;
        return false;
    };
    struct Case {
        const char* item;
        int downs, subDowns;
        std::function<bool()> done;
    } cases[] = {
        {"Kestro Chart", 1, -1, [&] { return host.charts == std::vector<std::string>{"IBM"}; }},
        {"Font...", 7, -1, [&] { return fonts == 1; }},
        {"Edit > Copy", 9, 0,
         [] { return uitest::ClipboardData("UTF8_STRING").find("MSFT") != std::string::npos; }},
        {"New > Quote Monitor", 10, 0,
         [&] {
             const std::vector<unsigned> codes = host.Codes();
             return std::count(codes.begin(), codes.end(), PWN_NEWMONITOR) == 1;
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(uitest::ChooseInPopup([&] { uitest::Click(mon, CellPoint(0), wxMOUSE_BTN_RIGHT); },
                                          c.downs, c.subDowns))
            << c.item;
        EXPECT_TRUE(uitest::PumpUntil(c.done)) << c.item;
    }
}

TEST_F(MonitorWndGui, DoubleClickEditsAndEscapeKeepsTheCell) {
    ASSERT_NO_FATAL_FAILURE(TypeInto(0, "aapl"));
    uitest::DoubleClick(mon, CellPoint(0));
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetEditor() != nullptr; }));
    EXPECT_EQ(mon->GetEditor()->GetValue(), "AAPL");
    uitest::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetEditor() == nullptr; }));
    EXPECT_EQ(mon->GetCell(0)->m_strSymbol, "AAPL");
    Quote("AAPL", 100.f, 1.f);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetCell(0)->m_pQuote && mon->GetCell(0)->m_pQuote->last > 99; }));
    // A blank on the cell opens the editor after its text; a stop and a
    // limit typed there set the cell's alarm and keep its symbol.
    uitest::PressKey(WXK_SPACE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetEditor() != nullptr; }));
    EXPECT_EQ(mon->GetEditor()->GetValue(), "AAPL ");
    uitest::TypeText("90 120");
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetEditor() == nullptr; }));
    ASSERT_NE(mon->GetCell(0)->m_pAlarm, nullptr);
    float v = 0;
    EXPECT_TRUE(mon->GetCell(0)->m_pAlarm->GetUserLimit(v));
    EXPECT_FLOAT_EQ(v, 120.f);
}

// The monitor's own keys end at the monitor, done or not: Delete removes
// the active cell's symbol, Escape and Delete over an empty cell do nothing,
// and none of them comes back as a character that opens the cell editor or
// goes on to the host. (Down after a key that shows nothing: once it has
// moved the active cell, the key before it has been handled.)
TEST_F(MonitorWndGui, DeleteAndEscapeOpenNoEditor) {
    ASSERT_NO_FATAL_FAILURE(TypeInto(0, "aapl"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(1, "msft"));
    host.chars.clear();
    struct Case {
        int cell;
        int key;
        int symbolsAfter;
    } cases[] = {{0, WXK_DELETE, 1}, {0, WXK_ESCAPE, 1}, {3, WXK_DELETE, 1}};
    uitest::Click(mon, CellPoint(0));
    for (const Case& c : cases) {
        // to the case's cell with the arrows (a second click there could
        // make a double click)
        while (mon->m_nActiveCell != c.cell) {
            const int from = mon->m_nActiveCell;
            uitest::PressKey(from < c.cell ? WXK_DOWN : WXK_UP);
            ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_nActiveCell != from; })) << c.key;
        }
        uitest::PressKey(c.key);
        uitest::PressKey(WXK_DOWN);
        ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_nActiveCell == c.cell + 1; })) << c.key;
        EXPECT_EQ(mon->m_cellMatrix.TotalCount(), c.symbolsAfter) << c.key;
        EXPECT_EQ(mon->GetEditor(), nullptr) << c.key;
        EXPECT_TRUE(host.chars.empty()) << c.key;
    }
}

TEST_F(MonitorWndGui, ScrollingMovesPixelsAndTheSheetChangesPresetAndColours) {
    for (int i = 0; i < 120; ++i) mon->AddSymbol("S" + std::to_string(i), -1);
    mon->RecalcLayout(0, 0);
    mon->Refresh();
    uitest::Pump();
    ASSERT_GT(mon->Layout().m_nHScrollMax, 1);
    // The window's own scroll bar, a line to the right: the pixels move.
    const int moves = mon->ColumnMoves();
    wxScrollWinEvent line(wxEVT_SCROLLWIN_LINEDOWN, 0, wxHORIZONTAL);
    mon->GetEventHandler()->ProcessEvent(line);
    EXPECT_EQ(mon->m_nFirstCol, 1);
    EXPECT_EQ(mon->ColumnMoves(), moves + 1);
    // The moved picture equals a full paint.
    const wxImage moved = mon->Picture().ConvertToImage();
    mon->Refresh();
    mon->RecalcLayout(0, 0);
    wxSizeEvent resize(mon->GetSize());
    mon->GetEventHandler()->ProcessEvent(resize);
    uitest::Pump();
    const wxImage full = mon->Picture().ConvertToImage();
    ASSERT_EQ(moved.GetSize(), full.GetSize());
    EXPECT_EQ(std::memcmp(moved.GetData(), full.GetData(), static_cast<size_t>(full.GetWidth() * full.GetHeight() * 3)), 0);

    // The sheet: preset "Sym, Last" (combo 1) and a blue background for
    // quoted cells without volume (these, whose hub has no trades yet).
    wxRect cell;
    ASSERT_TRUE(mon->GetVisibleCellRect(mon->m_nFirstCol * mon->m_nRows, cell));
    const wxPoint inside(cell.x + 6, cell.y + cell.height / 2);  // the alert-flag area
    OkOnModal<CQPropertySheet>([](CQPropertySheet& sheet) {
        EXPECT_EQ(sheet.PageCount(), 5);  // this monitor keeps its Alarms page
        // A picture of each page as it shows.
        if (std::getenv("PV_UI_IMAGES"))
            for (int page = 0; page < sheet.PageCount(); ++page) {
                sheet.GetBookCtrl()->SetSelection(static_cast<size_t>(page));
                sheet.Update();
                uitest::Pump(10);
                const std::string name = "monitor-properties-" + std::to_string(page + 1);
                uitest::SaveScreenBox(sheet.GetScreenRect(), name.c_str());
            }
        sheet.GetBookCtrl()->SetSelection(1);
        sheet.m_preset->SetSelection(1);
        wxCommandEvent choose(wxEVT_CHOICE, sheet.m_preset->GetId());
        choose.SetEventObject(sheet.m_preset);
        sheet.m_preset->ProcessWindowEvent(choose);
        EXPECT_FALSE(sheet.m_selected->IsEnabled());
        sheet.m_wells[8]->SetColour(wxColour(0, 0, 200));
    });
    mon->OnCommand(ID_PROPERTIES);
    EXPECT_EQ(mon->m_nQuoteFormat, 1);
    EXPECT_EQ(mon->m_crNoVolBack, RGB(0, 0, 200));
    EXPECT_TRUE(mon->m_bModified);
    EXPECT_EQ(host.Codes().back(), static_cast<unsigned>(PWN_PROPERTIES));
    uitest::Pump();
    const wxBitmap after = mon->Picture();
    EXPECT_EQ(Pixel(after, inside), RGB(0, 0, 200));
    SaveMonitorPicture(after, "monitor-window-sheet-colours");
}

// A monitor given another quote format, a larger font and no alert flags,
// saved, is read back by a new monitor (as a start reads it, and through
// Load > File...) and shows the same cells: the widths and the height come
// from what the file holds, not from the new monitor's defaults (which cut
// "-0.76%" to "-0." and ran the symbol into the price).
TEST_F(MonitorWndGui, AMonitorReadFromItsFileShowsWhatItShowedWhenSaved) {
    const auto quote = [&](CPricewallWnd* m) {
        m->SetOnTrade(3);
        for (const auto& [s, last, change] :
             {std::tuple{"GOOG", 113.28f, -0.87f}, std::tuple{"IBM", 101.5f, 1.5f}}) {
            hub->Quote(s) = MakeQuote(s, last, change, 250000.f, last - change);
            pv::PostMessage(m->GetSafeHwnd(), WM_QUOTE_CHANGE, 0,
                            reinterpret_cast<pv::LPARAM>(&hub->Quote(s)));
        }
        ASSERT_TRUE(uitest::PumpUntil([&] {
            return m->GetCell(1) && m->GetCell(1)->m_fLast > 0 && m->GetCell(0)->m_fLast > 0 &&
                   !m->UpdatePending();
        }));
        m->Refresh();
        uitest::Pump(3);
    };
    for (const char* s : {"GOOG", "IBM"})
        mon->AddSymbol(s, -1);
    mon->m_nQuoteFormat = 2; // "Sym, Last, Chg, %Chg"
    mon->m_font.height = -22;
    mon->m_bAlertFlags = false;
    mon->RecalcFormat();
    mon->RecalcLayout(0, 0);
    ASSERT_NO_FATAL_FAILURE(quote(mon));
    const MonitorLayout made = mon->Layout();
    const wxImage shown = mon->Picture().ConvertToImage();
    const std::string file = profile.Folder() + "/wide.qmn";
    ASSERT_TRUE(mon->SaveMonitor(file));

    for (const bool byCommand : {false, true}) {
        SCOPED_TRACE(byCommand ? "Load > File..." : "read at start");
        mon->Destroy();
        mon = new CPricewallWnd;
        ASSERT_TRUE(mon->Create(frame, 3100, "Monitor 1"));
        frame->GetSizer()->Add(mon, 1, wxEXPAND);
        frame->Layout();
        ASSERT_TRUE(uitest::PumpUntil([&] { return mon->IsShownOnScreen() && mon->m_nVisRows > 1; }));
        mon->SetQuoteFactory(hub->GetSafeHwnd());
        if (byCommand) {
            mon->m_chooseFile = [&](const FileDialogRequest&, std::string& path) {
                path = file;
                return true;
            };
            mon->OnCommand(ID_MONITOR_LOAD);
        } else {
            ASSERT_TRUE(mon->LoadMonitor(file));
        }
        ASSERT_NO_FATAL_FAILURE(quote(mon));
        EXPECT_EQ(mon->Layout().m_nCellWidth, made.m_nCellWidth);
        EXPECT_EQ(mon->Layout().m_nCellHeight, made.m_nCellHeight);
        const wxImage again = mon->Picture().ConvertToImage();
        ASSERT_EQ(again.GetSize(), shown.GetSize());
        EXPECT_EQ(std::memcmp(again.GetData(), shown.GetData(),
                              static_cast<size_t>(shown.GetWidth() * shown.GetHeight() * 3)),
                  0);
    }
}

// Alt+Page Down and Alt+Page Up in a monitor wider than its window turn a
// page of columns: the view and the active cell move, and the scroll bar
// and the host's (PWN_HSCROLL) follow; the picture is that of a full paint.
TEST_F(MonitorWndGui, AltPageKeysTurnPagesOfColumns) {
    for (int i = 0; i < 120; ++i)
        mon->AddSymbol("S" + std::to_string(i), -1);
    mon->RecalcLayout(0, 0);
    mon->ActivateScroll(0, 1);
    mon->Refresh();
    uitest::Pump();
    const int page = mon->m_nFullCols, rows = mon->m_nRows;
    ASSERT_GT(page, 0);
    ASSERT_GT(mon->m_nCols, 2 * page);
    uitest::Click(mon, CellPoint(1));
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_nActiveCell == 1; }));
    for (const auto& [key, first] :
         {std::pair{WXK_PAGEDOWN, page}, std::pair{WXK_PAGEDOWN, 2 * page}, std::pair{WXK_PAGEUP, page}}) {
        host.notes.clear();
        uitest::PressKey(key, wxMOD_ALT);
        ASSERT_TRUE(uitest::PumpUntil([&, first = first] { return mon->m_nFirstCol == first; })) << first;
        EXPECT_EQ(mon->m_nActiveCell, first * rows + 1);
        EXPECT_EQ(mon->GetScrollPos(wxHORIZONTAL), first);
        EXPECT_EQ(host.Codes(), std::vector<unsigned>{PWN_HSCROLL});
        uitest::Pump();
        const wxImage turned = mon->Picture().ConvertToImage();
        mon->Refresh();
        wxSizeEvent resize(mon->GetSize());
        mon->GetEventHandler()->ProcessEvent(resize);
        uitest::Pump();
        const wxImage full = mon->Picture().ConvertToImage();
        ASSERT_EQ(turned.GetSize(), full.GetSize());
        EXPECT_EQ(std::memcmp(turned.GetData(), full.GetData(),
                              static_cast<size_t>(full.GetWidth() * full.GetHeight() * 3)),
                  0);
    }
}

TEST_F(MonitorWndGui, APropertySheetWithoutAlarmsAndPrintingToPdf) {
    mon->m_bAlarmsPage = false;
    for (const char* s : {"IBM", "MSFT", "KES"}) mon->AddSymbol(s, -1);
    Quote("IBM", 101.5f, 1.5f);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetCell(0)->m_pQuote && mon->GetCell(0)->m_pQuote->last > 100; }));
    const int alarmsBefore = mon->m_nGainerPct;
    OkOnModal<CQPropertySheet>([](CQPropertySheet& sheet) {
        EXPECT_EQ(sheet.PageCount(), 4);
        EXPECT_EQ(sheet.m_alarmList, nullptr);
        sheet.m_title->SetValue("Tech Leaders");
    });
    mon->OnCommand(ID_PROPERTIES);
    EXPECT_EQ(mon->m_strTitle, "Tech Leaders");
    EXPECT_EQ(mon->m_nGainerPct, alarmsBefore);

    const std::string pdf = profile.Folder() + "/monitor.pdf";
    mon->m_printPdfPath = pdf;
    mon->m_bFieldHeadings = true;
    mon->OnCommand(ID_PRINT_PRICEWALL);
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    EXPECT_TRUE(mon->m_lastMessage.empty());
    if (const char* folder = std::getenv("PV_UI_IMAGES")) {
        const std::string command = "pdftoppm -r 60 -png -singlefile '" + pdf + "' '" + folder + "/monitor-printed'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // A PDF that cannot be written is told.
    mon->m_printPdfPath = profile.Folder() + "/missing/folder/x.pdf";
    mon->OnCommand(ID_PRINT_PRICEWALL);
    EXPECT_EQ(mon->m_lastMessage, "Unable to print monitor");
}

// Counts the paints of one window.
struct PaintCount : wxEventFilter {
    explicit PaintCount(wxWindow* w) : window(w) { wxEvtHandler::AddFilter(this); }
    ~PaintCount() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& e) override {
        if (e.GetEventType() == wxEVT_PAINT && e.GetEventObject() == window) ++paints;
        return Event_Skip;
    }
    wxWindow* window;
    int paints = 0;
};

// A pass of the hub (many changes and its basket end queued together)
// reaches the screen as one paint, not one per change.
TEST_F(MonitorWndGui, AHubPassIsPaintedOnceAfterItsMessages) {
    mon->SetOnTrade(3);  // no trade display: no blink passes in between
    constexpr int kSymbols = 40;
    for (int i = 0; i < kSymbols; ++i) mon->AddSymbol("P" + std::to_string(i), -1);
    mon->m_cellMatrix.SetSortMode(kSortPctGainers, 0);
    mon->RecalcLayout(0, 0);
    mon->Refresh();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !mon->UpdatePending() && mon->DirtyCount() == 0; }));
    uitest::Pump();
    PaintCount count(mon);
    for (int i = 0; i < kSymbols; ++i) {
        const std::string s = "P" + std::to_string(i);
        hub->Quote(s) = MakeQuote(s, 100.f + static_cast<float>(i), static_cast<float>(i % 7) - 3.f, 1000.f);
        pv::PostMessage(mon->GetSafeHwnd(), WM_QUOTE_CHANGE, 100, reinterpret_cast<pv::LPARAM>(&hub->Quote(s)));
    }
    pv::PostMessage(mon->GetSafeHwnd(), WM_QUOTE_BASKET_END, 0, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return count.paints > 0 && !mon->UpdatePending() && mon->GetCell(kSymbols - 1)->m_fLast > 0;
    }));
    EXPECT_LE(count.paints, 2);
    // Painted as it stands: the top gainer first, in the up colours.
    const CQuoteCell* top = mon->GetCell(0);
    ASSERT_NE(top, nullptr);
    EXPECT_GT(top->m_fPctChange, 0.f);
    wxRect box;
    ASSERT_TRUE(mon->GetVisibleCellRect(0, box));
    EXPECT_EQ(Pixel(mon->Picture(), wxPoint(box.x + 6, box.y + box.height / 2)), mon->m_crUpBack);  // flag area
}

// A monitor that is never painted (hidden behind another tab) keeps a
// bounded list of what waits; shown again it paints whole and right.
TEST_F(MonitorWndGui, AHiddenMonitorKeepsABoundedDirtyListAndRepaintsWhole) {
    mon->SetOnTrade(3);
    // More cells show than the list keeps.
    frame->SetSize(1100, 700);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_nVisRows * mon->m_nFullCols > 2 * int(CPricewallWnd::kMaxDirty); }));
    const int kSymbols = mon->m_nVisRows * mon->m_nFullCols;
    for (int i = 0; i < kSymbols; ++i) mon->AddSymbol("H" + std::to_string(i), -1);
    mon->RecalcLayout(0, 0);
    mon->Refresh();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !mon->UpdatePending() && mon->DirtyCount() == 0; }));
    mon->Hide();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !mon->IsShownOnScreen(); }));
    // Ten rounds of changes to every symbol, each its own message batch.
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < kSymbols; ++i) {
            const std::string s = "H" + std::to_string(i);
            hub->Quote(s) = MakeQuote(s, 100.f + static_cast<float>(round), round % 2 ? 1.f : -1.f, 1000.f);
            pv::PostMessage(mon->GetSafeHwnd(), WM_QUOTE_CHANGE, 100, reinterpret_cast<pv::LPARAM>(&hub->Quote(s)));
        }
        ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetCell(kSymbols - 1)->m_fLast == 100.f + round; }));
        EXPECT_LE(mon->DirtyCount(), CPricewallWnd::kMaxDirty);
    }
    EXPECT_TRUE(mon->WholeWindowDirty());
    EXPECT_EQ(mon->DirtyCount(), 0u);
    // The last round went up (+1): every visible cell shows the up colours.
    mon->Show();
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->IsShownOnScreen() && !mon->WholeWindowDirty(); }));
    const wxBitmap shown = mon->Picture();
    for (int flat : {0, kSymbols / 2, kSymbols - 1}) {
        wxRect box;
        if (!mon->GetVisibleCellRect(flat, box)) continue;
        EXPECT_EQ(Pixel(shown, wxPoint(box.x + 6, box.y + box.height / 2)), mon->m_crUpBack) << flat;
    }
}

} // namespace
