#pragma once
// The point & figure settings dialogs without a window toolkit: the view
// dialog (CPFSettingsDlg, template 3505) and the program's data defaults
// (CPFDefsDlg, template 2019). The opener sets the members, runs DoModal and
// reads them after OK; the windows (PnFDialogsWnd.cpp) show the states these
// cores decide.
#include <functional>
#include <string>
#include <vector>

class CChartMacro;
class CMacroSpec;

// Box-size text as a number: not a number, negative or not finite gives 0
// (variable box size).
float ParseBoxSize(const std::string& text);
// Indicator combo of the view dialog: entries 0-3 Close, Open, High, Low,
// then the arrays (entry 4 + j = key 500 + j).
int PnFEntryToKey(int entry);   // -1 without a selection
int PnFKeyToEntry(int key);     // -1: nothing selected

class CPFSettingsDlg {
public:
    // Exchanged with the opener.
    int m_variableBox = 0;
    float m_boxSize = 1.0f;
    int m_reversal = 3;
    int m_timeFrame = 0;
    int m_defaultSettings = 1;
    int m_useHighLow = 1;
    int m_indicatorKey = 0;
    const CChartMacro* m_macro = nullptr;

    // The view's six fields and its frame in; back after OK.
    void FillFrom(const CMacroSpec& view, int tf);
    void StoreInto(CMacroSpec& view) const;

    // What the controls show.
    struct STATE {
        bool defaultRadio = true;   // 1422 checked (else 1423)
        bool defaultEnabled = true; // 1422 enabled
        bool boxEdit = false, reversal = false, variable = false, variableChecked = false;
        bool dataRadios = false, combo = false;
        bool highLowChecked = true;
        int comboSelection = -1;
        std::string boxText = "1.000";
        int reversalPos = 3;
    };
    // Initialisation: intraday frames force "Customized" and no variable box.
    void Init();
    STATE State() const;
    std::vector<std::string> IndicatorEntries() const;

    // The controls' events.
    void ClickDefault(bool defaultRadio) { m_defaultSettings = defaultRadio ? 1 : 0; }
    void ClickVariable(bool checked) { m_variableBox = checked ? 1 : 0; }
    void ClickData(bool highLow) { m_useHighLow = highLow ? 1 : 0; }
    void ChooseEntry(int entry) { m_comboEntry = entry; }
    void SetBoxText(const std::string& text) { m_boxText = text; }
    void SetReversal(int position) { m_reversalPos = position; }
    // OK: the controls into the members.
    void OnOK();

    int DoModal();
    static std::function<int(CPFSettingsDlg&)> s_runner;

private:
    bool Intraday() const { return m_timeFrame > 2; }
    int m_comboEntry = -1;
    std::string m_boxText;
    int m_reversalPos = 3;
};

class CPFDefsDlg {
public:
    float m_boxSize = 0.0f; // 0: variable
    int m_reversal = 3;
    int m_dataYears = 1;

    struct STATE {
        bool variableChecked = false;
        bool boxEdit = true;
        std::string boxText;
    };
    void Init();
    STATE State() const;
    void ClickVariable(bool checked) { m_variable = checked; }
    void SetBoxText(const std::string& text) { m_boxText = text; }
    // OK with the spins' positions (clamped to their ranges).
    void OnOK(int reversal, int years);

    int DoModal();
    static std::function<int(CPFDefsDlg&)> s_runner;

private:
    bool m_variable = false;
    std::string m_boxText;
};

inline constexpr int kPnFReversalMax = 16960;
