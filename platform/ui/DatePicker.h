#pragma once
// A drop-down date picker that looks and behaves as the toolkit's generic
// one on GTK (a date field with a button that drops a month calendar) but
// makes its calendar, and the pop-up window that holds it, only when the
// user first opens it. The toolkit's picker makes both with the control: a
// top-level pop-up window and a calendar for every picker shown, which a
// window with two pickers (the chart's scaling bar) pays for each time it is
// made.
//
// A date typed in the field counts as soon as it stands whole in the
// picker's format, else on Enter or when the field loses the focus (a date
// that does not read goes back to the last one): the toolkit's picker takes
// every text that reads, "10/16/2" as the year 2 on the way to "10/16/2026",
// and a window that shows the date it was given back (the scaling bar)
// overwrote the field while the user typed. A day picked in the calendar, or
// a month turned, counts at once. Each change is reported with
// wxEVT_DATE_CHANGED (after wxEVT_CALENDAR_SEL_CHANGED), as the toolkit's
// picker does.
#include <wx/calctrl.h>
#include <wx/compositewin.h>
#include <wx/containr.h>
#include <wx/datectrl.h>

class wxComboCtrl;

namespace pv::ui {

class DateCalendarPopup;

class DatePicker : public wxCompositeWindow<wxNavigationEnabled<wxDatePickerCtrlBase>> {
public:
    // style: wxDP_DROPDOWN, wxDP_SHOWCENTURY, wxDP_ALLOWNONE as for the
    // toolkit's picker.
    DatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date = wxDefaultDateTime,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    ~DatePicker() override;

    void SetValue(const wxDateTime& date) override;
    wxDateTime GetValue() const override;
    void SetRange(const wxDateTime& lower, const wxDateTime& upper) override;
    bool GetRange(wxDateTime* lower, wxDateTime* upper) const override;

    // The field and its drop button.
    wxComboCtrl* GetCombo() const { return m_combo; }
    // The calendar once the picker was first opened, nullptr before.
    wxCalendarCtrl* GetCalendarIfMade() const;
    // The format dates show in (the locale's short date, the year in full
    // with wxDP_SHOWCENTURY).
    const wxString& GetFormat() const;

    bool Destroy() override;

protected:
    wxSize DoGetBestSize() const override;

private:
    wxWindowList GetCompositeWindowParts() const override;
    void OnText(wxCommandEvent& event);
    void OnFieldLeft(wxFocusEvent& event);
    void OnFieldKey(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);

    wxComboCtrl* m_combo = nullptr;
    DateCalendarPopup* m_popup = nullptr; // owned by m_combo
};

} // namespace pv::ui
