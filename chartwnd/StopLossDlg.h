#pragma once
// "Add Stop/Loss Line": the members of the dialog, without a window toolkit.
// Its opener fills the percentage from "StopLoss Pct", save from
// "StopLoss Save" and sets extend when the marked range reaches the last bar.
#include <functional>

class CStopLossDlg {
public:
    static constexpr int kTemplate = 3720;
    static constexpr int kSave = 2139, kExtend = 2126, kPercent = 2127;

    int m_save = 0;     // "Save Stop/Loss Line"
    int m_extend = 0;   // "Auto Extend Stop/Loss Line"
    int m_percent = 0;  // "Stop/Loss Pct." (digits only)

    // IDOK (1) after OK with the members updated, IDCANCEL (2) otherwise.
    int DoModal();
    static std::function<int(CStopLossDlg&)> s_runner;
};
