#pragma once
// "Add Trendline" (the properties of a trendline) and the yes/no prompt with
// a "do not ask again" check box, without a window toolkit. The opener sets
// the public members, runs DoModal and reads them back after OK; neither
// dialog changes a record itself.
#include "platform/gfx/GdiTypes.h"

#include <functional>
#include <string>
#include <vector>

class CAddTrendDlg {
public:
    static constexpr int kTemplate = 3563;
    static constexpr int kNote = 1586, kExtend = 1587, kAlert = 1588, kAccess = 1488, kAutoColour = 1592,
                         kColour = 1591, kBold = 2199, kPrice = 2197;
    static constexpr int kHelpContext = 8;
    // "Alert:" (violation alert modes 0-3) and "Sharing:" (access 0-2).
    static const char* const kAlertNames[4];
    static const char* const kSharingNames[3];

    std::string m_note;            // "Comment:"
    int m_extend = 0;              // "Auto Extend Trendline"
    int m_alertMode = -1;          // "Alert:" 0-3; negative shown as 0
    int m_access = 0;              // "Sharing:" 0 Private, 1 Shared, 2 Read Only
    int m_autoColour = 0;          // "Auto Color"
    pv::gfx::COLORREF m_colour = 0xFFFFFF;  // "Line Color:"
    int m_bold = 0;                // "Bold Line"
    int m_pricePointsGiven = 0;    // the opener supplies price points (horizontal lines)
    float m_linePrice = 0;         // "Price:"; replaced when the user picks or types another
    float m_lowRange = 0, m_highRange = 0;                 // lowest low, highest high of the range
    float m_highPoint = 0, m_lowPoint = 0, m_lastPoint = 0; // the bar at the line
    int m_priceChanged = 0;        // the user chose another price

    // IDOK (1) after OK with the members updated, IDCANCEL (2) otherwise.
    int DoModal();
    // What shows the dialog (the chart windows' window, or a test's answers).
    // Unset: DoModal answers IDCANCEL.
    static std::function<int(CAddTrendDlg&)> s_runner;

    // ---- decisions of the window ----
    // The "Price:" entries, in order ("%0.2f - Line Price", "- Low Range",
    // "- High Range", "- Mid Range", "- Low Pt", "- High Pt", "- Mid Pt",
    // "- Last Pt"); empty when the price row is hidden (no price points, or a
    // line price of 0.0001 or less).
    std::vector<std::string> PriceChoices() const;
    // The alert item to select (negative: 0) and the sharing item (-1 when
    // the access is 3 or more).
    int AlertSelection() const { return m_alertMode < 0 ? 0 : m_alertMode; }
    int SharingSelection() const { return m_access >= 0 && m_access < 3 ? m_access : -1; }
    // The colour well is enabled exactly while "Auto Color" is cleared.
    bool ColourEnabled() const { return !m_autoColour; }
    // OK, after the window exchanged note, extend, alert, auto colour and
    // bold: `wellColour` the well's colour (pure black becomes 1 unless
    // "Auto Color" is set), `sharing` the "Sharing:" selection (taken when
    // 0-2), `priceText` the "Price:" text (used when price points were given:
    // cut before its first '-', trimmed; a number above 0.0001 that differs
    // from the line price's text becomes the line price and sets price
    // changed; anything else leaves it).
    void Accept(pv::gfx::COLORREF wellColour, int sharing, const std::string& priceText);

private:
    std::string LinePriceText() const;
};

// The yes/no question with a check box that keeps it from being asked again.
class CMsgBoxPrompt {
public:
    static constexpr int kTemplate = 3733;
    static constexpr int kText = 2159, kAskAgain = 2160, kIcon = 1971;

    std::string m_prompt = "Delete Trendlines?";
    int m_askAgain = 0;         // "Prompt to Delete Chart Trendlines"
    std::string m_checkCaption; // empty keeps the template's

    // IDOK (1) for "Yes", IDCANCEL (2) for "No".
    int DoModal();
    static std::function<int(CMsgBoxPrompt&)> s_runner;
};
