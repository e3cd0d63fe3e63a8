// The "Stock Profile" bar in the running main frame against the stand-in:
// its tabs (the two that come and go found by their windows), what a symbol
// change loads, a hidden bar's pending symbol, the panes of a stock and of
// an index, "Paste Summary", the server messages tab, the quote line (its
// widths and the symbol dragged onto a chart) and the Quote Properties sheet
// with Apply and OK, through the display's real input.
#include "tests/profile/gui/ProfileFrameSuite.h"
#include "tests/filterwnd/ModalWaits.h"
#include "support/FeedHub.h"
#include "support/RealInput.h"

#include "app/ui/ITabWnd.h"
#include "app/ui/NewsView.h"
#include "app/ui/StockProfile.h"
#include "app/ui/StockProfileNews.h"
#include "app/ui/SymbolDlg.h"
#include "app/ui/TosSplit.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewWnd.h"
#include "intraday/TimeSalesWnd.h"
#include "listbar/IListView.h"
#include "lists/ISList.h"
#include "platform/gfx/GlyphLibrary.h"
#include "profile/ProfileAnnotations.h"
#include "profile/ProfileCalls.h"
#include "filterwnd/FilterResultsWnd.h"
#include "platform/ui/DockHost.h"
#include "profile/QuoteLineWnd.h"
#include "profile/QuotePropsWnd.h"
#include "profile/ReferenceChartWnd.h"
#include "profile/SnapQuoteWnd.h"
#include "res/CommandIds.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/clipbrd.h>
#include <wx/clrpicker.h>
#include <wx/dataobj.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>

using profile::Tab;

namespace {

class ProfileSuite : public ProfileFrameSuite {
protected:
    void SetUp() override {
        ProfileFrameSuite::SetUp();
        if (HasFatalFailure()) return;
        profile_->Services().message = [this](const std::string& text) { messages_.push_back(text); };
        profile_->Services().openAddress = [this](const std::string& a) { opened_.push_back(a); };
    }
    // The bar floats large enough for every tab.
    // A real drag of the quote line's symbol to the screen point `to`: each
    // move waits until the line saw it, so the release comes after the last.
    void DragSymbolTo(const wxPoint& to) {
        CQuoteLine* line = profile_->Line();
        const wxPoint from = line->ClientToScreen(wxPoint(line->GetSize().x / 2, line->GetSize().y / 2));
        wxUIActionSimulator sim;
        sim.MouseMove(from);
        ASSERT_TRUE(uitest::PumpUntil([&] { return wxGetMousePosition() == from; }));
        sim.MouseDown();
        ASSERT_TRUE(uitest::PumpUntil([&] { return line->HasCapture(); }));
        for (int step = 1; step <= 8; ++step) {
            const wxPoint p = from + (to - from) * step / 8;
            sim.MouseMove(p);
            ASSERT_TRUE(uitest::PumpUntil([&] { return line->IsDragging() && line->LastDragPoint() == p; }))
                << "move " << step << " not seen";
        }
        sim.MouseUp();
        ASSERT_TRUE(uitest::PumpUntil([&] { return !line->IsDragging(); }));
    }
    void Enlarge() { FloatProfile(wxSize(1250, 330), wxSize(1000, 250)); }
    // A symbol typed over the chart view as a user types it: the first letter
    // opens the symbol box, the rest is typed there, then Enter. True when the
    // box held the whole symbol; `done` is asked while the box may still be up.
    bool TypeSymbolOverChart(CChartView* view, const std::string& symbol, const std::function<bool()>& done) {
        const wxString first = wxString::FromUTF8(symbol.substr(0, 1)), whole = wxString::FromUTF8(symbol);
        bool typed = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows) {
                auto* dlg = dynamic_cast<CSymbolDlg*>(top);
                if (!dlg || !dlg->IsRunning() || !dlg->SymbolEdit()->IsShownOnScreen()) continue;
                timer.Stop();
                wxTextCtrl* edit = dlg->SymbolEdit();
                uitest::MovePointer(edit, wxPoint(edit->GetSize().x - 5, edit->GetSize().y / 2));
                uitest::PumpUntil([&] { return edit->GetValue().Upper() == first; });
                uitest::TypeText(symbol.substr(1));
                uitest::PumpUntil([&] { return edit->GetValue().Upper() == whole; });
                typed = edit->GetValue().Upper() == whole;
                uitest::PressKey(WXK_RETURN);
                return;
            }
        });
        timer.Start(20);
        // A click gives the chart the keys; then the letter.
        uitest::Click(view, wxPoint(view->GetSize().x / 2, view->GetSize().y / 2));
        if (!uitest::PumpUntil([&] { return wxWindow::FindFocus() == view; })) return false;
        uitest::TypeText(symbol.substr(0, 1));
        uitest::PumpUntil(done, 10000);
        timer.Stop();
        return typed;
    }

    std::vector<std::string> messages_, opened_;
};

// One suite each: the tabs and their loads, the tabs that come and go with
// the summary and links, the quote line, the properties sheet.
class ProfileTabsPeer : public ProfileSuite {};
class ProfileDynamicPeer : public ProfileSuite {};
class ProfileQuoteLinePeer : public ProfileSuite {};
class ProfilePropertiesPeer : public ProfileSuite {};
class ProfileLivePeer : public ProfileSuite {};
class ProfileNewsPeer : public ProfileSuite {};
class ProfileNotesPeer : public ProfileSuite {};
class ProfileDropPeer : public ProfileSuite {};

} // namespace

TEST_F(ProfileTabsPeer, AStockOnEveryTabLoadsEachPaneOnce) {
    Enlarge();
    Show("ZEL");
    // The tabs in their order, the reference tab at the end for this stock.
    std::vector<std::string> labels;
    for (int i = 0; i < profile_->Tabs()->GetTabControl()->GetTabCount(); ++i)
        labels.push_back(profile_->Tabs()->GetTabControl()->GetLabel(i).ToStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"Quote", "Fundamentals", "Stock News", "Annotations", "Group",
                                                "Summary", "Time & Sales", "Filter Results", "Lists", "Positions",
                                                "Inst. Holdings", "Short Ratio"}));
    // The snap quote's boxes.
    const profile::CSnapQuoteData& snap = profile_->Snap()->Data();
    EXPECT_FALSE(snap.Get(profile::kPerformance).Value(profile::rows::k52High).empty());
    EXPECT_EQ(snap.Get(profile::kListing).Value(profile::rows::kCik), "0000001001");
    EXPECT_FALSE(snap.Get(profile::kDividend).Value(profile::rows::kYield).empty());
    EXPECT_FALSE(snap.Get(profile::kFundamentals).Value(profile::rows::kYearEnd).empty());
    EXPECT_NE(profile_->SummaryEdit()->GetValue().Find("Street"), wxNOT_FOUND);
    EXPECT_EQ(profile_->Loader().Website(), "www.zel.example");
    uitest::Snapshot(profile_, "profile-quote");

    // Each pane loads on its first selection, once.
    ClickTab(Tab::Positions);
    EXPECT_EQ(CountSent("inventory_view(1,'SECURITY',NULL)"), 1);
    EXPECT_GT(profile_->PositionsGrid()->GetNumberRows(), 0);
    EXPECT_EQ(profile_->PositionsGrid()->GetColLabelValue(2), "Quantity");
    uitest::Snapshot(profile_, "profile-positions");
    ClickTab(Tab::InstHoldings);
    EXPECT_EQ(CountSent("view_institutional_holdings(NULL,1001, NULL)"), 1);
    EXPECT_GT(profile_->HoldingsGrid()->GetNumberRows(), 2);
    uitest::Snapshot(profile_, "profile-holdings");
    ClickTab(Tab::Positions);
    EXPECT_EQ(CountSent("inventory_view(1,'SECURITY',NULL)"), 1);
    ClickTab(Tab::Reference);
    EXPECT_EQ(CountSent("reference_view_data(1,'DAILY')"), 1);
    ASSERT_EQ(profile_->ReferenceChart()->m_reference.size(), 120u);
    EXPECT_GT(profile_->ReferenceChart()->m_closes.back(), 0);
    uitest::Snapshot(profile_, "profile-reference");
    ClickTab(Tab::Summary);
    uitest::Snapshot(profile_, "profile-summary");
    ClickTab(Tab::TimeSales);
    ASSERT_TRUE(uitest::PumpUntil([&] { return GetProfileTimeSales(*frame_)->GetSummaryGrid()->Grid()->GetNumberRows() > 0; }));
    uitest::Snapshot(profile_, "profile-timesales");
    ClickTab(Tab::FilterResults);
    EXPECT_EQ(CountSent("filter_view_security(1,-1,NULL,'PASS_ONLY')"), 1);
    uitest::Snapshot(profile_, "profile-filter-results");

    // A symbol change while the holdings show queries them at once; the
    // positions wait for their tab.
    ClickTab(Tab::InstHoldings);
    Show("OLBE");
    EXPECT_EQ(CountSent("view_institutional_holdings(NULL,1002, NULL)"), 1);
    EXPECT_EQ(CountSent("inventory_view(2,'SECURITY',NULL)"), 0);
    // OLBE has no reference series: its tab goes; the holdings stay active.
    EXPECT_EQ(profile_->TabIndex(Tab::Reference), -1);
    EXPECT_EQ(profile_->ActiveTab(), Tab::InstHoldings);
}

// The pages other than the snap quote are made when their tab is first
// selected: the summary of the symbol shown before, the notes of the chart
// that shows the symbol, and the bar's size changed meanwhile show in them as
// in the pages made with the bar.
TEST_F(ProfileTabsPeer, APageFirstSelectedAfterStartShowsWhatItWouldHaveShown) {
    for (Tab tab : {Tab::Fundamentals, Tab::StockNews, Tab::Annotations, Tab::Group, Tab::Summary,
                    Tab::TimeSales, Tab::FilterResults, Tab::Lists, Tab::Positions, Tab::InstHoldings})
        EXPECT_EQ(profile_->MadePage(tab), nullptr) << static_cast<int>(tab);
    // The notes of a chart and the summary come while their pages are not
    // made, and the bar grows.
    g_hGlyphLib = std::shared_ptr<pv::gfx::GlyphLibrary>(pv::gfx::GlyphLibrary::Open());
    frame_->ShowSymbolInChart("OLBE", -1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame_->GetTopChartSymbol() == "OLBE"; }, 8000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->Loader().Symbol() == "OLBE"; }, 8000));
    const CKestroChart& chart = frame_->GetTopChartFrame()->GetDocument()->m_chart;
    ASSERT_FALSE(chart.m_annotations.empty());
    EXPECT_EQ(profile_->MadePage(Tab::Annotations), nullptr);
    EXPECT_EQ(profile_->MadePage(Tab::Summary), nullptr);
    Enlarge();
    ClickTab(Tab::Annotations);
    auto* tree = dynamic_cast<CAnnotationTree*>(profile_->MadePage(Tab::Annotations));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->IsShownOnScreen());
    EXPECT_EQ(tree->RowTexts().size(), chart.m_annotations.size());
    EXPECT_EQ(tree->RowTexts().front(), profile::AnnotationRowText(*chart.m_annotations.front()));
    // The page takes the room the tab window gives every page.
    EXPECT_EQ(tree->GetSize(), profile_->Snap()->GetSize());
    g_hGlyphLib.reset();
    ClickTab(Tab::Summary);
    auto* summary = dynamic_cast<wxTextCtrl*>(profile_->MadePage(Tab::Summary));
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->IsShownOnScreen());
    EXPECT_FALSE(summary->GetValue().empty());
    EXPECT_EQ(summary->GetValue(), profile_->Snap()->SummaryPane()->GetValue());
    EXPECT_EQ(summary->GetSize(), profile_->Snap()->GetSize());
    EXPECT_EQ(summary->GetFont().GetPointSize(), profile_->Snap()->SummaryPane()->GetFont().GetPointSize());
}

TEST_F(ProfileTabsPeer, AnIndexShowsItsQuoteWithoutCompanyPanes) {
    Enlarge();
    Show("I:SPX");
    EXPECT_TRUE(profile_->Loader().RecordLoaded());
    EXPECT_TRUE(profile_->SummaryEdit()->GetValue().empty());
    const profile::CSnapQuoteData& snap = profile_->Snap()->Data();
    EXPECT_FALSE(snap.Get(profile::kPerformance).Value(profile::rows::kToday).empty());
    EXPECT_TRUE(snap.Get(profile::kFundamentals).Value(profile::rows::kEps).empty());
    EXPECT_TRUE(snap.Get(profile::kDividend).Value(profile::rows::kYield).empty());
    EXPECT_EQ(profile_->TabIndex(Tab::Reference), -1);
    ClickTab(Tab::InstHoldings);
    EXPECT_EQ(profile_->HoldingsGrid()->GetNumberRows(), 0);
    EXPECT_NE(profile_->Line()->ShownText().find("I:SPX"), std::string::npos);
}

TEST_F(ProfileTabsPeer, AHiddenBarTakesThePendingSymbolWhenShown) {
    Show("ZEL");
    frame_->Commands().Execute(ids::kViewStockProfile);  // hides the bar
    ASSERT_TRUE(uitest::PumpUntil([&] { return !profile_->IsShownOnScreen(); }));
    const int before = CountSent("view_variant_fundamentals('0000001002')");
    frame_->OnCurrentSymbolChanged("OLBE", -1, nullptr, 0);
    EXPECT_EQ(profile_->Loader().Symbol(), "ZEL");
    EXPECT_EQ(profile_->Loader().PendingSymbol(), "OLBE");
    EXPECT_EQ(CountSent("view_variant_fundamentals('0000001002')"), before);
    frame_->Commands().Execute(ids::kViewStockProfile);  // shows it
    ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->Loader().Symbol() == "OLBE"; }));
    EXPECT_EQ(CountSent("view_variant_fundamentals('0000001002')"), before + 1);
}

TEST_F(ProfileDynamicPeer, TheTwoDynamicTabsAreFoundByTheirWindows) {
    Enlarge();
    Show("ZEL");
    profile_->ShowServerMessagesTab(1);
    const int reference = profile_->TabIndex(Tab::Reference);
    ASSERT_GE(reference, 0);
    EXPECT_EQ(profile_->TabIndex(Tab::ServerMessages), reference + 1);
    ClickTab(Tab::ServerMessages);
    // The reference tab goes before the active one: that one stays active.
    Show("KALF");
    EXPECT_EQ(profile_->TabIndex(Tab::Reference), -1);
    EXPECT_EQ(profile_->TabIndex(Tab::ServerMessages), reference);
    EXPECT_EQ(profile_->ActiveTab(), Tab::ServerMessages);
    // Back with a series: the reference tab comes at the end; removing the
    // messages tab leaves it and its activation alone.
    Show("ZEL");
    EXPECT_EQ(profile_->TabIndex(Tab::Reference), reference + 1);
    ClickTab(Tab::Reference);
    profile_->ShowServerMessagesTab(0);
    EXPECT_EQ(profile_->TabIndex(Tab::ServerMessages), -1);
    EXPECT_EQ(profile_->TabIndex(Tab::Reference), reference);
    EXPECT_EQ(profile_->ActiveTab(), Tab::Reference);
}

TEST_F(ProfileDynamicPeer, TheServerMessagesTabShowsTheLogWithoutCredentials) {
    profile_->ShowServerMessagesTab(1);
    profile_->ActivateTab(Tab::ServerMessages);
    Show("ZEL");
    wxListBox* list = profile_->ServerMessages();
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetCount() > 0; }, 5000));
    for (unsigned i = 0; i < list->GetCount(); ++i) {
        const std::string line = list->GetString(i).ToStdString();
        EXPECT_EQ(line.find(pv::test::StandinServer::DemoPassword()), std::string::npos) << line;
        if (!theApp.m_server.m_logonSession.empty())
            EXPECT_EQ(line.find(theApp.m_server.m_logonSession), std::string::npos) << line;
    }
    // The real context menu: Clear empties the list.
    const bool shown = uitest::InsidePopup([&] { uitest::Click(list, wxPoint(10, 10), wxMOUSE_BTN_RIGHT); },
                                           [&](wxMenu& menu) {
                                               EXPECT_TRUE(menu.FindItem(CStockProfile::kClearMessages));
                                               return true;
                                           });
    EXPECT_TRUE(shown);
    profile_->RunCommand(CStockProfile::kClearMessages);
    EXPECT_EQ(list->GetCount(), 0u);
    profile_->ShowServerMessagesTab(0);
}

TEST_F(ProfileDynamicPeer, PasteSummaryStoresTheTextOnlyForAKnownCompany) {
    Show("ZEL");
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8("Zeller's own words, caf\xC3\xA9.")));
    wxTheClipboard->Close();
    ASSERT_TRUE(uitest::PumpUntil([] {
        if (!wxTheClipboard->Open()) return false;
        const bool text = wxTheClipboard->IsSupported(wxDF_UNICODETEXT);
        wxTheClipboard->Close();
        return text;
    }));
    profile_->ActivateTab(Tab::Summary);
    // The real context menu offers it while the clipboard holds text.
    const bool shown = uitest::InsidePopup(
        [&] { uitest::Click(profile_->SummaryEdit(), wxPoint(20, 20), wxMOUSE_BTN_RIGHT); },
        [&](wxMenu& menu) {
            EXPECT_TRUE(menu.IsEnabled(CStockProfile::kPasteSummary));
            EXPECT_FALSE(menu.IsEnabled(CStockProfile::kCopySummary));  // nothing selected
            return true;
        });
    EXPECT_TRUE(shown);
    profile_->RunCommand(CStockProfile::kPasteSummary);
    // The server gets the letter outside ASCII as its one Windows-1252 byte.
    EXPECT_EQ(CountSent("set_properties(1001,'long_bus_desc',0,NULL,'Zeller\\'s own words, caf\xE9.')"), 1);
    EXPECT_NE(
        profile_->SummaryEdit()->GetValue().Find(wxString::FromUTF8("Zeller's own words, caf\xC3\xA9.")),
        wxNOT_FOUND);
    EXPECT_TRUE(messages_.empty());
    // A security without a CIK sends nothing and says so.
    Show("NOSUCH");
    const std::size_t calls = standin_->Calls().size();
    profile_->RunCommand(CStockProfile::kPasteSummary);
    EXPECT_EQ(standin_->Calls().size(), calls);
    ASSERT_EQ(messages_.size(), 1u);
}

TEST_F(ProfileDynamicPeer, LinksOpenOnlyWebAddresses) {
    Enlarge();
    Show("ZEL");
    profile_->ActivateTab(Tab::Quote);
    CSnapQuote* snap = profile_->Snap();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !snap->m_cikRect.IsEmpty(); }));
    uitest::Click(snap, snap->m_cikRect.GetPosition() + wxPoint(3, snap->m_cikRect.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !opened_.empty(); }));
    EXPECT_EQ(opened_[0], std::string(profile::kDefaultCikLink).replace(std::string(profile::kDefaultCikLink).find("~cik~"), 5,
                                                                         "0000001001"));
    // The snap quote's own menu shows which boxes are on; "Rank Data" from
    // it hides the Rank box.
    const bool shown = uitest::InsidePopup([&] { uitest::Click(snap, wxPoint(5, 5), wxMOUSE_BTN_RIGHT); },
                                           [&](wxMenu& menu) {
                                               EXPECT_TRUE(menu.IsChecked(CStockProfile::kDividendData));
                                               EXPECT_TRUE(menu.IsChecked(CStockProfile::kRankData));
                                               EXPECT_FALSE(menu.IsChecked(CStockProfile::kClassification));
                                               EXPECT_TRUE(menu.IsEnabled(CStockProfile::kProperties));
                                               return true;
                                           });
    EXPECT_TRUE(shown);
    profile_->RunCommand(CStockProfile::kRankData);
    EXPECT_FALSE(snap->m_flags.rank);
    EXPECT_EQ(g_config.GetProfileInt("Snap Quote", "Show Rank", 1), 0);
    profile_->RunCommand(CStockProfile::kRankData);
    snap->m_figiLink = "file:///etc/passwd#~figi~";
    EXPECT_TRUE(snap->ClickLink(snap->m_figiRect.GetPosition() + wxPoint(2, 2)));
    EXPECT_EQ(opened_.size(), 1u);
    ASSERT_EQ(messages_.size(), 1u);
}

TEST_F(ProfileQuoteLinePeer, TypingASymbolInAChartChangesTheProfile) {
    frame_->ShowSymbolInChart("OLBE", -1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->Loader().Symbol() == "OLBE"; }, 8000));
    CChartView* view = frame_->GetTopChartFrame()->GetActiveView();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->IsShownOnScreen(); }));
    // The symbol box that a key over the chart opens: the rest typed, Enter.
    const bool typed = TypeSymbolOverChart(view, "ZEL", [&] { return profile_->Loader().Symbol() == "ZEL"; });
    EXPECT_EQ(profile_->Loader().Symbol(), "ZEL");
    EXPECT_TRUE(typed);
    EXPECT_EQ(frame_->GetTopChartSymbol(), "ZEL");
}

// ---- the quote line

TEST_F(ProfileQuoteLinePeer, TheQuoteLineAtThreeWidths) {
    Show("ZEL");
    CQuoteLine* line = profile_->Line();
    const int height = line->GetLineHeight();
    std::vector<std::string> shown;
    for (int width : {900, 420, 200}) {
        line->SetSize(width, height);
        line->Refresh();
        line->Update();
        ASSERT_TRUE(uitest::PumpUntil([&] { return !line->ShownText().empty(); }));
        shown.push_back(line->ShownText());
        uitest::Snapshot(line, ("quote-line-" + std::to_string(width)).c_str());
    }
    EXPECT_EQ(shown[0].rfind(profile_->Loader().DisplayName() + " (ZEL", 0), 0u) << shown[0];
    EXPECT_EQ(shown[2].rfind("ZEL ", 0), 0u) << shown[2];
    profile_->SendSizeEvent();
}

TEST_F(ProfileQuoteLinePeer, TheQuoteLinesSymbolDraggedOntoAChartOpensThere) {
    frame_->ShowSymbolInChart("OLBE", -1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame_->GetTopChartSymbol() == "OLBE"; }, 8000));
    profile_->LoadSymbol("ZEL", -1, nullptr, false);
    CQuoteLine* line = profile_->Line();
    CChartFrame* chart = frame_->GetTopChartFrame();
    ASSERT_NE(chart, nullptr);
    wxWindow* view = chart->GetActiveView();
    DragSymbolTo(view->ClientToScreen(wxPoint(view->GetSize().x / 2, view->GetSize().y / 2)));
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame_->GetTopChartSymbol() == "ZEL"; }, 8000));
    EXPECT_NE(line->m_lastDropTarget, nullptr);
}

// ---- the Quote Properties sheet

TEST_F(ProfilePropertiesPeer, ThePropertiesSheetAppliesAndKeepsColoursAndFields) {
    Show("ZEL");
    CQuoteLine* line = profile_->Line();
    const uint32_t oldBack = line->m_style.back;
    // Apply: the line takes the colour and the fields at once; Cancel then
    // keeps them, and the colour is not in the settings.
    WhenModal<CSnapProp>([&](CSnapProp* sheet) {
        auto* well = dynamic_cast<wxColourPickerCtrl*>(sheet->FindWindow(1311));
        ASSERT_NE(well, nullptr);
        well->SetColour(wxColour(10, 20, 30));
        auto* chosen = dynamic_cast<wxListBox*>(sheet->FindWindow(CSnapProp::kChosen));
        ASSERT_NE(chosen, nullptr);
        sheet->GetBookCtrl()->SetSelection(0);
        ASSERT_TRUE(uitest::PumpUntil([&] { return chosen->IsShownOnScreen(); }));
        const wxRect first = chosen->GetClientRect();
        uitest::Click(chosen, wxPoint(first.width / 2, 8));
        ASSERT_TRUE(uitest::PumpUntil([&] { return sheet->FindWindow(CSnapProp::kRemove)->IsEnabled(); }));
        uitest::ClickButton(sheet, CSnapProp::kRemove);  // "Change" goes back
        ASSERT_TRUE(uitest::PumpUntil([&] { return chosen->GetCount() == 8; }));
        uitest::Snapshot(sheet, "quote-properties");
        uitest::ClickButton(sheet, wxID_APPLY);
        ASSERT_TRUE(uitest::PumpUntil([&] { return line->m_style.back == 0x1E140Au; }));
        EXPECT_EQ(sheet->FindWindow(wxID_CANCEL)->GetLabel(), "Close");
        uitest::ClickButton(sheet, wxID_CANCEL);
    });
    profile_->RunCommand(CStockProfile::kProperties);
    EXPECT_EQ(line->m_style.back, 0x1E140Au);
    EXPECT_EQ(line->m_style.fields, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    uint32_t stored = 0;
    EXPECT_FALSE(g_config.GetProfileLong("Snap Quote", "Back Color", &stored) && stored == 0x1E140Au);
    EXPECT_EQ(g_config.GetSnapQuoteFields(), "2,3,4,5,6,7,8,9");
    EXPECT_NE(oldBack, line->m_style.back);

    // OK writes the colours; a "(-Tick)" well changes nothing.
    WhenModal<CSnapProp>([&](CSnapProp* sheet) {
        sheet->GetBookCtrl()->SetSelection(1);
        dynamic_cast<wxColourPickerCtrl*>(sheet->FindWindow(1313))->SetColour(wxColour(1, 2, 3));
        dynamic_cast<wxColourPickerCtrl*>(sheet->FindWindow(1314))->SetColour(wxColour(4, 5, 6));
        sheet->GetBookCtrl()->SetSelection(2);
        uitest::ClickButton(sheet, wxID_OK);
    });
    profile_->RunCommand(CStockProfile::kProperties);
    EXPECT_EQ(line->m_style.upText, 0x030201u);
    ASSERT_TRUE(g_config.GetProfileLong("Snap Quote", "Up Text Color", &stored));
    EXPECT_EQ(stored, 0x030201u);
    ASSERT_TRUE(g_config.GetProfileLong("Snap Quote", "Back Color", &stored));
    EXPECT_EQ(stored, 0x1E140Au);
    uitest::Snapshot(line, "quote-line-applied");

    // They survive a restart of the frame (the same profile store).
    run_->frame->Close(true);
    uitest::Pump();
    run_->frame = new CMainFrame;
    ASSERT_TRUE(run_->frame->LoadFrame());
    run_->frame->ShowPlaced();
    uitest::Pump();
    CStockProfile* again = GetStockProfile(*run_->frame);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Line()->m_style.back, 0x1E140Au);
    EXPECT_EQ(again->Line()->m_style.upText, 0x030201u);
    EXPECT_EQ(again->Line()->m_style.fields, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
}

// ---- live quotes

TEST_F(ProfileLivePeer, TheFeedsQuotesReachTheQuoteLine) {
    pv::test::FeedSimProcess sim({"--rate", "100"});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    ASSERT_TRUE(uitest::StartHubOn(sim));
    // A symbol only the feed knows: no record, the live quote alone.
    Show("IBM");
    EXPECT_FALSE(profile_->Loader().RecordLoaded());
    ASSERT_NE(profile_->Loader().LiveQuote(), nullptr);
    CQuoteLine* line = profile_->Line();
    ASSERT_TRUE(uitest::PumpUntil([&] { return line->ShownText().rfind("IBM ", 0) == 0; })) << line->ShownText();
    const std::string first = line->ShownText();
    EXPECT_TRUE(uitest::PumpUntil([&] { return line->ShownText() != first; }, 15000)) << first;
    // Another symbol: the first leaves the hub, the new one is the live quote.
    Show("MSFT");
    EXPECT_TRUE(profile_->Loader().IsLiveQuote(theApp.m_quoteFactory->FindQuote("MSFT")));
}

// ---- the "Stock News" and "Annotations" tabs

TEST_F(ProfileNewsPeer, TheStockNewsTabShowsTheSymbolsHeadlines) {
    pv::test::FeedSimProcess sim({"--rate", "20"});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    ASSERT_TRUE(uitest::StartHubOn(sim));
    Enlarge();
    Show("ZEL");
    CNewsView* news = profile_->News();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->GetItemCount(), 0);  // asked for only when its tab shows
    ClickTab(Tab::StockNews);
    ASSERT_TRUE(uitest::PumpUntil([&] { return news->GetItemCount() == 2; }, 10000));
    EXPECT_EQ(news->Headlines().At(0)->text, "ZEL headline 1");
    uitest::Snapshot(profile_, "profile-news");
    // While the tab shows, the next symbol's headlines come at once.
    Show("OLBE");
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return news->GetItemCount() == 2 && news->Headlines().At(0)->text == "OLBE headline 1";
    }, 10000));
    // With another tab in front, a symbol change empties the list.
    ClickTab(Tab::Summary);
    Show("ZEL");
    EXPECT_EQ(news->GetItemCount(), 0);
}

TEST_F(ProfileNotesPeer, TheAnnotationsTabShowsTheNotesOfTheChartThatShowsTheSymbol) {
    g_hGlyphLib = std::shared_ptr<pv::gfx::GlyphLibrary>(pv::gfx::GlyphLibrary::Open());
    Enlarge();
    frame_->ShowSymbolInChart("OLBE", -1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame_->GetTopChartSymbol() == "OLBE"; }, 8000));
    CChartDoc* doc = frame_->GetTopChartFrame()->GetDocument();
    CKestroChart& chart = doc->m_chart;
    ASSERT_FALSE(chart.m_annotations.empty());
    CAnnotationTree* tree = profile_->AnnotationTree();
    ASSERT_TRUE(uitest::PumpUntil([&] { return tree->RowTexts().size() == chart.m_annotations.size(); }, 8000))
        << tree->RowTexts().size();
    EXPECT_EQ(tree->RowTexts().front(), profile::AnnotationRowText(*chart.m_annotations.front()));
    // The profile's record is the chart's: the bars it loaded.
    EXPECT_EQ(profile_->Loader().Record().GetBarCount(), chart.m_record->GetBarCount());
    ClickTab(Tab::Annotations);
    // A note added on the chart reaches the tree.
    auto note = std::make_unique<CAnnotation>();
    note->m_date = chart.GetLastDate();
    note->m_text = "Added on the chart";
    note->m_bitmap = 3;
    const std::size_t before = chart.m_annotations.size();
    InsertAnnotationByDate(chart.m_annotations, std::move(note));
    ASSERT_TRUE(g_chartServices.annotationsChanged);
    g_chartServices.annotationsChanged("olbe");
    const std::vector<std::string> rows = tree->RowTexts();
    EXPECT_EQ(rows.size(), before + 1);
    EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                           [](const std::string& r) { return r.find("Added on the chart") != std::string::npos; }),
              rows.end());
    uitest::Snapshot(profile_, "profile-annotations");
    g_hGlyphLib.reset();
}

// A symbol typed into a chart that is open already, while the profile shows
// that symbol from elsewhere (no chart had it): the tree shows the notes the
// chart loaded for it.
TEST_F(ProfileNotesPeer, ASymbolTypedIntoAnOpenChartShowsItsNotes) {
    g_hGlyphLib = std::shared_ptr<pv::gfx::GlyphLibrary>(pv::gfx::GlyphLibrary::Open());
    Enlarge();
    frame_->ShowSymbolInChart("ZEL", -1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->Loader().Symbol() == "ZEL"; }, 8000));
    CChartView* view = frame_->GetTopChartFrame()->GetActiveView();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->IsShownOnScreen(); }));
    ClickTab(Tab::Annotations);
    // OLBE comes to the profile first (a list's row, say): no chart shows it yet.
    Show("OLBE");
    EXPECT_TRUE(profile_->AnnotationTree()->RowTexts().empty());
    EXPECT_TRUE(TypeSymbolOverChart(view, "OLBE", [&] { return frame_->GetTopChartSymbol() == "OLBE"; }));
    ASSERT_EQ(frame_->GetTopChartSymbol(), "OLBE");
    ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->Loader().Symbol() == "OLBE"; }, 8000));
    const CKestroChart& chart = frame_->GetTopChartFrame()->GetDocument()->m_chart;
    ASSERT_FALSE(chart.m_annotations.empty());
    CAnnotationTree* tree = profile_->AnnotationTree();
    EXPECT_TRUE(
        uitest::PumpUntil([&] { return tree->RowTexts().size() == chart.m_annotations.size(); }, 8000))
        << tree->RowTexts().size() << " rows for " << chart.m_annotations.size() << " notes";
    g_hGlyphLib.reset();
}

TEST_F(ProfileDropPeer, TheQuoteLinesSymbolDroppedOnTheListViewerJoinsTheActiveList) {
    Show("ZEL");
    frame_->Docks().ShowBar(ids::kBarListViewer, true);
    CIListView* bar = frame_->GetListView();
    ASSERT_NE(bar, nullptr);
    wxListCtrl* list = bar->GetList();
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->IsShownOnScreen(); }));
    const int before = bar->Core().RowCount();
    DragSymbolTo(list->ClientToScreen(wxPoint(list->GetClientSize().x / 2, list->GetClientSize().y / 2)));
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->Core().RowCount() == before + 1; }));
    EXPECT_EQ(bar->Core().GetRowSymbol(before), "ZEL");
    EXPECT_EQ(list->GetItemCount(), before + 1);
    EXPECT_EQ(bar->SelectedRow(), before);
    EXPECT_EQ(profile_->Line()->m_lastDropTarget, bar);
    // The active list goes back to how the suite found it.
    theApp.m_listHistory.Clear(theApp.m_activeList);
    theApp.m_activeList.ReleaseInstance();
    theApp.m_activeList.ClearProperties();
}
