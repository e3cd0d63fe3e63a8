#pragma once
// The scaling bar window at the top of a chart frame: time frame and view
// combos, the bars-shown trackbar and edit, the from and to date pickers, the
// range trackbar and "Set Last Date". Thin: its core (CChartScaleBar)
// decides; the window mirrors the core's controls and forwards changes. It
// follows the active view whenever the program is idle, so every change of
// the view (keys, menus, tools, loads) shows in the bar.
#include "chartwnd/ChartScaleBar.h"

#include <wx/panel.h>

class CChartFrame;
class wxChoice;
class wxSlider;
class wxTextCtrl;
class wxStaticText;
class wxCheckBox;
class wxTimePickerCtrl;
namespace pv::ui {
class DatePicker;
}

class CChartScaleBarWnd : public wxPanel {
public:
    CChartScaleBarWnd(wxWindow* parent, CChartFrame* frame);

    CChartScaleBar& Core() { return m_core; }
    // Brings the controls in step with the active view (UpdateScalingBar).
    void UpdateBar(bool force);
    // "Scaling Bar": the opposite of the bar's visibility, stored as the
    // setting; the frame lays out again.
    void ToggleShown();
    bool IsShownBar() const { return m_core.IsVisible(); }
    static constexpr int kHeight = 30;

    // The controls (the gui tests drive them).
    wxChoice* m_timeFrame = nullptr;
    wxChoice* m_views = nullptr;
    wxSlider* m_elements = nullptr;
    wxTextCtrl* m_elementsEdit = nullptr;
    pv::ui::DatePicker* m_from = nullptr;
    wxTimePickerCtrl* m_fromTime = nullptr;
    wxSlider* m_range = nullptr;
    pv::ui::DatePicker* m_to = nullptr;
    wxTimePickerCtrl* m_toTime = nullptr;
    wxStaticText* m_label = nullptr;
    wxCheckBox* m_setLastDate = nullptr;

private:
    void Apply();
    void OnSize(wxSizeEvent& event);
    // Shows the controls that fit the bar's width whole, in their order.
    void FitControls();

    CChartFrame* m_frame;
    CChartScaleBar m_core;
    CChartScaleBar::Controls m_applied;
    bool m_everApplied = false;
    bool m_applying = false;
    bool m_withTime = false; // the time pickers are wanted (intraday)
};
