/*
 * Holds the decisions behind the property pages: converting the minimum trade size, keeping a grey
 * grid visible and moving field codes between lists. FieldLists is filled by Open and then changed
 * by Add, Insert, Remove and ClearAll, the first three through Take. Throughout, m_marks is true
 * for the codes in m_selected and false for the rest.
 */
#include "libs/tapeline/TickerPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tapeline {

std::string FormatMinTradeSize(double value) {
    char buf[64];
    // The 1e15 limit keeps the digits well inside the buffer; larger, infinite or NaN values are
    // shown as 0.
    std::snprintf(buf, sizeof buf, "%0.0f", std::isfinite(value) && std::fabs(value) < 1e15 ? value : 0.0);
    return buf;
}

double ParseMinTradeSize(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin) return 0;
    while (*end == ' ' || *end == '\t') ++end;
    // Only blanks may follow the number: "500 " gives 500, while "500x" gives 0.
    if (*end != '\0' || !std::isfinite(v) || v < 0) return 0;
    return v;
}

void TickerColors::SetBackground(pv::gfx::COLORREF back) {
    m_clrBack = back;
    // Only a clash changes the grid, and only between the two greys: background 0xC0C0C0 on a grid
    // of 0xC0C0C0 moves the grid to 0x808080.
    if (back != m_clrGrid) return;
    if (m_clrGrid == 0xC0C0C0)
        m_clrGrid = 0x808080;
    else if (m_clrGrid == 0x808080)
        m_clrGrid = 0xC0C0C0;
}

void FieldLists::Open(const std::vector<int>& selected) {
    std::fill(std::begin(m_marks), std::end(m_marks), false);
    m_selected.clear();
    m_available.clear();
    for (const int code : selected) {
        if (code <= 0 || code >= kCodes) continue;
        m_marks[code] = true;
        m_selected.push_back(code);
    }
    for (int code = 1; code < kCodes; ++code)
        if (!m_marks[code]) m_available.push_back(code);
}

std::vector<int> FieldLists::Take(std::vector<int>& from, std::vector<int> positions, std::size_t limit) {
    // Sorting makes the result follow the list's order, and dropping repeats keeps a code from
    // being taken twice. From {1, 2, 4, 7}, positions {3, 1, 1} take {2, 7} and leave {1, 4}.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<int> taken;
    for (const int p : positions) {
        if (p < 0 || p >= static_cast<int>(from.size()) || taken.size() >= limit) continue;
        taken.push_back(from[static_cast<std::size_t>(p)]);
    }
    std::vector<int> kept;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (std::find(taken.begin(), taken.end(), from[i]) == taken.end()) kept.push_back(from[i]);
    from = std::move(kept);
    return taken;
}

bool FieldLists::Add(const std::vector<int>& positions) {
    const std::vector<int> codes = Take(m_available, positions, kCodes);
    for (const int code : codes) {
        m_selected.push_back(code);
        m_marks[code] = true;
    }
    return !codes.empty();
}

bool FieldLists::Insert(int at, const std::vector<int>& positions) {
    // The position must name an existing selected field, so an empty list refuses. This comes
    // before Take, which would already have removed the codes from m_available.
    if (at < 0 || at >= static_cast<int>(m_selected.size())) return false;
    const std::vector<int> codes = Take(m_available, positions, kCodes);
    m_selected.insert(m_selected.begin() + at, codes.begin(), codes.end());
    for (const int code : codes) m_marks[code] = true;
    return !codes.empty();
}

bool FieldLists::Remove(const std::vector<int>& positions) {
    const std::vector<int> codes = Take(m_selected, positions, kCodes);
    for (const int code : codes) {
        // Returned codes go to the end, so the available list need not stay in numeric order;
        // ClearAll rebuilds it in order.
        m_available.push_back(code);
        m_marks[code] = false;
    }
    return !codes.empty();
}

bool FieldLists::ClearAll() {
    m_selected.clear();
    m_available.clear();
    std::fill(std::begin(m_marks), std::end(m_marks), false);
    for (int code = 1; code < kCodes; ++code) m_available.push_back(code);
    return true;
}

} // namespace tapeline
