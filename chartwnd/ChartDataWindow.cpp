/*
 * Keeps the last bar, two-value or area record and turns it into a two-column table of texts.
 * SetData or SetMeasure stores the record and sets the mode; the row count, labels, values and
 * wanted size follow from that mode, and Paint draws label and value row by row. OnCreate measures
 * the font, so it has to run before LayoutSize fits the text; until then the class defaults apply.
 * For each mode the row count, label list and value order must stay in step, since they are
 * matched by index alone.
 */
#include "chartwnd/ChartDataWindow.h"
#include "platform/base/Printf.h"

#include "shell/KestroConfig.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using pv::gfx::Rect;

constexpr pv::gfx::COLORREF kFace = 0xC0C0C0;
constexpr pv::gfx::COLORREF kShadow = 0x808080;

using pv::Printf;

// Takes yyyymmdd apart by division: 20240315 gives "03/15/24". Nothing is checked, so a date of 0
// comes out as "00/00/00".
std::string DateText(int ymd) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", (ymd / 100) % 100, ymd % 100, (ymd / 10000) % 100);
    return buf;
}

// 935 gives "09:35". Zero or less counts as no time and gives an empty text, so a midnight bar
// stored as 0 shows no time either.
std::string TimeText(int hhmm) {
    if (hhmm <= 0) return std::string();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", hhmm / 100, hhmm % 100);
    return buf;
}

std::string Price(float v) { return CKestroConfig::FormatPrice(v, 0); }
std::string Change(float v) { return CKestroConfig::FormatPrice(v, 1); }
std::string Large(float v) { return CKestroConfig::FormatLargeNumber(v, 1); }

// Row r of this list names entry r of Values(). Here that is eight quote rows, three averages, two
// bands and three volume rows, 16 in all; a label added or moved needs the same change in Values()
// and PopQuoteRows().
const char* const kDaily[] = {"Symbol", "Date", "Open", "High", "Low", "Last", "Chg", "% Chg",
                              "MA200", "MA50", "MA21", "UB", "LB", "Vol", "Vol 50", "Vol%"};
const char* const kWeekly[] = {"Symbol", "Date", "Open", "High", "Low", "Last", "Chg", "% Chg",
                               "MA104", "MA52", "MA26", "Vol"};
const char* const kMonthly[] = {"Symbol", "Date", "Open", "High", "Low", "Last", "Chg", "% Chg",
                                "MA48", "MA24", "MA12", "Vol"};
const char* const kIntraday[] = {"Symbol", "Date", "Time", "Open", "High", "Low", "Last", "Chg", "% Chg", "Vol"};
const char* const kTwo[] = {"Date", "Data 1", "Data 2"};
const char* const kArea[] = {"Symbol", "Start Date", "End Date", "Trading Days", "Calendar Days",
                             "Top Price", "Bottom Price", "Price Diff", "Pct Up", "Pct Down",
                             "High Price", "Low Price", "Avg Price", "Avg Vol"};

// Taking the array by reference keeps its length N, so a list can grow without a count to update
// here.
template <std::size_t N>
std::vector<std::string> List(const char* const (&labels)[N]) {
    return std::vector<std::string>(labels, labels + N);
}

} // namespace

pv::gfx::LogFont PopQuoteFont() { return pv::gfx::PointFont(80, "MS Sans Serif", 96, pv::gfx::FW_NORMAL); }

int PopQuoteRows(int mode) {
    switch (mode) {
    case 0: return 16;
    case 1:
    case 2: return 12;
    case 3:
    case 4:
    case 5:
    case 6: return 10;
    case kPopupTwoValueKind: return 3;
    default: return 14;
    }
}

// Clearing by bytes holds only while CHART_BAR_VALUES stays plain data; a std::string member in it
// would be corrupted.
CPopQuoteCore::CPopQuoteCore() { std::memset(&m_bar, 0, sizeof m_bar); }

void CPopQuoteCore::OnCreate(pv::gfx::Canvas& dc) {
    const int saved = dc.SaveDC();
    dc.SelectFont(PopQuoteFont());
    pv::gfx::TextMetrics tm;
    if (dc.GetTextMetrics(tm)) {
        m_textHeight = tm.tmHeight;
        // The 2 extra pixels hold the separator line that Paint draws under a row.
        m_rowHeight = tm.tmHeight + 2;
        m_avgCharWidth = tm.tmAveCharWidth;
    }
    // The columns are sized from sample texts, not from the values, so the bar keeps its width as
    // quotes change. The 4 pixels added are the gap in which Paint draws the vertical divider.
    m_labelWidth = dc.GetTextExtent(m_mode == kPopupAreaKind ? "Calendar Dayss " : "WTWTW").cx + 4;
    m_valueWidth = dc.GetTextExtent("10000.000").cx;
    dc.RestoreDC(saved);
}

// The mode alone decides what the untyped pointer is cast to, so a record of the wrong type for
// its mode is undefined behavior. A mode outside 0 to 7 or a null record leaves everything as it
// was and returns false.
bool CPopQuoteCore::SetData(int mode, const void* record) {
    if (mode < 0 || mode > kPopupTwoValueKind || !record) return false;
    if (mode == kPopupTwoValueKind) {
        m_two = *static_cast<const POPUP_TWO_VALUES*>(record);
        m_symbol = m_two.symbol;
    } else {
        const auto* r = static_cast<const CHART_BAR_VALUES*>(record);
        m_bar = *r;
        // Ends the text inside the array before it is copied to m_symbol, in case the record fills
        // it without a terminator.
        m_bar.symbol[sizeof m_bar.symbol - 1] = '\0';
        if (mode < 3) m_bar.time = 0;
        m_symbol = m_bar.symbol;
    }
    // The values are already stored here; false just tells the caller that the row count, and so
    // the size, is unchanged.
    if (mode == m_mode) return false;
    m_mode = mode;
    m_rows = PopQuoteRows(mode);
    return true;
}

// The mode changes even when `stats` is null, which lets an empty area bar get its 14 rows before
// the first drag. Without `dc` the label column keeps its earlier width.
void CPopQuoteCore::SetMeasure(const AREA_STATS* stats, pv::gfx::Canvas* dc) {
    m_mode = kPopupAreaKind;
    if (stats) {
        m_area = *stats;
        m_symbol = m_area.symbol;
    }
    m_rows = PopQuoteRows(kPopupAreaKind);
    if (dc) {
        const int saved = dc->SaveDC();
        dc->SelectFont(PopQuoteFont());
        m_labelWidth = dc->GetTextExtent("Calendar Dayss ").cx + 4;
        m_valueWidth = dc->GetTextExtent("10000.000").cx;
        dc->RestoreDC(saved);
    }
}

std::vector<std::string> CPopQuoteCore::Labels() const {
    switch (m_mode) {
    case 0: return List(kDaily);
    case 1: return List(kWeekly);
    case 2: return List(kMonthly);
    case 3:
    case 4:
    case 5:
    case 6: return List(kIntraday);
    case kPopupTwoValueKind: return List(kTwo);
    default: return List(kArea);
    }
}

std::vector<std::string> CPopQuoteCore::Values() const {
    std::vector<std::string> v;
    if (m_mode == kPopupTwoValueKind) {
        // Magnitudes below 0.00001 are shown as a bare "0" instead of going through the price
        // format.
        auto value = [](float f) { return std::fabs(f) < 0.00001f ? std::string("0") : Price(f); };
        return {DateText(m_two.date), value(m_two.value1), value(m_two.value2)};
    }
    // One empty text per row: the labels stay visible while their values are blank.
    if (m_symbol.empty()) return std::vector<std::string>(static_cast<std::size_t>(m_rows));
    if (m_mode == kPopupAreaKind) {
        const AREA_STATS& a = m_area;
        const float diff = a.top - a.bottom;
        // Pct Up is measured from the bottom price and Pct Down from the top: top 55 and bottom 50
        // give a difference of 5.00, "10.0%" up and "-9.1%" down. A base of 0.001 or less gives
        // "NA", which avoids dividing by zero.
        return {a.symbol,
                DateText(a.startDate),
                DateText(a.endDate),
                std::to_string(a.tradingDays),
                std::to_string(a.calendarDays),
                Printf("%0.2f", a.top),
                Printf("%0.2f", a.bottom),
                Printf("%0.2f", diff),
                a.bottom > 0.001f ? Printf("%0.1f%%", diff / a.bottom * 100.0) : std::string("NA"),
                a.top > 0.001f ? Printf("%0.1f%%", diff / a.top * -100.0) : std::string("NA"),
                Printf("%0.2f", a.high),
                Printf("%0.2f", a.low),
                Printf("%0.2f", a.avgClose),
                Large(a.avgVolume)};
    }
    const CHART_BAR_VALUES& b = m_bar;
    v.push_back(m_symbol);
    v.push_back(DateText(b.date));
    // The time row exists just in the intraday list, so the same mode test has to hold here and in
    // Labels().
    if (m_mode >= 3) v.push_back(TimeText(b.time));
    v.push_back(Price(b.open));
    v.push_back(Price(b.high));
    v.push_back(Price(b.low));
    v.push_back(Price(b.close));
    v.push_back(Change(b.netChange));
    v.push_back(Printf("%+0.1f", b.percentChange));
    if (m_mode <= 2) {
        // The label lists have three average rows, so `average` must hold three entries or the
        // rows below shift against their labels.
        for (float a : b.average) v.push_back(Printf("%0.3f", a));
        if (m_mode == 0) {
            v.push_back(Printf("%0.3f", b.upperBand));
            v.push_back(Printf("%0.3f", b.lowerBand));
        }
    }
    v.push_back(Large(b.volume));
    if (m_mode == 0) {
        v.push_back(Large(b.averageVolume));
        v.push_back(Printf("%0.1f", b.volumePercent));
    }
    return v;
}

// The last row has no separator, hence the 2 pixels less: with the defaults, 16 rows of 15 give a
// height of 238 and the width is 50 + 60 = 110.
pv::gfx::Size CPopQuoteCore::LayoutSize() const {
    return {m_labelWidth + m_valueWidth, m_rows * m_rowHeight - 2};
}

void CPopQuoteCore::Paint(pv::gfx::Canvas& dc, int w, int h) const {
    using namespace pv::gfx;
    const int saved = dc.SaveDC();
    dc.FillSolidRect({0, 0, w, h}, kFace);
    dc.SetTextColor(kBlack);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(PopQuoteFont());
    // Draws one separator fewer than there are rows. With a row height of 15 the first spans y 13
    // to 15, just above the second row's text.
    for (int r = 0; r + 1 < m_rows; ++r) {
        const int y = (r + 1) * m_rowHeight - 2;
        dc.Draw3dRect({0, y, w, y + 2}, kShadow, kWhite);
    }
    dc.Draw3dRect({m_labelWidth - 4, 0, m_labelWidth - 2, h}, kShadow, kWhite);
    const std::vector<std::string> labels = Labels();
    const std::vector<std::string> values = Values();
    const unsigned format = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    // Both lists are checked against r, so a list shorter than m_rows leaves blank cells rather
    // than reading past its end.
    for (int r = 0; r < m_rows && r < static_cast<int>(labels.size()); ++r) {
        Rect cell{0, r * m_rowHeight, m_labelWidth - 4, (r + 1) * m_rowHeight - 2};
        dc.DrawText(labels[static_cast<std::size_t>(r)], cell, format);
        if (r < static_cast<int>(values.size())) {
            Rect value{m_labelWidth, cell.top, m_labelWidth + m_valueWidth, cell.bottom};
            dc.DrawText(values[static_cast<std::size_t>(r)], value, format);
        }
    }
    dc.RestoreDC(saved);
}
