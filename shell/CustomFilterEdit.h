#pragma once
// The decisions of "Edit Custom Filter": the field categories, how a bound is
// shown (a scale letter with one decimal for the large-number fields, else
// the field's decimal places) and read back ("2.5m", "10K", "1b"), the
// preset choices, the conditions list, and the 82 range records the dialog
// edits. A cell whose text the user did not change keeps its full value.
#include "filters/CustomFilter.h"

#include <array>
#include <string>
#include <vector>

namespace customedit {

inline constexpr int kCategoryCount = 10;
inline constexpr int kSelected = 9;  // "Currently Selected"

const std::vector<std::string>& CategoryNames();
bool IsLargeNumberField(int field);
// The preset choices of a field (empty for most).
const std::vector<std::string>& Presets(int field);
// A cell's text to a bound: false for an empty cell (no bound).
bool ReadBound(const std::string& text, float* value);
std::string BoundText(int field, float value);

class CEditFilterRangeModel {
public:
    CEditFilterRangeModel();
    // Takes the title and the items of fields 0..81.
    void Load(const CCustomFilter& filter);
    // The fields the category shows (kSelected: those with a bound).
    std::vector<int> Fields(int category) const;
    std::string CellText(int field, bool maximum) const;
    // Stores one cell's text; an unchanged text keeps the value.
    void StoreCell(int field, bool maximum, const std::string& text);
    std::vector<std::string> ConditionLines() const;
    void Clear();
    // After OK: the filter's items in the order of "All", its title, pass
    // mode; a cleared filter loses its path.
    void ApplyTo(CCustomFilter& filter) const;
    const CUSTOM_FILTER_ITEM& Record(int field) const { return m_records[static_cast<size_t>(field)]; }

    std::string m_title;
    int m_passAll = 1;
    bool m_cleared = false;

private:
    std::array<CUSTOM_FILTER_ITEM, customfilter::kFieldCount> m_records{};
};

} // namespace customedit
