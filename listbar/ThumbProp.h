#pragma once
// CThumbProp: the thumbnail properties dialog (3695): width and height in
// pixels, the time frame (0 daily, 1 weekly, 2 monthly) and the bar count,
// filled by the caller before ShowModal and read back after OK.
#include <wx/dialog.h>

class CThumbProp : public wxDialog {
public:
    enum { kWidth = 3696, kHeight = 3697, kTimeFrame = 3698, kBars = 3699 };

    bool CreateFromTemplate(wxWindow* parent);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    int m_width = 128;
    int m_height = 128;
    int m_timeFrame = 1;
    int m_bars = 52;
};
