/*
 * Shows the scaling bar as a row of wxWidgets controls and keeps it in step with its toolkit-free
 * core. A user event goes to the core, which changes the chart; Apply then copies the core's
 * Controls into the widgets. Idle events take the same path through UpdateBar, so changes made
 * elsewhere in the chart also appear here. The m_applying flag separates the user's changes from
 * those made by Apply, and m_applied holds the values last written. The frame's functions at the
 * end place the bar above the panes.
 */
#include "chartwnd/ChartScaleBarWnd.h"

#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewWnd.h"

#include "shell/KestroConfig.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MdiClient.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dateevt.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

namespace {

wxDateTime FromYmd(int ymd, int hhmm) {
    // wxDateTime counts months from 0, so a March date with month digits 03 passes 2. The
    // remainders keep hour and minute within the range the constructor accepts.
    wxDateTime d(static_cast<wxDateTime::wxDateTime_t>(ymd % 100), static_cast<wxDateTime::Month>(ymd / 100 % 100 - 1),
                 ymd / 10000, static_cast<wxDateTime::wxDateTime_t>(hhmm / 100 % 24),
                 static_cast<wxDateTime::wxDateTime_t>(hhmm % 100 % 60));
    return d;
}

// The date must be valid, which the callers test first. The month gets 1 added because wxDateTime
// numbers January 0.
int YmdOfValidDate(const wxDateTime& d) {
    return d.GetYear() * 10000 + (d.GetMonth() + 1) * 100 + d.GetDay();
}

int HhmmOf(const wxTimePickerCtrl* t) {
    if (!t) return 0;
    int h = 0, m = 0, s = 0;
    t->GetTime(&h, &m, &s);
    // Seconds are dropped: 9:35:20 gives 935.
    return h * 100 + m;
}

} // namespace

// Without a frame the core gets a null pointer, finds no view, and its handlers return early.
CChartScaleBarWnd::CChartScaleBarWnd(wxWindow* parent, CChartFrame* frame)
    : wxPanel(parent, wxID_ANY), m_frame(frame), m_core(frame ? &frame->Core() : nullptr) {
    SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const int flags = wxALIGN_CENTER_VERTICAL | wxLEFT;
    m_timeFrame = new wxChoice(this, 1318);
    // The order is the time frame numbering itself, as the selected index goes to OnTimeFrame
    // unchanged: "5 Min" is 4.
    for (const char* tf : {"Daily", "Weekly", "Monthly", "1 Min", "5 Min", "15 Min", "Hourly"}) m_timeFrame->Append(tf);
    row->Add(m_timeFrame, 0, flags, 2);
    row->Add(new wxStaticText(this, wxID_ANY, "View:"), 0, flags, 6);
    m_views = new wxChoice(this, 1763, wxDefaultPosition, wxSize(130, -1));
    row->Add(m_views, 0, flags, 2);
    m_label = new wxStaticText(this, 1764, "Elements:", wxDefaultPosition, wxSize(50, -1), wxALIGN_RIGHT);
    row->Add(m_label, 0, flags, 6);
    m_elements = new wxSlider(this, 1755, 50, 50, 550, wxDefaultPosition, wxSize(110, -1));
    row->Add(m_elements, 0, flags, 2);
    m_elementsEdit = new wxTextCtrl(this, 1757, wxEmptyString, wxDefaultPosition, wxSize(50, -1),
                                    wxTE_PROCESS_ENTER | wxTE_RIGHT);
    row->Add(m_elementsEdit, 0, flags, 2);
    row->Add(new wxStaticText(this, wxID_ANY, "Range:"), 0, flags, 6);
    // The pickers make their calendars when first opened.
    m_from = new pv::ui::DatePicker(this, 1775);
    row->Add(m_from, 0, flags, 2);
    m_fromTime = new wxTimePickerCtrl(this, wxID_ANY);
    row->Add(m_fromTime, 0, flags, 1);
    m_range = new wxSlider(this, 1765, 549, 0, 549, wxDefaultPosition, wxSize(110, -1));
    row->Add(m_range, 0, flags, 2);
    m_to = new pv::ui::DatePicker(this, 1776);
    row->Add(m_to, 0, flags, 2);
    m_toTime = new wxTimePickerCtrl(this, wxID_ANY);
    row->Add(m_toTime, 0, flags, 1);
    m_setLastDate = new wxCheckBox(this, 2021, "Set Last Date");
    row->Add(m_setLastDate, 0, flags, 6);
    SetSizer(row);

    m_timeFrame->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        if (!m_applying) m_core.OnTimeFrame(e.GetSelection());
        Apply();
    });
    m_views->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        if (!m_applying) m_core.OnView(e.GetSelection());
        Apply();
    });
    m_elements->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) {
        if (!m_applying) m_core.OnElementsTrack(m_elements->GetValue());
        Apply();
    });
    m_range->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) {
        if (!m_applying) m_core.OnRangeTrack(m_range->GetValue());
        Apply();
    });
    m_elementsEdit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        m_core.OnElementsEnter(pv::ui::ToCp(m_elementsEdit->GetValue()));
        Apply();
        // Focus returns to the chart view, so the next keys go there and not into the edit.
        if (m_frame && m_frame->GetActiveView()) m_frame->GetActiveView()->SetFocus();
    });
    auto fromChanged = [this](wxEvent&) {
        // Changes written by Apply are ignored here, and an invalid date must not reach
        // YmdOfValidDate.
        if (m_applying || !m_from->GetValue().IsValid()) return;
        m_core.OnFromDate(YmdOfValidDate(m_from->GetValue()), HhmmOf(m_fromTime));
        Apply();
    };
    auto toChanged = [this](wxEvent&) {
        if (m_applying || !m_to->GetValue().IsValid()) return;
        m_core.OnToDate(YmdOfValidDate(m_to->GetValue()), HhmmOf(m_toTime));
        Apply();
    };
    // A date and its time picker share one handler, which reads both, so either change sends the
    // complete pair.
    m_from->Bind(wxEVT_DATE_CHANGED, fromChanged);
    m_fromTime->Bind(wxEVT_TIME_CHANGED, fromChanged);
    m_to->Bind(wxEVT_DATE_CHANGED, toChanged);
    m_toTime->Bind(wxEVT_TIME_CHANGED, toChanged);
    m_setLastDate->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        m_core.OnSetLastDate(m_setLastDate->GetValue());
        Apply();
    });
    Bind(wxEVT_SIZE, &CChartScaleBarWnd::OnSize, this);
    // The bar follows the active view whenever the program is idle.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        // This is cheap enough for every idle event: the core skips a hidden bar, and Apply
        // returns when nothing differs. Skip lets other idle handlers run.
        UpdateBar(false);
        e.Skip();
    });

    m_core.SetVisible(g_config.m_showScalingBar != 0);
    Show(m_core.IsVisible());
    Apply();
}

void CChartScaleBarWnd::UpdateBar(bool force) {
    m_core.Update(force);
    Apply();
}

void CChartScaleBarWnd::ToggleShown() {
    const bool on = !m_core.IsVisible();
    g_config.SetShowScalingBar(on);
    m_core.SetVisible(on);
    Show(on);
    // The layout asks whether the bar is shown, so it must follow Show. The forced update then
    // fetches what was not followed while the bar was hidden.
    if (m_frame) m_frame->LayoutBody();
    UpdateBar(true);
}

void CChartScaleBarWnd::Apply() {
    const CChartScaleBar::Controls& c = m_core.GetControls();
    if (m_everApplied && c == m_applied) return;
    // Setting a widget can raise the same events as the user does; the flag keeps those from going
    // back to the core as new requests.
    m_applying = true;
    const bool all = !m_everApplied;
    if (all || c.timeFrame != m_applied.timeFrame) m_timeFrame->SetSelection(c.timeFrame);
    if (all || c.viewNames != m_applied.viewNames) {
        m_views->Clear();
        for (const std::string& name : c.viewNames) m_views->Append(pv::ui::FromCp(name));
    }
    // This must follow the refill, since Clear drops the selection. It runs on each pass, and an
    // index outside the list is left out.
    if (c.view >= 0 && c.view < static_cast<int>(m_views->GetCount())) m_views->SetSelection(c.view);
    if (all || c.elementsLabel != m_applied.elementsLabel) m_label->SetLabel(pv::ui::FromCp(c.elementsLabel));
    if (all || c.elementsMin != m_applied.elementsMin || c.elementsMax != m_applied.elementsMax)
        m_elements->SetRange(c.elementsMin, std::max(c.elementsMin, c.elementsMax));
    // The value comes after the range, because the slider can only take a position within its
    // current limits.
    m_elements->SetValue(c.elements);
    // The text is written only when it changed, so other updates do not overwrite a number being
    // typed. ChangeValue sends no text event.
    if (all || c.elementsText != m_applied.elementsText)
        m_elementsEdit->ChangeValue(pv::ui::FromCp(c.elementsText));
    if (all || c.rangeMin != m_applied.rangeMin || c.rangeMax != m_applied.rangeMax)
        m_range->SetRange(c.rangeMin, std::max(c.rangeMin, c.rangeMax));
    m_range->SetValue(c.rangeEnd);
    m_range->Enable(c.rangeEnabled);
    if (c.fromValid) {
        m_from->SetValue(FromYmd(c.fromYmd, 0));
        m_fromTime->SetTime(c.fromTime / 100, c.fromTime % 100, 0);
    }
    if (c.toValid) {
        m_to->SetValue(FromYmd(c.toYmd, 0));
        m_toTime->SetTime(c.toTime / 100, c.toTime % 100, 0);
    }
    if (all || c.withTime != m_applied.withTime) {
        // FitControls reads m_withTime to decide on the time pickers, so it is set first.
        m_withTime = c.withTime;
        FitControls();
    }
    m_setLastDate->SetValue(c.setLastDate);
    // The copy is taken only after the widgets are written, as the tests above need the previous
    // values.
    m_applied = c;
    m_everApplied = true;
    m_applying = false;
}

// The event is not skipped, so the panel's default size handling does not run afterwards.
void CChartScaleBarWnd::OnSize(wxSizeEvent&) {
    // Laid out here, before the toolkit places the controls: never the
    // panel's own layout, which squeezes what does not fit.
    FitControls();
}

void CChartScaleBarWnd::FitControls() {
    wxSizer* row = GetSizer();
    if (!row) return;
    // Every control the bar shows, then the last ones leave while the rest
    // do not fit: a control is shown whole or not at all (a squeezed one
    // shows "1" for "100", and GTK reports a check box cut below its width).
    for (wxSizerItem* item : row->GetChildren())
        if (wxWindow* w = item->GetWindow()) w->Show((w != m_fromTime && w != m_toTime) || m_withTime);
    const int width = GetClientSize().x;
    const wxSizerItemList& items = row->GetChildren();
    size_t shown = items.GetCount();
    // Controls leave from the right, the check box first. CalcMin ignores hidden ones, so the
    // width is measured again after each removal.
    while (shown > 0 && row->CalcMin().x > width)
        if (wxWindow* w = items.Item(--shown)->GetData()->GetWindow()) w->Hide();
    // a label leaves with the control it names
    while (shown > 0) {
        wxWindow* w = items.Item(shown - 1)->GetData()->GetWindow();
        // The walk back stops at the last visible control that is not a label. Hidden time pickers
        // are passed over, so they cannot keep a label such as "Range:" on the bar.
        if (w && w->IsShown() && !dynamic_cast<wxStaticText*>(w)) break;
        if (w) w->Hide();
        --shown;
    }
    Layout();
}

// ---- the frame's part: the bar above the panes, and its menu command ----

void CChartFrame::LayoutBody() {
    const wxSize s = GetBody()->GetClientSize();
    // With the bar missing or hidden, top stays 0 and the panes take the whole body.
    int top = 0;
    if (m_scaleBar && m_scaleBar->IsShownBar()) {
        top = CChartScaleBarWnd::kHeight;
        m_scaleBar->SetSize(0, 0, s.x, top);
    }
    // A body lower than the bar would give a negative height; at least 1 is kept.
    m_panes->SetSize(0, top, s.x, std::max(1, s.y - top));
}

void CChartFrame::CreateScalingBar() {
    // The pointer must be set before LayoutBody, which otherwise reserves no room for the bar.
    m_scaleBar = new CChartScaleBarWnd(GetBody(), this);
    LayoutBody();
}
