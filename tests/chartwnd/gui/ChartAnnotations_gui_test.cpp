// The chart's annotation, trendline and markup commands in the program's main
// frame under the test display, against the stand-in: tool toggles and their
// checked states through the frame's command router, a number markup placed
// at the mouse and painted, saved and shown or hidden; the trendline prompt,
// the Add Trendline dialog and the subscriber table opened and answered in
// their windows.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/RealInput.h"

#include "shell/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/AnnotationDlg.h"
#include "chartwnd/ChartAnnotCmds.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartDataWnd.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "chartwnd/TrendlineDlg.h"
#include "platform/gfx/GlyphLibrary.h"
#include "store/AnnotationCalls.h"
#include "platform/ui/DockHost.h"
#include "app/ui/IMDIClient.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

class ChartAnnotations : public chartwnd_gui::ChartGuiSuite {
protected:
    void TearDown() override {
        g_config.SetChartTool(0);
        ChartGuiSuite::TearDown();
    }
    std::vector<std::string> Sent(const char* procedure) const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls())
            if (r.call.find(procedure) != std::string::npos) out.push_back(r.call);
        return out;
    }
};

// The shown dialog with `title`, or null.
wxDialog* FindDialog(const wxString& title) {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && d->GetTitle() == title) return d;
    return nullptr;
}

// Once the dialog with `title` shows (inside its modal loop), runs `answer`
// on it; gives up after a few hundred tries.
void WhenShown(const wxString& title, std::function<void(wxDialog&)> answer, int tries = 400) {
    wxTheApp->CallAfter([title, answer, tries] {
        if (wxDialog* d = FindDialog(title)) {
            uitest::Pump(3);
            answer(*d);
        } else if (tries > 0) {
            wxMilliSleep(5);
            WhenShown(title, answer, tries - 1);
        }
    });
}

void Click(wxDialog& d, int id) {
    wxWindow* button = d.FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

void SaveAnnotationPicture(const wxBitmap& bitmap, const char* name) {
    if (const char* folder = std::getenv("PV_UI_IMAGES")) {
        EXPECT_TRUE(bitmap.SaveFile(std::string(folder) + "/" + name, wxBITMAP_TYPE_PNG));
    }
}

void SaveWindowPicture(wxWindow& w, const char* name) {
    if (!std::getenv("PV_UI_IMAGES")) return;
    uitest::Pump(20);
    const wxSize size = w.GetClientSize();
    wxBitmap shot(size.x, size.y);
    {
        wxClientDC dc(&w);
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    SaveAnnotationPicture(shot, name);
}

int DifferentPixels(const wxImage& a, const wxImage& b, const wxRect& r) {
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(a.GetHeight(), r.GetBottom()); ++y)
        for (int x = std::max(0, r.x); x < std::min(a.GetWidth(), r.GetRight()); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                ++n;
    return n;
}

} // namespace

TEST_F(ChartAnnotations, CommandsThroughTheRouterAndDialogsAnsweredInTheirWindows) {
    // the icon list of the annotation dialog shows the glyph library's pictures
    g_hGlyphLib = std::shared_ptr<pv::gfx::GlyphLibrary>(pv::gfx::GlyphLibrary::Open());
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::TypeChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    CKestroChart& chart = view->GetDocument()->m_chart;
    pv::ui::CommandRouter& router = frame->Router();

    // tool toggles and their checked states
    router.Execute(34423);
    EXPECT_EQ(g_config.GetChartTool(), 13);
    EXPECT_TRUE(router.QueryState(34423).checked);
    router.Execute(34650);
    EXPECT_EQ(g_config.GetChartTool(), 21);
    EXPECT_FALSE(router.QueryState(34423).checked);
    EXPECT_TRUE(router.QueryState(34650).checked);
    EXPECT_TRUE(router.QueryState(36904).enabled);
    EXPECT_TRUE(router.QueryState(33860).enabled);  // the chart has trendlines

    // a number markup where the mouse is: placed and painted
    const CChartLayout& lay = view->Core().m_layout;
    const wxPoint p(lay.BarToX(lay.m_lastBar - 15), (lay.m_snapTop + lay.m_snapBottom) / 2);
    wxMouseEvent move(wxEVT_MOTION);
    move.m_x = p.x;
    move.m_y = p.y;
    move.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(move);
    // a trendline of the user's own, for "Del Chart Trendlines" below
    auto line = std::make_unique<CTrendline>();
    line->m_symbol = "ZEL";
    const int n = chart.GetBarCount(0);
    chart.GetBarDate(line->m_startDay, 0, n - 200);
    chart.GetBarDate(line->m_endDay, 0, n - 20);
    line->m_startPrice = chart.GetSeries(0, 3)[n - 200];
    line->m_endPrice = chart.GetSeries(0, 3)[n - 20];
    line->m_extend = 1;
    line->m_colour = 0x00FFFF;
    ASSERT_TRUE(chart.AddTrendline(line));
    view->Core().Paint();
    uitest::Pump();
    const wxImage before = view->ScreenBitmap().ConvertToImage();
    const size_t markups = chart.m_markups.size();
    router.Execute(34657);  // "5"
    uitest::Pump();
    ASSERT_EQ(chart.m_markups.size(), markups + 1);
    EXPECT_EQ(chart.m_markups.back()->m_note, "5");
    EXPECT_EQ(chart.m_markups.back()->m_saved, 0);
    EXPECT_GT(DifferentPixels(before, view->ScreenBitmap().ConvertToImage(), wxRect(p.x - 20, p.y - 20, 40, 40)), 5);
    SaveAnnotationPicture(view->ScreenBitmap(), "chart-annotations.png");

    // Save Markups: stored and reloaded
    router.Execute(34649);
    ASSERT_EQ(Sent("'Commentary',").size(), 1u);
    bool saved = false;
    for (const auto& m : chart.m_markups) saved |= m->m_note == "5" && m->m_saved == 1 && m->m_serverId > 0;
    EXPECT_TRUE(saved);
    EXPECT_TRUE(quiet.shown.empty());

    // Show/Hide Markups flips the setting and its check
    EXPECT_TRUE(router.QueryState(36733).checked);
    router.Execute(36733);
    EXPECT_FALSE(router.QueryState(36733).checked);
    EXPECT_EQ(g_config.GetProfileInt("Settings", "Show Markup", 1), 0);
    router.Execute(36733);
    EXPECT_TRUE(router.QueryState(36733).checked);

    // Del Chart Trendlines asks first: "Yes" with the box cleared
    g_config.SetStartupOption(6, 1, 0);
    bool prompted = false;
    WhenShown("KESTRO", [&](wxDialog& d) {
        prompted = true;
        auto* text = dynamic_cast<wxWindow*>(d.FindWindow(2159));
        EXPECT_TRUE(text && text->GetLabel() == "Delete all my trendlines for ZEL?");
        auto* again = dynamic_cast<wxCheckBox*>(d.FindWindow(2160));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->GetValue());
        SaveWindowPicture(d, "trendline-prompt.png");
        again->SetValue(false);
        Click(d, wxID_OK);
    });
    router.Execute(33860);
    EXPECT_TRUE(prompted);
    EXPECT_EQ(Sent("wp_annotation_reset("), (std::vector<std::string>{"wp_annotation_reset(0,1,'TRENDLINE')"}));
    EXPECT_EQ(g_config.GetStartupOption(6), 0);
    EXPECT_TRUE(chart.m_data.m_trendlines.empty());
    EXPECT_FALSE(router.QueryState(33860).enabled);

    // the Add Trendline dialog as the records of the mouse tools open it
    CAddTrendDlg trend;
    trend.m_pricePointsGiven = 1;
    trend.m_linePrice = 13.1f;
    trend.m_lowRange = 11;
    trend.m_highRange = 15;
    trend.m_lowPoint = 12.5f;
    trend.m_highPoint = 14;
    trend.m_lastPoint = 13.75f;
    WhenShown("Add Trendline", [&](wxDialog& d) {
        auto* price = dynamic_cast<wxComboBox*>(d.FindWindow(CAddTrendDlg::kPrice));
        ASSERT_NE(price, nullptr);
        EXPECT_TRUE(price->IsShown());
        ASSERT_EQ(price->GetCount(), 8u);
        EXPECT_EQ(price->GetValue(), "13.10 - Line Price");
        EXPECT_TRUE(d.FindWindow(CAddTrendDlg::kColour)->IsEnabled());
        price->SetSelection(4);  // "12.50 - Low Pt"
        price->SetValue(price->GetString(4));
        dynamic_cast<wxTextCtrl*>(d.FindWindow(CAddTrendDlg::kNote))->ChangeValue("Support");
        dynamic_cast<wxCheckBox*>(d.FindWindow(CAddTrendDlg::kBold))->SetValue(true);
        SaveWindowPicture(d, "trendline-dialog.png");
        Click(d, wxID_OK);
    });
    ASSERT_EQ(trend.DoModal(), pv::IDOK);
    EXPECT_FLOAT_EQ(trend.m_linePrice, 12.5f);
    EXPECT_EQ(trend.m_priceChanged, 1);
    EXPECT_EQ(trend.m_note, "Support");
    EXPECT_EQ(trend.m_bold, 1);
    EXPECT_EQ(trend.m_alertMode, 0);
    EXPECT_EQ(trend.m_colour, 0xFFFFFFu);

    // the annotation dialog, cancelled: nothing changes
    CAddAnnDlg note;
    note.m_text = "Before";
    note.m_date = 20261105;
    WhenShown("Add Annotation", [&](wxDialog& d) {
        dynamic_cast<wxTextCtrl*>(d.FindWindow(CAddAnnDlg::kText))->ChangeValue("After");
        SaveWindowPicture(d, "annotation-dialog.png");
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(note.DoModal(), pv::IDCANCEL);
    EXPECT_EQ(note.m_text, "Before");

    // Edit > Subscriber Table: one row unchecked, OK sends that row only
    WhenShown("Edit Subscriber Table", [&](wxDialog& d) {
        wxGrid* grid = nullptr;
        for (wxWindow* w : d.FindWindow(1856)->GetChildren())
            if (auto* g = dynamic_cast<wxGrid*>(w)) grid = g;
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->GetNumberRows(), 5);
        EXPECT_EQ(grid->GetColLabelValue(3), "Color");
        EXPECT_EQ(grid->GetCellValue(0, 3), "Default");
        SaveWindowPicture(d, "subscriber-table.png");
        grid->SetCellValue(0, 2, "");
        Click(d, wxID_OK);
    });
    router.Execute(34583);
    EXPECT_EQ(Sent("wp_annotation_subscribe("), (std::vector<std::string>{"wp_annotation_subscribe(1,1,'N',0)"}));

    frame->Close(true);
    uitest::Pump();
    g_hGlyphLib.reset();
}

// The Chart and Markup toolbars' tool buttons, clicked through the display,
// show the current tool pressed in, as Chart > Tools checks it; the next
// tool's button takes the mark over, and a second click on it lets it go.
TEST_F(ChartAnnotations, ToolButtonsShowTheCurrentTool) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    frame->Docks().ShowBar(ids::kTbMarkup, true); // View > Toolbars... > Markup
    uitest::Pump();
    wxAuiToolBar* chartBar = frame->GetToolBarById(ids::kTbChart);
    wxAuiToolBar* markupBar = frame->GetToolBarById(ids::kTbMarkup);
    ASSERT_TRUE(chartBar && markupBar);
    ASSERT_TRUE(uitest::WaitPlaced(chartBar) && uitest::WaitPlaced(markupBar));
    auto box = [](wxAuiToolBar* bar, int id) {
        const wxRect r = bar->GetToolRect(id);
        return wxRect(bar->ClientToScreen(r.GetPosition()), r.GetSize());
    };
    auto click = [&](wxAuiToolBar* bar, int id) {
        const wxRect r = bar->GetToolRect(id);
        uitest::Click(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        // the pointer off the bar: the button's look is its state's alone
        uitest::MovePointer(frame->GetMdiClient(), wxPoint(40, 40));
        uitest::Pump();
    };
    auto shows = [&](wxAuiToolBar* bar, int id, const wxImage& picture) {
        return uitest::PumpUntil(
            [&] {
                const wxImage now = uitest::ScreenImage(box(bar, id));
                return now.GetSize() == picture.GetSize() &&
                       std::equal(now.GetData(), now.GetData() + now.GetWidth() * now.GetHeight() * 3,
                                  picture.GetData());
            },
            3000);
    };
    uitest::MovePointer(frame->GetMdiClient(), wxPoint(40, 40));
    uitest::Pump();
    const wxImage trendlinePlain = uitest::ScreenImage(box(chartBar, 32944));
    const wxImage textPlain = uitest::ScreenImage(box(markupBar, 34424));

    click(chartBar, 32944); // Draw Trendline
    EXPECT_EQ(g_config.GetChartTool(), 1);
    EXPECT_TRUE(uitest::PumpUntil([&] { return chartBar->GetToolToggled(32944); }, 3000));
    EXPECT_FALSE(shows(chartBar, 32944, trendlinePlain)) << "the trendline button shows pressed in";
    uitest::SaveScreenBox(chartBar->GetScreenRect(), "chart-tool-button-checked");

    click(markupBar, 34424); // Markup Text
    EXPECT_EQ(g_config.GetChartTool(), 16);
    EXPECT_TRUE(uitest::PumpUntil(
        [&] { return markupBar->GetToolToggled(34424) && !chartBar->GetToolToggled(32944); }, 3000));
    EXPECT_TRUE(shows(chartBar, 32944, trendlinePlain)) << "the trendline button lets go";
    EXPECT_FALSE(shows(markupBar, 34424, textPlain)) << "the markup text button shows pressed in";

    click(markupBar, 34424);
    EXPECT_EQ(g_config.GetChartTool(), 0);
    EXPECT_TRUE(shows(markupBar, 34424, textPlain));
    frame->Close(true);
    uitest::Pump();
}

// A note of the user's own, its tip shown under the resting pointer, deleted
// through the chart's menu: the tip goes with it, the pointer not moved.
TEST_F(ChartAnnotations, ADeletedAnnotationsTipGoesWithIt) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    uitest::KeysFollowPointer();
    {
        // stored on the server; the chart shows it once it loads again
        const CKestroChart& chart = view->GetDocument()->m_chart;
        const int bar = view->Core().m_layout.m_lastBar - 30;
        CKestroDay day;
        chart.GetBarDate(day, 0, bar);
        CAnnotation note;
        note.m_symbol = "ZEL";
        note.m_date = day.GetYmd();
        note.m_text = "A tip to go";
        note.m_bitmap = 2750; // a picture of the program's own
        note.m_price = chart.GetSeries(0, 0)[bar];
        ASSERT_EQ(SaveAnnotation(theApp.m_server, &note), 0);
    }
    view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    const CKestroChart& chart = view->GetDocument()->m_chart;
    const CChartLayout& l = view->Core().m_layout;
    wxPoint on;
    for (size_t i = 0; i < l.m_annotationRects.size() && i < l.m_annotationIds.size(); ++i)
        if (const CAnnotation* a = chart.GetAnnotation(l.m_annotationIds[i]); a && a->m_text == "A tip to go")
            on = wxPoint((l.m_annotationRects[i].left + l.m_annotationRects[i].right) / 2,
                         (l.m_annotationRects[i].top + l.m_annotationRects[i].bottom) / 2);
    ASSERT_NE(on, wxPoint()) << "the note is drawn";
    uitest::MovePointer(view, on + wxPoint(1, 0));
    uitest::MovePointer(view, on);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->NoteWindow() && view->NoteWindow()->IsShown(); }, 3000));

    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::Click(view, on, wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu& menu) { return uitest::ChooseByKeys(menu, 33751); }));
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            for (const auto& a : chart.m_annotations)
                if (a && a->m_text == "A tip to go") return false;
            return true;
        },
        5000))
        << "Delete Annotation took the note off the chart";
    EXPECT_TRUE(uitest::PumpUntil([&] { return !view->NoteWindow()->IsShown(); }, 2000))
        << "the deleted note's tip stays";
    frame->Close(true);
    uitest::Pump();
}
