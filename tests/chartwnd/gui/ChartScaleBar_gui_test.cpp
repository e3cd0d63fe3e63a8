// The date pickers of a chart window's scaling bar, driven as a user drives
// them: each makes its calendar only when first opened (a chart that is
// never asked for a date keeps none), the calendar opens under the mouse,
// and a date picked in it or typed into the field moves the chart and stays
// in the picker.
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartScaleBarWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MdiClient.h"
#include "res/CommandIds.h"
#include "tests/ui/support/RealInput.h"

#include <gtest/gtest.h>
#include <wx/calctrl.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

namespace {

class ChartScaleBar : public chartwnd_gui::ChartGuiSuite {};

wxComboCtrl* ComboOf(wxWindow* picker) {
    for (wxWindow* child : picker->GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child)) return combo;
    return nullptr;
}

int YmdOf(const wxDateTime& d) {
    return d.GetYear() * 10000 + (d.GetMonth() + 1) * 100 + d.GetDay();
}

wxDateTime DateOf(int ymd) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(ymd % 100),
                      static_cast<wxDateTime::Month>(ymd / 100 % 100 - 1), ymd / 10000);
}

int BarYmd(CChartView* view, int bar) {
    CKestroDay day;
    view->GetDocument()->m_chart.GetBarDate(day, view->Core().m_layout.m_timeFrame, bar);
    return day.GetYmd();
}

// The date a picker shows, as the user reads it.
int ShownYmd(wxWindow* picker) {
    return YmdOf(static_cast<wxDateTimePickerCtrlBase*>(picker)->GetValue());
}

} // namespace

TEST_F(ChartScaleBar, DatePickersMakeTheirCalendarWhenOpenedAndKeepPickedAndTypedDates) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    uitest::KeysFollowPointer();
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    CChartFrame* chart = frame->GetTopChartFrame();
    ASSERT_NE(chart, nullptr);
    chart->SetNormalRect(wxRect(10, 10, 1500, 520));
    uitest::Pump();
    CChartScaleBarWnd* bar = chart->ScaleBar();
    ASSERT_NE(bar, nullptr);
    wxWindow* from = bar->m_from;
    wxWindow* to = bar->m_to;
    wxComboCtrl* fromCombo = ComboOf(from);
    wxComboCtrl* toCombo = ComboOf(to);
    ASSERT_NE(fromCombo, nullptr);
    ASSERT_NE(toCombo, nullptr);
    ASSERT_TRUE(from->IsShown() && to->IsShown());
    const CChartLayout& layout = view->Core().m_layout;

    // Nothing asked for a date yet: neither picker holds a calendar or its
    // pop-up window.
    EXPECT_EQ(fromCombo->GetPopupWindow(), nullptr);
    EXPECT_EQ(toCombo->GetPopupWindow(), nullptr);
    // They show the shown range's first and last day.
    EXPECT_EQ(ShownYmd(from), BarYmd(view, layout.m_firstBar));
    EXPECT_EQ(ShownYmd(to), BarYmd(view, layout.m_lastBar));
    // A picker as the bar makes them looks as the toolkit's own does with the
    // same date: the same text and size.
    {
        const wxDateTime day = DateOf(BarYmd(view, layout.m_firstBar));
        auto* ours = new pv::ui::DatePicker(bar, wxID_ANY, day);
        auto* toolkits = new wxDatePickerCtrl(bar, wxID_ANY, day, wxDefaultPosition, wxDefaultSize,
                                              wxDP_DROPDOWN | wxDP_SHOWCENTURY);
        EXPECT_EQ(ComboOf(ours)->GetValue(), ComboOf(toolkits)->GetValue());
        EXPECT_EQ(ours->GetBestSize(), toolkits->GetBestSize());
        EXPECT_EQ(ours->GetValue(), toolkits->GetValue());
        ours->Destroy();
        toolkits->Destroy();
    }

    // The drop button opens the calendar on the picker's date.
    ASSERT_TRUE(uitest::WaitPlaced(fromCombo));
    const wxSize box = fromCombo->GetClientSize();
    uitest::Click(fromCombo, wxPoint(box.x - 6, box.y / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return fromCombo->IsPopupShown(); }));
    auto* calendar = dynamic_cast<wxCalendarCtrl*>(fromCombo->GetPopupControl()->GetControl());
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(uitest::WaitPlaced(calendar));
    EXPECT_EQ(YmdOf(calendar->GetDate()), ShownYmd(from));
    EXPECT_EQ(toCombo->GetPopupWindow(), nullptr);

    // A day clicked in the calendar (the middle of its third week, always
    // in the month shown) becomes the chart's first day, or the next
    // trading day after it.
    const int firstBefore = layout.m_firstBar;
    const int shownBefore = ShownYmd(from);
    const wxSize cal = calendar->GetClientSize();
    for (int row : {2, 3}) {
        uitest::Click(calendar, wxPoint(cal.x * 7 / 14, cal.y * (5 + 2 * row) / 17));
        if (YmdOf(calendar->GetDate()) != shownBefore) break;
    }
    const int picked = YmdOf(calendar->GetDate());
    ASSERT_NE(picked, shownBefore);
    ASSERT_TRUE(uitest::PumpUntil([&] { return layout.m_firstBar != firstBefore; }));
    EXPECT_GE(BarYmd(view, layout.m_firstBar), picked);
    EXPECT_LT(BarYmd(view, layout.m_firstBar - 1), picked);
    uitest::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !fromCombo->IsPopupShown(); }));
    uitest::Pump();
    EXPECT_EQ(ShownYmd(from), BarYmd(view, layout.m_firstBar));
    EXPECT_EQ(bar->Core().GetControls().fromYmd, BarYmd(view, layout.m_firstBar));

    // A date typed into a field: whole in the picker's format, or as a user
    // may write it without the zeros, then the focus leaving or Enter. The chart starts or
    // ends on it and the field keeps it (in the picker's format).
    struct Typed {
        const char* what;
        wxWindow* picker;
        wxComboCtrl* combo;
        int bar; // bars before the last one shown
        bool zeros;
        int key;
    };
    for (const Typed& t : {Typed{"last date, whole, focus leaves", to, toCombo, 30, true, WXK_TAB},
                           Typed{"first date, no zeros, Enter", from, fromCombo, 60, false, WXK_RETURN}}) {
        SCOPED_TRACE(t.what);
        const int target = BarYmd(view, layout.m_lastBar - t.bar);
        const wxDateTime day = DateOf(target);
        const std::string whole = day.Format("%m/%d/%Y").ToStdString();
        const std::string typed =
            t.zeros
                ? whole
                : wxString::Format("%d/%d/%d", day.GetMonth() + 1, day.GetDay(), day.GetYear()).ToStdString();
        const int lastBar = layout.m_lastBar;
        // Typed as keys reach the field, one character at a time (each a
        // change of its text), then Enter or the focus leaving the field.
        wxTextCtrl* field = t.combo->GetTextCtrl();
        field->SetFocus();
        field->SelectAll();
        field->WriteText(wxString());
        for (char c : typed) {
            field->WriteText(wxString(1, c));
            uitest::Pump(1);
        }
        EXPECT_EQ(t.combo->GetValue().ToStdString(), typed);
        if (t.key == WXK_RETURN) {
            wxKeyEvent enter(wxEVT_KEY_DOWN);
            enter.m_keyCode = WXK_RETURN;
            enter.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(enter);
        } else {
            wxFocusEvent left(wxEVT_KILL_FOCUS, field->GetId());
            left.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(left);
        }
        const bool last = t.picker == to;
        ASSERT_TRUE(uitest::PumpUntil([&] {
            return BarYmd(view, last ? layout.m_lastBar : layout.m_firstBar) == target;
        })) << BarYmd(view, last ? layout.m_lastBar : layout.m_firstBar);
        uitest::Pump();
        if (!last) EXPECT_EQ(layout.m_lastBar, lastBar); // the first date keeps the end
        EXPECT_EQ(ShownYmd(t.picker), target);
        EXPECT_EQ(t.combo->GetValue().ToStdString(), whole);
    }
    EXPECT_EQ(toCombo->GetPopupWindow(), nullptr);

    frame->Close(true);
    uitest::Pump();
}

// A chart window closed while a date typed into its scaling bar's field
// waits there for the keyboard to leave (a date without its zeros counts only
// then): the chart that takes the activation takes the keyboard from the
// field, and the field's date reaches nothing of the window that is going (it
// reached the freed frame's active view). Closed by its caption's close box,
// then by Window > Close All (which closes the first chart made first).
TEST_F(ChartScaleBar, AChartClosedWithADateTypedInItsBarHandsTheKeyboardOnQuietly) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    uitest::KeysFollowPointer();
    pv::ui::MdiClient* mdi = frame->GetMdiClient();
    CChartFrame* going = chartwnd_gui::OpenNewChart(frame, "ZEL");
    ASSERT_NE(going, nullptr);
    for (const bool closeAll : {false, true}) {
        SCOPED_TRACE(closeAll ? "Window > Close All" : "the caption's close box");
        CChartFrame* next = chartwnd_gui::OpenNewChart(frame, closeAll ? "ZEL" : "KALF");
        ASSERT_NE(next, nullptr);
        // (the whole of the going window in the workspace, its close box too)
        const wxSize room = mdi->GetClientSize();
        next->SetNormalRect(wxRect(40, 120, room.x - 80, room.y - 160));
        going->SetNormalRect(wxRect(10, 10, room.x - 20, std::min(520, room.y - 20)));
        going->Activate();
        ASSERT_TRUE(uitest::WaitPlaced(going));
        CChartView* view = going->GetActiveView();
        const CChartLayout& layout = view->Core().m_layout;
        // a day whose month or day has one digit, typed without its zero
        int bar = layout.m_lastBar - 20;
        while (bar > layout.m_firstBar && BarYmd(view, bar) % 100 >= 10 &&
               BarYmd(view, bar) / 100 % 100 >= 10)
            --bar;
        const wxDateTime day = DateOf(BarYmd(view, bar));
        ASSERT_NE(YmdOf(day), ShownYmd(going->ScaleBar()->m_from));
        wxComboCtrl* combo = ComboOf(going->ScaleBar()->m_from);
        ASSERT_NE(combo, nullptr);
        wxTextCtrl* field = combo->GetTextCtrl();
        ASSERT_TRUE(uitest::WaitPlaced(field));
        uitest::Click(field, wxPoint(field->GetClientSize().x / 2, field->GetClientSize().y / 2));
        ASSERT_TRUE(uitest::PumpUntil([&] { return field->HasFocus(); }));
        uitest::PressKey(WXK_END);
        uitest::PressKeys(WXK_BACK, static_cast<int>(field->GetValue().length()));
        const std::string typed =
            wxString::Format("%d/%d/%d", day.GetMonth() + 1, day.GetDay(), day.GetYear()).ToStdString();
        uitest::TypeText(typed);
        ASSERT_TRUE(uitest::PumpUntil([&] { return field->GetValue().ToStdString() == typed; }));
        ASSERT_TRUE(field->HasFocus());

        if (closeAll) {
            wxMenuBar* menus = frame->GetMenuBar();
            wxMenu* window = menus->GetMenu(static_cast<size_t>(menus->FindMenu("Window")));
            ASSERT_NE(window, nullptr);
            uitest::ClickScreen(uitest::MenuTitleBox(window));
            ASSERT_TRUE(uitest::PumpUntil([] { return !uitest::TopPopupBox().IsEmpty(); }, 8000));
            uitest::ClickScreen(uitest::MenuItemBox(window->FindItem(ids::kWindowCloseAll)));
            ASSERT_TRUE(uitest::PumpUntil([&] { return mdi->Children().empty(); }));
        } else {
            // the middle of the close box, found along the caption
            const int y = pv::ui::MdiChildFrame::kBorder + pv::ui::MdiClient::CaptionHeight() / 2;
            int left = -1, right = -1;
            for (int x = 0; x < going->GetClientSize().x; ++x)
                if (going->HitTestFrame(wxPoint(x, y)) == pv::ui::MdiChildFrame::Hit::Close) {
                    if (left < 0) left = x;
                    right = x;
                }
            ASSERT_GE(left, 0);
            uitest::Click(going, wxPoint((left + right) / 2, y));
            ASSERT_TRUE(uitest::PumpUntil([&] { return mdi->Children().size() == 1; }));
            EXPECT_EQ(mdi->GetActiveChild(), next);
            EXPECT_TRUE(uitest::PumpUntil([&] { return next->GetActiveView()->HasFocus(); }));
            going = next;
        }
    }
    frame->Close(true);
    uitest::Pump();
}
