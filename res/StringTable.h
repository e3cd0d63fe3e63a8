#pragma once
// The string table of the shell: captions and texts looked up by their ids.
#include <string_view>

namespace res {

struct StringEntry {
    int id;
    const char* text;
};

inline constexpr StringEntry kStrings[] = {
    {120, "Creating Report"},
    {122, "Loading Position Data"},
    {123, "Loading Comparison Data"},
    {128, "KESTRO"},
    {502, "Running Trendline Analysis"},
    {3000, "Applying Custom Filter"},
    {3001, "Loading Daily Data"},
    {3002, "Loading Weekly Data"},
    {3003, "Loading Monthly Data"},
    // multi-security charts: the chart data table
    {3004, "Initializing Interval Data"},
    {3053, "No Active Chart Window Found"},
    {3007, "Filtering for Lower Highs"},
    {3231, "Building ATR Table"},
    {5180, "Loading Indices"},
    {20538, "Customize"},
    {32955, "Commands"},
};

// The text of string `id`, empty when the table has none.
inline std::string_view LoadString(int id) {
    for (const StringEntry& e : kStrings)
        if (e.id == id)
            return e.text;
    return {};
}

} // namespace res
