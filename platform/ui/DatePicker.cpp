#include "platform/ui/DatePicker.h"

#include <wx/calctrl.h>
#include <wx/combo.h>
#include <wx/dateevt.h>
#include <wx/textctrl.h>
#include <wx/uilocale.h>

namespace pv::ui {

// The calendar side of the picker. It holds the date and the range itself,
// so that nothing needs the calendar before the user opens it; once made,
// the calendar shows the same date and reports the user's picks back.
class DateCalendarPopup : public wxComboPopup {
public:
    explicit DateCalendarPopup(const wxString& format) : m_format(format) {}

    bool LazyCreate() override { return true; }

    bool Create(wxWindow* parent) override {
        m_calendar =
            new wxCalendarCtrl(parent, wxID_ANY, wxDefaultDateTime, wxPoint(0, 0), wxDefaultSize,
                               wxCAL_SEQUENTIAL_MONTH_SELECTION | wxCAL_SHOW_HOLIDAYS | wxBORDER_SUNKEN);
        m_useSize = m_calendar->GetBestSize();
        m_calendar->SetDateRange(m_lower, m_upper);
        if (m_date.IsValid()) m_calendar->SetDate(m_date);
        m_calendar->Bind(wxEVT_KEY_DOWN, &DateCalendarPopup::OnCalendarKey, this);
        m_calendar->Bind(wxEVT_CALENDAR_SEL_CHANGED, &DateCalendarPopup::OnPicked, this);
        m_calendar->Bind(wxEVT_CALENDAR_PAGE_CHANGED, &DateCalendarPopup::OnPicked, this);
        m_calendar->Bind(wxEVT_CALENDAR_DOUBLECLICKED, &DateCalendarPopup::OnPicked, this);
        return true;
    }

    wxWindow* GetControl() override { return m_calendar; }
    wxCalendarCtrl* Calendar() const { return m_calendar; }

    wxSize GetAdjustedSize(int, int, int) override { return m_useSize; }

    // The field's text as the calendar opens: a date that reads is shown.
    void SetStringValue(const wxString& text) override {
        wxDateTime date;
        if (Parse(text, &date)) SetDate(date);
    }
    wxString GetStringValue() const override { return TextOf(m_date); }

    const wxDateTime& GetDate() const { return m_date; }
    // False, the date kept, for a date outside the range.
    bool SetDate(const wxDateTime& date) {
        if (!date.IsValid() || !InRange(date)) return false;
        m_date = date.GetDateOnly();
        if (m_calendar) m_calendar->SetDate(m_date);
        return true;
    }
    bool SetDateRange(const wxDateTime& lower, const wxDateTime& upper) {
        if (lower.IsValid() && upper.IsValid() && lower >= upper) return false;
        m_lower = lower;
        m_upper = upper;
        if (m_calendar) m_calendar->SetDateRange(lower, upper);
        return true;
    }
    bool GetDateRange(wxDateTime* lower, wxDateTime* upper) const {
        if (lower) *lower = m_lower;
        if (upper) *upper = m_upper;
        return m_lower.IsValid() || m_upper.IsValid();
    }

    const wxString& Format() const { return m_format; }
    wxString TextOf(const wxDateTime& date) const {
        return date.IsValid() ? date.Format(m_format) : wxString();
    }
    bool Parse(const wxString& text, wxDateTime* date) const {
        date->ParseFormat(text, m_format);
        return date->IsValid();
    }

    // The date shown in the field, with the text put there too.
    void SetDateValue(const wxDateTime& date) {
        if (date.IsValid()) {
            m_combo->SetText(TextOf(date));
            SetDate(date);
        } else {
            wxASSERT_MSG(AllowsNone(), "this control must have a valid date");
            m_combo->SetText(wxEmptyString);
        }
    }

    // The field's text changed: a date typed whole in the picker's format
    // ("10/16/2026", not "10/16/2" on the way to it, which reads as the year
    // 2) counts at once when it differs.
    void TakeTypedDate() {
        wxDateTime date;
        const wxString text = m_combo->GetValue();
        if (!Parse(text, &date) || TextOf(date) != text || date == m_date) return;
        SetDate(date);
        SendDateEvent(date);
    }

    // Enter in the field, or the field lost the focus: the date typed counts;
    // one that does not read goes back to the last one (or to none where the
    // picker allows none).
    void TakeFieldDate() {
        const wxDateTime old = m_date;
        wxDateTime date;
        if (!Parse(m_combo->GetValue(), &date) && !AllowsNone()) date = old;
        if (date.IsValid()) {
            SetDate(date);
            m_combo->SetText(GetStringValue());
            if (date != old) SendDateEvent(date);
        } else {
            m_combo->SetText(AllowsNone() ? wxString() : GetStringValue());
        }
    }

    bool AllowsNone() const { return m_combo->GetParent()->HasFlag(wxDP_ALLOWNONE); }

private:
    bool InRange(const wxDateTime& date) const {
        return !((m_lower.IsValid() && date < m_lower) || (m_upper.IsValid() && date > m_upper));
    }

    void SendDateEvent(const wxDateTime& date) {
        wxWindow* picker = m_combo->GetParent();
        wxCalendarEvent picked(picker, date, wxEVT_CALENDAR_SEL_CHANGED);
        picker->GetEventHandler()->ProcessEvent(picked);
        wxDateEvent changed(picker, date, wxEVT_DATE_CHANGED);
        picker->GetEventHandler()->ProcessEvent(changed);
    }

    void OnCalendarKey(wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasModifiers())
            Dismiss();
        else
            event.Skip();
    }

    // A day picked or a month turned counts at once; a double click also
    // closes the calendar.
    void OnPicked(wxCalendarEvent& event) {
        m_date = m_calendar->GetDate().GetDateOnly();
        m_combo->SetText(TextOf(m_date));
        if (event.GetEventType() == wxEVT_CALENDAR_DOUBLECLICKED) Dismiss();
        SendDateEvent(m_date);
    }

    wxString m_format;
    wxDateTime m_date;
    wxDateTime m_lower;
    wxDateTime m_upper;
    wxSize m_useSize;
    wxCalendarCtrl* m_calendar = nullptr;
};

namespace {

wxString PickerDateFormat(long style) {
    wxString format = wxUILocale::GetCurrent().GetInfo(wxLOCALE_SHORT_DATE_FMT);
    if (style & wxDP_SHOWCENTURY) format.Replace("%y", "%Y");
    return format;
}

} // namespace

DatePicker::DatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date, const wxPoint& pos,
                       const wxSize& size, long style) {
    wxASSERT_MSG(!(style & wxDP_SPIN), "wxDP_SPIN style not supported, use wxDP_DEFAULT");
    if (!wxControl::Create(parent, id, pos, size, style | wxCLIP_CHILDREN | wxWANTS_CHARS | wxBORDER_NONE,
                           wxDefaultValidator, wxDatePickerCtrlNameStr))
        return;
    m_combo = new wxComboCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize);
    m_combo->SetCtrlMainWnd(this);
    m_popup = new DateCalendarPopup(PickerDateFormat(style));
    m_combo->SetPopupControl(m_popup);
    m_combo->GetTextCtrl()->Bind(wxEVT_KILL_FOCUS, &DatePicker::OnFieldLeft, this);
    m_combo->GetTextCtrl()->Bind(wxEVT_KEY_DOWN, &DatePicker::OnFieldKey, this);
    m_popup->SetDateValue(date.IsValid() ? date : wxDateTime::Today());
    Bind(wxEVT_TEXT, &DatePicker::OnText, this);
    Bind(wxEVT_SIZE, &DatePicker::OnSize, this);
    SetInitialSize(size);
}

DatePicker::~DatePicker() {
    // the field outlives this part of the picker while the children go
    if (m_combo && m_combo->GetTextCtrl()) {
        m_combo->GetTextCtrl()->Unbind(wxEVT_KILL_FOCUS, &DatePicker::OnFieldLeft, this);
        m_combo->GetTextCtrl()->Unbind(wxEVT_KEY_DOWN, &DatePicker::OnFieldKey, this);
    }
}

bool DatePicker::Destroy() {
    if (m_combo) m_combo->Destroy();
    m_combo = nullptr;
    m_popup = nullptr;
    return wxControl::Destroy();
}

wxSize DatePicker::DoGetBestSize() const {
    wxSize size = m_combo->GetButtonSize();
    wxTextCtrl* const text = m_combo->GetTextCtrl();
    int width = 0;
    text->GetTextExtent(text->GetValue(), &width, nullptr);
    size.x += text->GetSizeFromTextSize(width + 1).x;
    return size;
}

wxWindowList DatePicker::GetCompositeWindowParts() const {
    wxWindowList parts;
    parts.push_back(m_combo);
    if (wxCalendarCtrl* calendar = GetCalendarIfMade()) parts.push_back(calendar);
    return parts;
}

void DatePicker::SetValue(const wxDateTime& date) {
    m_popup->SetDateValue(date);
}

wxDateTime DatePicker::GetValue() const {
    if (HasFlag(wxDP_ALLOWNONE) && m_combo->GetTextCtrl()->IsEmpty()) return wxInvalidDateTime;
    return m_popup->GetDate();
}

void DatePicker::SetRange(const wxDateTime& lower, const wxDateTime& upper) {
    if (!m_popup->SetDateRange(lower, upper)) return;
    // the date moves inside the new limits
    const wxDateTime old = GetValue();
    if (!old.IsValid()) return;
    if (lower.IsValid() && old < lower)
        SetValue(lower);
    else if (upper.IsValid() && old > upper)
        SetValue(upper);
}

bool DatePicker::GetRange(wxDateTime* lower, wxDateTime* upper) const {
    return m_popup->GetDateRange(lower, upper);
}

wxCalendarCtrl* DatePicker::GetCalendarIfMade() const {
    return m_popup ? m_popup->Calendar() : nullptr;
}

const wxString& DatePicker::GetFormat() const {
    return m_popup->Format();
}

void DatePicker::OnText(wxCommandEvent& event) {
    // The field's text events reach the picker's parent as the picker's own.
    event.SetEventObject(this);
    event.SetId(GetId());
    GetParent()->GetEventHandler()->ProcessEvent(event);
    if (m_popup) m_popup->TakeTypedDate();
}

void DatePicker::OnFieldLeft(wxFocusEvent& event) {
    event.Skip();
    if (m_popup) m_popup->TakeFieldDate();
}

void DatePicker::OnFieldKey(wxKeyEvent& event) {
    event.Skip();
    if (m_popup && (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER))
        m_popup->TakeFieldDate();
}

void DatePicker::OnSize(wxSizeEvent& event) {
    if (m_combo) m_combo->SetSize(GetClientSize());
    event.Skip();
}

} // namespace pv::ui
