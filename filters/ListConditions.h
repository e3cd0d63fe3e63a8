#pragma once
// List conditions, without windows: the conditions on the server's data
// arrays that a work-list instance carries, the grid rows of "Edit List
// Conditions" (filterwnd/ListConditionsDlg.h), the preset catalogue and its
// menu, and the calls that rebuild a list from the rows.
#include <array>
#include <optional>
#include <string>
#include <vector>

class CResultSet;

namespace listconditions {

inline constexpr int kRows = 25;
// Grid columns (1-based).
enum {
    kColCondition = 1,
    kColOp1,
    kColVal1,
    kColOp2,
    kColVal2,
    kColSort,
    kColLimit,
    kColAction,
    kColCount,
    kColArrayId,
    kColumns = kColArrayId
};
// Preset commands: 35732 + the catalogue row, rows 0 to 1000.
inline constexpr int kPresetFirst = 35732;
inline constexpr int kPresetLast = 36732;

const std::vector<std::string>& Operators();
const std::vector<std::string>& SortOrders();
const std::vector<std::string>& Actions();
// The column headers, column 1 first.
const std::vector<std::string>& Headers();

// One grid row: the cells of columns 1 to 10 (index 0 is column 1).
using ROW = std::array<std::string, kColumns>;
struct GRID {
    // Made in ListConditions.cpp: a constructor the compiler can see makes
    // clang 14 try to evaluate the 250 strings at compile time, and it
    // crashes doing so.
    GRID();
    std::array<ROW, kRows> rows{};
    const std::string& Cell(int row, int col) const { return rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)]; }
    std::string& Cell(int row, int col) { return rows[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)]; }
    // The first row (1-based) whose condition cell is empty; 0 when none.
    int FirstEmptyRow() const;
};

std::string ViewCall(int instance);
std::string LookupCall();
std::string ClearCall(int instance);
// The call of one row; none when the row has no data array id, or its id or
// limit is not a whole number.
std::optional<std::string> ConditionCall(const ROW& row, int instance);

// Fills the grid from "work_data_array_view_detail" (at most 25 rows).
void ReadConditions(const CResultSet* set, GRID* grid);

// The "Add" submenu built from the catalogue: categories, their data arrays,
// each array's presets (command kPresetFirst + row).
struct MENU_ITEM {
    std::string text;
    int command = 0;  // 0 for a submenu
    std::vector<MENU_ITEM> children;
};
std::vector<MENU_ITEM> PresetMenu(const CResultSet* catalog);

// Puts catalogue row `index` into the first empty row (row 25 when every row
// is used); `ctrl` makes its action "OR" instead of "ADD". The row filled, 0
// when the index is outside the catalogue.
int ApplyPreset(const CResultSet* catalog, int index, bool ctrl, GRID* grid);

} // namespace listconditions
