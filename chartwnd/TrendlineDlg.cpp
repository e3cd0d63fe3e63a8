/*
 * Holds the decisions behind the trendline properties dialog and the yes/no prompt, while a
 * replaceable runner does the showing. PriceChoices formats the price entries as "number - label",
 * and Accept takes such an entry, or typed text, apart again on OK.
 */
#include "chartwnd/TrendlineDlg.h"

#include "chartwnd/DialogRun.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

std::function<int(CAddTrendDlg&)> CAddTrendDlg::s_runner;
std::function<int(CMsgBoxPrompt&)> CMsgBoxPrompt::s_runner;

const char* const CAddTrendDlg::kAlertNames[4] = {"On All Violations", "On First Violation", "While Violated",
                                                  "No Violation Alerts"};
const char* const CAddTrendDlg::kSharingNames[3] = {"Private", "Shared", "Read Only"};

namespace {

std::string Price2(double value, const char* label) {
    char text[96];
    std::snprintf(text, sizeof text, "%0.2f - %s", value, label);
    return text;
}

} // namespace

int CAddTrendDlg::DoModal() { return RunDialogCopy(*this, s_runner); }

std::string CAddTrendDlg::LinePriceText() const {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(m_linePrice));
    return text;
}

std::vector<std::string> CAddTrendDlg::PriceChoices() const {
    // Written as a negated comparison so that a NaN price also gives no entries.
    if (!m_pricePointsGiven || !(m_linePrice > 0.0001f)) return {};
    return {Price2(m_linePrice, "Line Price"),
            Price2(m_lowRange, "Low Range"),
            Price2(m_highRange, "High Range"),
            Price2((static_cast<double>(m_lowRange) + m_highRange) / 2, "Mid Range"),
            Price2(m_lowPoint, "Low Pt"),
            Price2(m_highPoint, "High Pt"),
            Price2((static_cast<double>(m_highPoint) + m_lowPoint) / 2, "Mid Pt"),
            Price2(m_lastPoint, "Last Pt")};
}

// The caller must have updated m_autoColour first, since the black rule reads it.
void CAddTrendDlg::Accept(pv::gfx::COLORREF wellColour, int sharing, const std::string& priceText) {
    m_colour = wellColour;
    if (!m_autoColour && m_colour == 0) m_colour = 1;
    if (sharing >= 0 && sharing <= 2) m_access = sharing;
    if (!m_pricePointsGiven) return;
    // "25.10 - Low Range" is cut to "25.10 " and trimmed to "25.10". Text starting with '-' ends
    // up empty, so negative prices are ignored.
    std::string text = priceText.substr(0, priceText.find('-'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    // Comparing the two-decimal text, not the float, keeps a line price of 25.1034 from being
    // rounded to 25.10 when the user leaves it alone.
    if (start == text.size() || strcasecmp(text.c_str(), LinePriceText().c_str()) == 0) return;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str() + start, &end);
    // Trailing characters, overflow, NaN and values above 1e9 all leave the price and its changed
    // flag untouched.
    if (errno != 0 || end == text.c_str() + start || *end != '\0' || !(value > 0.0001) || value > 1e9) return;
    m_linePrice = static_cast<float>(value);
    m_priceChanged = 1;
}

int CMsgBoxPrompt::DoModal() { return RunDialogCopy(*this, s_runner); }
