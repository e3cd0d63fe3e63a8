/*
 * Keeps the values behind two point & figure dialogs and converts them between stored form and
 * what the controls show. For the settings dialog the data goes from a CMacroSpec through FillFrom
 * and Init into the shown fields, State derives which controls are enabled, and OnOK turns the
 * fields back into values that StoreInto writes out. The defaults dialog follows the same Init,
 * State, OnOK path without a CMacroSpec. Both run through a runner shared by all instances of the
 * class.
 */
#include "chartwnd/PnFDialogs.h"

#include "chartwnd/DialogRun.h"
#include "chartwnd/MacroEditor.h"
#include "series/ChartMacro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::function<int(CPFSettingsDlg&)> CPFSettingsDlg::s_runner;
std::function<int(CPFDefsDlg&)> CPFDefsDlg::s_runner;

namespace {
std::string Box(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.3f", static_cast<double>(v));
    return text;
}
} // namespace

float ParseBoxSize(const std::string& text) {
    const double v = macroedit::ParseDecimal(text);
    // The negated test also rejects NaN. The upper limit keeps the value within float range before
    // the cast, and 0 stands for no usable size.
    if (!(v > 0.0) || !std::isfinite(v) || v > 3.0e38) return 0.0f;
    return static_cast<float>(v);
}

// The first four entries are the prices and keep their number as key; the macro's arrays follow,
// so entry 4 becomes key 500 and entry 5 key 501. No selection stays -1.
int PnFEntryToKey(int entry) {
    if (entry < 0) return -1;
    return entry <= 3 ? entry : entry + 496;
}

int PnFKeyToEntry(int key) {
    if (key == -1) return -1;
    if (key >= 0 && key <= 3) return key;
    if (key >= kArrayKeyBase) return key - 496;
    // Any other key falls back to the first entry, Close.
    return 0;
}

void CPFSettingsDlg::FillFrom(const CMacroSpec& view, int tf) {
    m_defaultSettings = view.m_pnfDefault;
    m_boxSize = view.m_boxSize;
    m_reversal = view.m_reversal;
    m_variableBox = view.m_variableBox;
    m_useHighLow = view.m_useHighLow;
    m_indicatorKey = view.m_pnfIndicator;
    m_timeFrame = tf;
}

void CPFSettingsDlg::StoreInto(CMacroSpec& view) const {
    view.m_pnfDefault = static_cast<int16_t>(m_defaultSettings);
    view.m_boxSize = m_boxSize;
    // The target field has 16 bits, so the value is limited before narrowing instead of wrapping.
    view.m_reversal = static_cast<int16_t>(std::clamp(m_reversal, 0, 32767));
    view.m_variableBox = static_cast<int16_t>(m_variableBox);
    view.m_useHighLow = m_useHighLow;
    view.m_pnfIndicator = m_indicatorKey;
}

void CPFSettingsDlg::Init() {
    // Intraday charts have neither default settings nor a variable box, so both are cleared before
    // State reads them.
    if (Intraday()) {
        m_defaultSettings = 0;
        m_variableBox = 0;
    }
    m_boxText = Box(m_boxSize);
    m_reversalPos = std::clamp(m_reversal, 0, kPnFReversalMax);
    m_comboEntry = PnFKeyToEntry(m_indicatorKey);
    const int count = static_cast<int>(IndicatorEntries().size());
    // The key may refer to an array this macro lacks in the time frame. With two arrays the list
    // has 6 entries, so key 505 gives entry 9 and becomes no selection, which OnOK stores as -1.
    if (m_comboEntry >= count) m_comboEntry = -1;
}

std::vector<std::string> CPFSettingsDlg::IndicatorEntries() const {
    // The order is tied to PnFEntryToKey: exactly four prices, then the arrays by index. Without a
    // macro only the prices are listed.
    std::vector<std::string> out = {"Close", "Open", "High", "Low"};
    if (m_macro)
        for (int j = 0; j < m_macro->GetArrayCount(m_timeFrame); ++j) out.push_back(m_macro->GetArray(m_timeFrame, j)->m_name);
    return out;
}

CPFSettingsDlg::STATE CPFSettingsDlg::State() const {
    STATE s;
    s.defaultRadio = !Intraday() && m_defaultSettings != 0;
    s.defaultEnabled = !Intraday();
    s.variableChecked = m_variableBox != 0;
    s.highLowChecked = m_useHighLow != 0;
    s.comboSelection = m_comboEntry;
    s.boxText = m_boxText;
    s.reversalPos = m_reversalPos;
    // The other controls are enabled only while the default radio is off. High/low data then
    // disables the indicator list, and a variable box disables the size edit.
    if (!s.defaultRadio) {
        s.reversal = true;
        s.dataRadios = true;
        s.combo = !s.highLowChecked;
        s.variable = !Intraday();
        s.boxEdit = !s.variableChecked;
    }
    return s;
}

void CPFSettingsDlg::OnOK() {
    // Taken before any member is overwritten, because State computes from those same members.
    const STATE s = State();
    m_useHighLow = s.highLowChecked ? 1 : 0;
    m_defaultSettings = s.defaultRadio ? 1 : 0;
    m_reversal = std::clamp(m_reversalPos, 0, kPnFReversalMax);
    m_boxSize = ParseBoxSize(m_boxText);
    m_indicatorKey = PnFEntryToKey(m_comboEntry);
    m_variableBox = s.variableChecked ? 1 : 0;
}

int CPFSettingsDlg::DoModal() { return RunDialogCopy(*this, s_runner); }

void CPFDefsDlg::Init() {
    // A box size of 0 means variable, so the flag needs no stored field of its own; OnOK writes it
    // back the same way.
    m_variable = !(m_boxSize > 0.0f);
    m_boxText = Box(m_boxSize);
}

CPFDefsDlg::STATE CPFDefsDlg::State() const {
    STATE s;
    s.variableChecked = m_variable;
    s.boxEdit = !m_variable;
    s.boxText = m_boxText;
    return s;
}

void CPFDefsDlg::OnOK(int reversal, int years) {
    m_reversal = std::clamp(reversal, 0, kPnFReversalMax);
    // At least one year is kept, so an entry of 0 becomes 1.
    m_dataYears = std::clamp(years, 1, 100);
    m_boxSize = m_variable ? 0.0f : ParseBoxSize(m_boxText);
}

int CPFDefsDlg::DoModal() { return RunDialogCopy(*this, s_runner); }
