// The chart macro editor, the toolbar's macro combo and Edit Price Data in
// the running main frame against the stand-in, worked with the display's
// pointer and keys: a period changed on the Indicators page reaches the
// open chart on Apply Now and stays after Close; a view chosen on the Chart
// Views page stays chosen as the pages change and is the one Apply Now shows; a macro picked in the
// toolbar combo loads, a letter typed over it opens the symbol entry; a bar corrected in Edit Price Data is
// stored and the chart reloads with it. Pictures of the pages, the P&F dialog, the open combo and Edit Price
// Data over a chart go to PV_UI_SCREENSHOT_DIR (the pictures of docs/images).
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/RealInput.h"

#include "chart/KestroChart.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/MacroComboWnd.h"
#include "controls/ListBoxesWnd.h"
#include "platform/base/Paths.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/vlbox.h>

#include <cctype>
#include <functional>
#include <vector>

namespace {

class MacroEditorPeer : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        uitest::KeysFollowPointer();
    }
};

// The toolbar combo and Edit Price Data: a suite of their own, so each
// suite stays short.
class MacroComboAndPricePeer : public MacroEditorPeer {};

// The modal dialog titled `title` once it shows; null when none comes.
wxDialog* ModalDialog(const wxString& title) {
    wxDialog* found = nullptr;
    uitest::PumpUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->IsShownOnScreen() && d->GetTitle() == title)
                found = d;
        return found != nullptr;
    }, 8000);
    return found;
}

// Runs `inside` once a modal dialog titled `title` shows, from that
// dialog's own loop (a timer looks for it, so the caller may open it with a
// real click that runs the dialog before the click returns). A fatal
// failure inside leaves the dialog up: it is cancelled, so the test fails at
// once rather than at its time-out.
class WhenModal : public wxTimer {
public:
    WhenModal(const wxString& title, std::function<void(wxDialog*)> inside)
        : m_title(title), m_inside(std::move(inside)) {
        Start(50);
    }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->IsShownOnScreen() && d->GetTitle() == m_title) {
                Stop();
                auto inside = m_inside;
                wxTheApp->CallAfter([inside, d] {
                    inside(d);
                    if (!::testing::Test::HasFatalFailure()) return;
                    for (wxWindow* top : wxTopLevelWindows)
                        if (top == d && d->IsModal()) d->EndModal(wxID_CANCEL);
                });
                return;
            }
    }

private:
    wxString m_title;
    std::function<void(wxDialog*)> m_inside;
};

// Clicks the middle of a control.
void ClickCentre(wxWindow* w) {
    ASSERT_NE(w, nullptr);
    const wxSize s = w->GetClientSize();
    uitest::Click(w, wxPoint(s.x / 2, s.y / 2));
}

// Replaces the text of an edit as a user does: click, select all, type.
void Retype(wxTextCtrl* edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    ClickCentre(edit);
    uitest::PumpUntil([edit] { return edit->HasFocus(); }, 2000);
    uitest::PressKey('A', wxMOD_CONTROL);
    uitest::TypeText(text);
    uitest::PumpUntil([edit, text] { return edit->GetValue() == text; }, 3000);
}

// The same in a number box with its spin arrows at the right.
void Retype(wxSpinCtrl* spin, int value) {
    ASSERT_NE(spin, nullptr);
    uitest::Click(spin, wxPoint(spin->GetClientSize().x / 4, spin->GetClientSize().y / 2));
    EXPECT_TRUE(uitest::PumpUntil([spin] { return spin->HasFocus(); }, 2000))
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"none");
    uitest::PressKey('A', wxMOD_CONTROL);
    uitest::TypeText(std::to_string(value));
    uitest::PumpUntil([spin, value] { return spin->GetValue() == value; }, 3000);
}

wxImage ViewImage(CChartView* view) { return view->ScreenBitmap().ConvertToImage(); }

bool SameMacroImage(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

} // namespace

TEST_F(MacroEditorPeer, ApplyNowChangesTheOpenChartAndCloseKeepsIt) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    const wxImage before = ViewImage(view);
    ASSERT_EQ(g_chartMacro.GetArray(0, 0)->m_period1, 200);

    bool worked = false;
    wxTheApp->CallAfter([&] {
        wxDialog* sheet = ModalDialog("Edit Chart Macro");
        ASSERT_NE(sheet, nullptr);
        auto* book = dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl();
        const char* names[4] = {"macro-views", "macro-sections", "macro-items", "macro-indicators"};
        for (int page = 0; page < 4; ++page) {
            book->SetSelection(page);
            uitest::Pump();
            uitest::Snapshot(sheet, names[page]);
        }
        // the section's Top moves by 50 a click on its up arrow
        book->SetSelection(1);
        auto* top = dynamic_cast<wxSpinCtrl*>(book->GetPage(1)->FindWindow(1046));
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(top->GetValue(), 0);
        uitest::Click(top, wxPoint(top->GetClientSize().x - 6, top->GetClientSize().y / 2));
        EXPECT_TRUE(uitest::PumpUntil([top] { return top->GetValue() == 50; }, 3000));
        book->SetSelection(3);
        wxWindow* indicators = book->GetPage(3);
        auto* list = dynamic_cast<wxListBox*>(indicators->FindWindow(1023));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->GetCount(), 0u);
        uitest::Click(list, wxPoint(20, list->GetCharHeight() / 2 + 2));
        ASSERT_TRUE(uitest::PumpUntil([list] { return list->GetSelection() == 0; }, 3000));
        auto* units = dynamic_cast<wxSpinCtrl*>(indicators->FindWindow(1030));
        ASSERT_TRUE(units && units->IsEnabled());
        EXPECT_EQ(units->GetValue(), 200);
        Retype(units, 5);
        EXPECT_EQ(units->GetTextValue(), "5");
        EXPECT_EQ(g_chartMacro.GetArray(0, 0)->m_period1, 200);  // not before Apply
        {
            // F1 over a page asks for the help file's topic 9 (none here).
            uitest::PromptScope prompts;
            uitest::PressKey(WXK_F1);
            EXPECT_TRUE(uitest::PumpUntil([&] { return !prompts.prompt.texts.empty(); }, 3000));
            EXPECT_EQ(prompts.prompt.texts, std::vector<std::string>{"The help file is not installed (help topic 9)."});
        }
        wxWindow* apply = sheet->FindWindow(wxID_APPLY);
        ASSERT_TRUE(apply && apply->IsEnabled());
        ClickCentre(apply);
        EXPECT_TRUE(uitest::PumpUntil([&] { return g_chartMacro.GetArray(0, 0)->m_period1 == 5; }, 3000));
        EXPECT_TRUE(uitest::PumpUntil([&] { return !SameMacroImage(before, ViewImage(view)); }, 5000));
        EXPECT_FALSE(apply->IsEnabled());
        wxWindow* close = sheet->FindWindow(wxID_CANCEL);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->GetLabel(), "Close");
        worked = true;
        ClickCentre(close);
    });
    frame->RunChartMacroEditor();
    EXPECT_TRUE(worked);
    EXPECT_EQ(g_chartMacro.GetArray(0, 0)->m_period1, 5);
    EXPECT_EQ(g_chartMacro.GetView(0, 0)->GetPane(0)->m_top, 50);
    EXPECT_FALSE(g_chartMacro.m_modified);
    frame->Destroy();
    uitest::Pump();
}

// A Hash Line's level typed into "Value:" on the Chart Items page is what
// the edit keeps showing while the keys come, what the item stores and what
// Apply Now gives the chart.
TEST_F(MacroEditorPeer, AHashLineLevelTypedIntoValueIsTheLevelDrawn) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    const int before = g_chartMacro.GetView(0, 0)->GetPane(0)->GetItemCount();
    bool typed = false;
    auto drive = [&](wxDialog* sheet) {
        auto* book = dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl();
        book->SetSelection(2);
        uitest::Pump();
        wxWindow* items = book->GetPage(2);
        auto* list = dynamic_cast<wxListBox*>(items->FindWindow(1063));
        ASSERT_NE(list, nullptr);
        const unsigned count = list->GetCount();
        ClickCentre(items->FindWindow(1054));  // "New Item": a Line of Close
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetCount() == count + 1; }, 3000));
        // "Plot Type:" from Line down to Hash Line by the keys.
        auto* type = dynamic_cast<wxChoice*>(items->FindWindow(1055));
        ASSERT_NE(type, nullptr);
        ASSERT_EQ(type->GetSelection(), 1);
        uitest::MovePointer(type, wxPoint(type->GetSize().x / 2, type->GetSize().y / 2));
        type->SetFocus();
        ASSERT_TRUE(uitest::PumpUntil([type] { return type->HasFocus(); }, 2000));
        for (int i = 0; i < 4; ++i) uitest::PressKey(WXK_DOWN);
        ASSERT_TRUE(uitest::PumpUntil([type] { return type->GetSelection() == 5; }, 3000));
        auto* value = dynamic_cast<wxTextCtrl*>(items->FindWindow(1062));
        ASSERT_TRUE(value && value->IsShown());
        Retype(value, "1400");
        EXPECT_EQ(value->GetValue(), "1400");
        ClickCentre(sheet->FindWindow(wxID_APPLY));
        typed = uitest::PumpUntil(
            [&] { return g_chartMacro.GetView(0, 0)->GetPane(0)->GetItemCount() == before + 1; }, 3000);
    };
    wxTheApp->CallAfter([&] {
        wxDialog* sheet = ModalDialog("Edit Chart Macro");
        ASSERT_NE(sheet, nullptr);
        drive(sheet);
        // A check that failed leaves the sheet open: Close ends it.
        ClickCentre(sheet->FindWindow(wxID_CANCEL));
        if (!uitest::PumpUntil([sheet] { return !sheet->IsModal(); }, 3000)) sheet->EndModal(wxID_CANCEL);
    });
    frame->RunChartMacroEditor();
    ASSERT_TRUE(typed);
    const PLOT_ITEM& item = g_chartMacro.GetView(0, 0)->GetPane(0)->m_items.back();
    EXPECT_EQ(item.style, 7);
    EXPECT_EQ(item.level, 1400.0f);
    // The macro the chart draws with, as it is saved and read back.
    const std::string file = profile->Folder() + "/hash.chm";
    ASSERT_TRUE(g_chartMacro.SaveFile(file));
    CChartMacro back;
    ASSERT_TRUE(back.LoadFile(file));
    EXPECT_EQ(back.GetView(0, 0)->GetPane(0)->m_items.back().level, 1400.0f);
    frame->Destroy();
    uitest::Pump();
}

TEST_F(MacroEditorPeer, ThePnFSettingsOfAViewOpenFromTheViewsPage) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    bool opened = false;
    wxTheApp->CallAfter([&] {
        wxDialog* sheet = ModalDialog("Edit Chart Macro");
        ASSERT_NE(sheet, nullptr);
        wxWindow* page = dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl()->GetPage(0);
        auto* pnf = dynamic_cast<wxRadioButton*>(page->FindWindow(1744));
        ASSERT_NE(pnf, nullptr);
        ClickCentre(pnf);
        ASSERT_TRUE(uitest::PumpUntil([&] { return page->FindWindow(1312)->IsEnabled(); }, 3000));
        WhenModal pnfShown("P&F Chart Settings", [&](wxDialog* dlg) {
            opened = true;
            uitest::ExpectNothingClipped(dlg);
            uitest::Snapshot(dlg, "pnf-settings");
            ClickCentre(dlg->FindWindow(wxID_CANCEL));
        });
        ClickCentre(page->FindWindow(1312));
        EXPECT_TRUE(uitest::PumpUntil([&] { return opened; }, 8000));
        ClickCentre(sheet->FindWindow(wxID_CANCEL));
    });
    frame->RunChartMacroEditor();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(g_chartMacro.GetView(0, 0)->IsPointFigure());  // Cancel: nothing copied
    frame->Destroy();
    uitest::Pump();
}

// A view chosen on the Chart Views page is the one the other pages show and
// the one the page shows again when the user comes back to it; Apply Now
// shows that view in the active chart.
TEST_F(MacroEditorPeer, ThePagesFollowTheChosenViewAndApplyNowShowsIt) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    ASSERT_GT(g_chartMacro.GetViewCount(0), 2);
    const int chosen = 2;
    bool driven = false;
    wxTheApp->CallAfter([&] {
        wxDialog* sheet = ModalDialog("Edit Chart Macro");
        ASSERT_NE(sheet, nullptr);
        auto* book = dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl();
        // A page's tab, clicked where the strip shows it.
        auto clickTab = [book](int page) {
            for (int y = 2; y < 60; y += 3)
                for (int x = 2; x < book->GetSize().x; x += 4)
                    if (book->HitTest(wxPoint(x, y)) == page) {
                        uitest::Click(book, wxPoint(x + 6, y + 2));
                        return uitest::PumpUntil([book, page] { return book->GetSelection() == page; }, 3000);
                    }
            return false;
        };
        wxWindow* views = book->GetPage(0);
        auto* editor = dynamic_cast<CIListBoxEditor*>(views->FindWindow(1033));
        ASSERT_NE(editor, nullptr);
        wxListCtrl* list = editor->GetListCtrl();
        wxRect row;
        ASSERT_TRUE(list->GetItemRect(chosen, row));
        uitest::Click(list, wxPoint(row.x + 20, row.y + row.height / 2));
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == chosen; }, 3000));
        ASSERT_TRUE(clickTab(1));
        auto* viewChoice = dynamic_cast<wxChoice*>(book->GetPage(1)->FindWindow(1033));
        ASSERT_NE(viewChoice, nullptr);
        EXPECT_EQ(viewChoice->GetSelection(), chosen);
        // A change on the sections page (Top up by a click) enables Apply Now.
        auto* top = dynamic_cast<wxSpinCtrl*>(book->GetPage(1)->FindWindow(1046));
        ASSERT_NE(top, nullptr);
        const int topBefore = top->GetValue();
        uitest::Click(top, wxPoint(top->GetClientSize().x - 6, top->GetClientSize().y / 2));
        EXPECT_TRUE(uitest::PumpUntil([&] { return top->GetValue() != topBefore; }, 3000));
        ASSERT_TRUE(clickTab(0));
        EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), chosen);
        wxWindow* apply = sheet->FindWindow(wxID_APPLY);
        ASSERT_TRUE(apply && apply->IsEnabled());
        ClickCentre(apply);
        EXPECT_TRUE(uitest::PumpUntil(
            [&] { return view->Core().GetDocument()->m_chart.m_macroView == chosen; }, 5000))
            << view->Core().GetDocument()->m_chart.m_macroView;
        driven = true;
        ClickCentre(sheet->FindWindow(wxID_CANCEL));
        if (!uitest::PumpUntil([sheet] { return !sheet->IsModal(); }, 3000)) sheet->EndModal(wxID_CANCEL);
    });
    frame->RunChartMacroEditor();
    EXPECT_TRUE(driven);
    frame->Destroy();
    uitest::Pump();
}

TEST_F(MacroComboAndPricePeer, AMacroPickedInTheToolbarComboLoads) {
    const std::string docs = g_config.GetDocumentsPath();
    ASSERT_FALSE(docs.empty());
    CChartMacro growth;
    growth.GetView(0, 0)->m_name = "Growth View";
    ASSERT_TRUE(growth.SaveFile(pv::JoinPath(docs, "Growth.chm")));
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->RefreshMacroCombo();
    CMacroCombo* combo = nullptr;
    for (wxWindow* w : frame->GetChildren())
        if (auto* bar = dynamic_cast<wxAuiToolBar*>(w))
            if (auto* c = dynamic_cast<CMacroCombo*>(bar->FindControl(ids::kComboLoadMacro))) combo = c;
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetString(0), " <kestro default>");
    EXPECT_EQ(combo->GetString(1), "Growth");

    // A letter typed over the closed combo goes to the symbol entry; the
    // combo does not jump to the entry it begins ("Growth").
    std::vector<int> typed;
    frame->m_runSymbolDialog = [&typed](int ch, SYMBOL_ENTRY&) {
        typed.push_back(ch);
        return false;
    };
    ClickCentre(combo);
    ASSERT_TRUE(uitest::PumpUntil([combo] { return combo->IsPopupShown(); }, 5000));
    uitest::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(uitest::PumpUntil([combo] { return !combo->IsPopupShown(); }, 5000));
    auto focused = [combo] {
        for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
            if (w == combo) return true;
        return false;
    };
    // The keys go to the combo (the list closed over it).
    if (!uitest::PumpUntil(focused, 2000)) combo->SetFocus();
    ASSERT_TRUE(uitest::PumpUntil(focused, 3000));
    uitest::PressKey('G');
    ASSERT_TRUE(uitest::PumpUntil([&typed] { return !typed.empty(); }, 5000));
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(std::toupper(typed[0]), 'G');
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_NE(g_chartMacro.GetView(0, 0)->m_name, "Growth View");

    ClickCentre(combo);
    ASSERT_TRUE(uitest::PumpUntil([combo] { return combo->IsPopupShown(); }, 5000));
    wxWindow* list = combo->GetPopupControl()->GetControl();
    uitest::PumpUntil([list] { return list->IsShownOnScreen(); }, 2000);
    const wxRect box = list->GetScreenRect();
    uitest::SaveScreenBox(wxRect(combo->GetScreenPosition(), box.GetBottomRight()), "macro-combo-open");
    const int row = combo->GetCharHeight() + 2;
    uitest::Click(list, wxPoint(30, row + row / 2));
    ASSERT_TRUE(uitest::PumpUntil([] { return g_chartMacro.GetView(0, 0)->m_name == "Growth View"; }, 5000));
    EXPECT_EQ(std::string(pv::FileNamePart(g_config.GetChartMacro())), "Growth.chm");
    frame->Destroy();
    uitest::Pump();
}

TEST_F(MacroComboAndPricePeer, EditPriceDataStoresTheBarAndTheChartReloads) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    CChartViewCore& core = view->Core();
    const int count = core.GetDocument()->m_chart.GetBarCount(0);
    const wxPoint at(core.m_layout.BarToX(count - 3), (core.m_layout.m_plotTop + core.m_layout.m_plotBottom) / 2);
    uitest::MovePointer(view, at);
    ASSERT_TRUE(uitest::PumpUntil([&] { return core.m_lastMouseX == at.x; }, 3000));
    const int bar = std::clamp(core.m_layout.XToBar(at.x), 0, count - 1);
    CHART_QUOTE_RECORD before{};
    ASSERT_TRUE(core.GetDocument()->m_chart.GetQuoteRecord(0, bar, &before));
    standin_->ClearLog();
    bool saved = false;
    wxTheApp->CallAfter([&] {
        wxDialog* dlg = ModalDialog("Edit Price Data");
        ASSERT_NE(dlg, nullptr);
        uitest::ExpectNothingClipped(dlg);
        auto* high = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1803));
        const std::string target = std::to_string(static_cast<int>(before.high) + 7);
        Retype(high, target);
        ClickCentre(dlg->FindWindow(43075));
        saved = uitest::PumpUntil([&] {
            CHART_QUOTE_RECORD q{};
            return core.GetDocument()->m_chart.GetQuoteRecord(0, bar, &q) &&
                   static_cast<int>(q.high) == static_cast<int>(before.high) + 7;
        }, 8000);
        uitest::Pump();
        wxRect box = frame->GetScreenRect();
        uitest::SaveScreenBox(box, "edit-price-data");
        ClickCentre(dlg->FindWindow(wxID_CANCEL));
    });
    ASSERT_TRUE(view->Commands().Execute(ids::kChartEditPriceData));
    EXPECT_TRUE(saved);
    int fixes = 0, caches = 0;
    for (const auto& c : standin_->Calls()) {
        fixes += c.call.rfind("wp_insert_quote_fix(fn_security_id('ZEL',", 0) == 0;
        caches += c.call == "wp_quotes_clear_interval_cache(fn_get_security_id('ZEL'))";
    }
    EXPECT_EQ(fixes, 1);
    EXPECT_EQ(caches, 1);
    frame->Destroy();
    uitest::Pump();
}
