/*
 * Holds the tables and the editing model behind a custom filter's minimum and maximum bounds. Load
 * lays a filter's items over one record per field, CellText and StoreCell translate between a
 * record and the text of a cell, and ApplyTo writes the bounded fields back into a filter. The
 * edited filter is untouched until ApplyTo runs. ReadBound and BoundText are the two directions of
 * the number format.
 */
#include "shell/CustomFilterEdit.h"

#include "shell/KestroConfig.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace customedit {

namespace {

// The row index is the category number, so rows must stay in the order of CategoryNames. The last
// name, "Currently Selected", has no row because Fields works it out from the records. A field may
// stand in several rows, as 68 and 34 do.
const std::vector<std::vector<int>>& CategoryTable() {
    static const std::vector<std::vector<int>> table = {
        customfilter::FieldOrder(),
        {76, 3, 9, 13, 14, 57, 56, 10, 15, 16, 58, 59},
        {4, 5, 68, 15, 11, 61, 21, 23},
        {0, 1, 34, 35, 38, 39, 36, 37, 51, 52, 40, 41, 53, 12, 20, 26, 27, 28, 29, 62, 63, 64, 69, 70, 71, 72, 47, 48,
         73, 75, 80, 42, 43},
        {34, 35, 38, 39, 36, 37, 51, 52, 40, 41, 53, 69, 70, 71, 72},
        {1, 68, 14, 56, 10, 15, 60},
        {2, 7, 8, 49, 50, 54},
        {30, 31, 32, 33, 9},
        {17, 18, 19, 55, 16, 22, 44, 45, 46, 65, 67, 74, 77, 78, 79, 81},
    };
    return table;
}

// The number at the start of a text (0 when none).
double Leading(const std::string& text) {
    const char* s = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    // strtod leaves end at the start when it finds no number; text after a number is ignored, so
    // "12 abc" gives 12.
    return end == s ? 0.0 : v;
}

} // namespace

const std::vector<std::string>& CategoryNames() {
    static const std::vector<std::string> names = {"All",    "Valuation", "Sales",          "EPS",
                                                   "EPS Forecast", "Ratios", "Dividend", "Short Interest",
                                                   "Miscellaneous", "Currently Selected"};
    return names;
}

bool IsLargeNumberField(int field) { return customfilter::StoredInMillions(field); }

// The entries are texts that ReadBound understands, so "10K" is stored as 10000. A field without a
// case gets an empty list.
const std::vector<std::string>& Presets(int field) {
    static const std::vector<std::string> none;
    static const std::vector<std::string> price = {"0", "0.5", "1", "5", "10", "15", "20", "30", "40", "50", "75",
                                                   "100"};
    static const std::vector<std::string> volume = {"0", "10K", "50K", "100K", "500K", "1M", "5M", "10M", "50M",
                                                    "100M"};
    static const std::vector<std::string> cap = {"10M", "100M", "250M", "500M", "1B", "5B", "10B", "50B", "100B"};
    static const std::vector<std::string> shares = {"5M", "10M", "25M", "50M", "100M", "500M", "1B", "5B", "10B"};
    static const std::vector<std::string> sales = {"0", "5M", "10M", "50M", "100M", "500M", "1B", "5B", "10B", "50B",
                                                   "100B"};
    static const std::vector<std::string> income = {"0", "1M", "5M", "10M", "50M", "100M", "500M", "1B", "5B", "10B"};
    switch (field) {
    case 76: return price;
    case 30: case 77: return volume;
    case 3: return cap;
    case 9: return shares;
    case 4: return sales;
    case 66: return income;
    default: return none;
    }
}

// Only an empty text means "no bound" and gives false; a text without a readable number gives 0
// and true. The first letter found in the order k, m, b sets the factor, and the number is read
// from what stands before it: "2.5M" gives 2500000 and "5 million" gives 5000000.
bool ReadBound(const std::string& text, float* value) {
    if (text.empty()) {
        *value = 0;
        return false;
    }
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double v = 0;
    if (auto k = lower.find('k'); k != std::string::npos)
        v = Leading(lower.substr(0, k)) * 1000.0;
    else if (auto m = lower.find('m'); m != std::string::npos)
        v = Leading(lower.substr(0, m)) * 1000000.0;
    else if (auto b = lower.find('b'); b != std::string::npos)
        v = Leading(lower.substr(0, b)) * 1000000000.0;
    else
        v = Leading(lower);
    *value = static_cast<float>(v);
    return true;
}

std::string BoundText(int field, float value) {
    if (IsLargeNumberField(field)) return CKestroConfig::FormatLargeNumber(value, 1);
    char buf[64];
    // The field kind serves as the number of decimals: with kind 2 a value of 1.5 becomes "1.50".
    std::snprintf(buf, sizeof buf, "%0.*f", CKestroConfig::GetFilterFieldKind(field), static_cast<double>(value));
    return buf;
}

CEditFilterRangeModel::CEditFilterRangeModel() {
    // Each record carries its own index as its field number. Clear preserves that number, and
    // ApplyTo relies on it when it copies records into the filter.
    for (int f = 0; f < customfilter::kFieldCount; ++f) m_records[static_cast<size_t>(f)].field = f;
}

void CEditFilterRangeModel::Load(const CCustomFilter& filter) {
    m_title = filter.m_title;
    // Items with a field number outside the table are skipped, which keeps the index valid. If a
    // field occurs twice, the later item wins.
    for (const CUSTOM_FILTER_ITEM& i : filter.m_items)
        if (i.field >= 0 && i.field < customfilter::kFieldCount) m_records[static_cast<size_t>(i.field)] = i;
}

std::vector<int> CEditFilterRangeModel::Fields(int category) const {
    if (category >= 0 && category < kSelected) return CategoryTable()[static_cast<size_t>(category)];
    std::vector<int> out;
    if (category != kSelected) return out;
    for (int f : customfilter::FieldOrder())
        if (Record(f).hasMin || Record(f).hasMax) out.push_back(f);
    return out;
}

std::string CEditFilterRangeModel::CellText(int field, bool maximum) const {
    const CUSTOM_FILTER_ITEM& r = Record(field);
    // A missing bound shows as an empty cell, which keeps it apart from a bound of 0.
    if (maximum ? !r.hasMax : !r.hasMin) return {};
    return BoundText(field, maximum ? r.maximum : r.minimum);
}

void CEditFilterRangeModel::StoreCell(int field, bool maximum, const std::string& text) {
    // An unchanged cell must not be read back, because its text may be rounded: 1.234 shown as
    // "1.23" would otherwise be stored as 1.23.
    if (field < 0 || field >= customfilter::kFieldCount || text == CellText(field, maximum)) return;
    CUSTOM_FILTER_ITEM& r = m_records[static_cast<size_t>(field)];
    float value = 0;
    const bool has = ReadBound(text, &value);
    (maximum ? r.hasMax : r.hasMin) = has ? 1 : 0;
    (maximum ? r.maximum : r.minimum) = value;
}

std::vector<std::string> CEditFilterRangeModel::ConditionLines() const {
    std::vector<std::string> lines;
    for (int f : customfilter::FieldOrder()) {
        const CUSTOM_FILTER_ITEM& r = Record(f);
        std::string line;
        // A field with both bounds gives one line, such as "Name :  min 5, max 10"; with only a
        // maximum the name is put before "max" instead.
        if (r.hasMin) line = std::string(customfilter::FieldName(f)) + " :  min " + CellText(f, false);
        if (r.hasMax)
            line += line.empty() ? std::string(customfilter::FieldName(f)) + " :  max " + CellText(f, true)
                                 : ", max " + CellText(f, true);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

void CEditFilterRangeModel::Clear() {
    m_cleared = true;
    // Bounds and their flags go to zero, but the field number stays.
    for (CUSTOM_FILTER_ITEM& r : m_records) r = CUSTOM_FILTER_ITEM{r.field, 0, 0, 0, 0};
    m_title.clear();
}

void CEditFilterRangeModel::ApplyTo(CCustomFilter& filter) const {
    filter.m_title = m_title;
    filter.m_passAll = m_passAll;
    filter.m_modified = true;
    filter.m_items.clear();
    // The items are rebuilt in display order, and a field with neither bound is left out.
    for (int f : customfilter::FieldOrder())
        if (Record(f).hasMin || Record(f).hasMax) filter.m_items.push_back(Record(f));
    // After Clear the filter also loses its path, so it no longer refers to the file it came from.
    if (m_cleared) filter.m_path.clear();
}

} // namespace customedit
