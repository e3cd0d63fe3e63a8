/*
 * Turns the server's replies about list conditions into grid rows and a preset menu, and turns
 * grid rows back into call texts. ReadConditions fills a GRID from a stored list; PresetMenu gives
 * each catalogue row a command number, and ApplyPreset copies the catalogue row picked into the
 * grid. ConditionCall then makes one call per usable row. The functions keep no state between
 * calls: the caller owns the grid and must use the same catalogue for the menu and for the pick.
 */
#include "filters/ListConditions.h"

#include "server/CallBuilder.h"
#include "server/ResultSet.h"
#include "server/SessionText.h"

#include <charconv>
#include <cstdint>

namespace listconditions {

namespace {

// A whole number in 32 bits, blanks around it allowed.
std::optional<int> WholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus, so the plus is removed first: "+5" gives 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end pointer must reach the end of the text, otherwise "12x" would pass as 12.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The same holds for the three lists below.
const std::vector<std::string>& Operators() {
    static const std::vector<std::string> v = {"=", ">=", ">", "<=", "<", "<>", "LIKE"};
    return v;
}
const std::vector<std::string>& SortOrders() {
    static const std::vector<std::string> v = {"DESC", "ASC"};
    return v;
}
const std::vector<std::string>& Actions() {
    static const std::vector<std::string> v = {"REPLACE", "ADD", "DELETE", "OR"};
    return v;
}
const std::vector<std::string>& Headers() {
    static const std::vector<std::string> v = {"Condition", ">/<", "Val1", ">/<", "Val2",
                                               "Sort",      "Limit", "+/-", "Count", "Val ID"};
    return v;
}

GRID::GRID() = default;

int GRID::FirstEmptyRow() const {
    // Only the condition cell decides, so a gap between used rows is found before the rows after
    // it. Rows count from 1, which leaves 0 free to mean a full grid.
    for (int r = 1; r <= kRows; ++r)
        if (Cell(r, kColCondition).empty()) return r;
    return 0;
}

std::string ViewCall(int instance) { return BuildCall("work_data_array_view_detail", instance); }
std::string LookupCall() { return BuildCall("lookup", "Data Array"); }
std::string ClearCall(int instance) { return BuildCall("work_list_clear", instance); }

std::optional<std::string> ConditionCall(const ROW& row, int instance) {
    const std::string& idText = row[kColArrayId - 1];
    if (idText.empty()) return std::nullopt;
    const auto id = WholeNumber(idText);
    if (!id) return std::nullopt;
    // A blank limit is sent as 0, but one that can't be read drops the whole row.
    int limit = 0;
    if (!row[kColLimit - 1].empty()) {
        const auto l = WholeNumber(row[kColLimit - 1]);
        if (!l) return std::nullopt;
        limit = *l;
    }
    CallBuilder b("data_array_list");
    // Values go before their operators, unlike the grid's column order. For id 12, ">=" 5, no
    // second bound, instance 3, ADD, DESC and a blank limit, the arguments are 12, 5, >=, NULL,
    // NULL, 3, ADD, DESC, 0.
    b.Spaced().Int(*id).Str(row[kColVal1 - 1]).Str(row[kColOp1 - 1]);
    // The second bound needs both value and operator; two NULLs otherwise hold the places, so the
    // later arguments don't shift.
    if (!row[kColVal2 - 1].empty() && !row[kColOp2 - 1].empty())
        b.Str(row[kColVal2 - 1]).Str(row[kColOp2 - 1]);
    else
        b.Null().Null();
    b.Int(instance).Str(row[kColAction - 1]).Str(row[kColSort - 1]).Int(limit);
    return b.Text();
}

// Doesn't empty the grid first: rows past the reply, and second bounds or limits that come back
// blank, keep their old text. Pass a new GRID to get the server's rows alone.
void ReadConditions(const CResultSet* set, GRID* grid) {
    if (!set) return;
    const int rows = set->GetStoredRowCount() < kRows ? set->GetStoredRowCount() : kRows;
    for (int r = 0; r < rows; ++r) {
        ROW& row = grid->rows[static_cast<size_t>(r)];
        row[kColCondition - 1] = set->GetField(r, "data_array_desc");
        row[kColOp1 - 1] = set->GetField(r, "range_1_operator");
        row[kColVal1 - 1] = set->GetField(r, "range_1_param");
        const std::string second = set->GetField(r, "range_2_param");
        if (!second.empty()) {
            row[kColVal2 - 1] = second;
            row[kColOp2 - 1] = set->GetField(r, "range_2_operator");
        }
        row[kColSort - 1] = set->GetField(r, "sort_order");
        row[kColAction - 1] = set->GetField(r, "work_list_action");
        const std::string limit = set->GetField(r, "limit_count");
        if (!limit.empty()) row[kColLimit - 1] = limit;
        row[kColCount - 1] = set->GetField(r, "result_count");
        row[kColArrayId - 1] = set->GetField(r, "data_array_id");
    }
}

std::vector<MENU_ITEM> PresetMenu(const CResultSet* catalog) {
    std::vector<MENU_ITEM> categories;
    if (!catalog) return categories;
    const int idCol = catalog->FindColumn("data_array_id");
    if (idCol < 0) return categories;
    std::string category;
    bool haveArray = false;
    std::string arrayId;
    const int rows = catalog->GetStoredRowCount();
    // The command range has room for catalogue rows 0 to 1000; later rows get no menu entry.
    for (int r = 0; r < rows && r <= kPresetLast - kPresetFirst; ++r) {
        const std::string id = catalog->GetCell(r, idCol);
        if (id.empty() || ReplyAtoi(id) < 0) continue;
        // Grouping compares only with the row before, so the catalogue must keep the rows of one
        // array, and of one category, together; otherwise a heading appears twice.
        if (!haveArray || id != arrayId) {
            const std::string cat = catalog->GetField(r, "category");
            if (categories.empty() || !session_text::EqualNoCase(cat, category)) {
                categories.push_back({cat, 0, {}});
                category = cat;
            }
            categories.back().children.push_back({catalog->GetField(r, "data_array_desc"), 0, {}});
            arrayId = id;
            haveArray = true;
        }
        // The command counts skipped rows too, so command minus kPresetFirst is the index
        // ApplyPreset expects: row 3 gives 35735.
        categories.back().children.back().children.push_back(
            {catalog->GetField(r, "range_preset_name"), kPresetFirst + r, {}});
    }
    return categories;
}

int ApplyPreset(const CResultSet* catalog, int index, bool ctrl, GRID* grid) {
    if (!catalog || index < 0 || index >= catalog->GetStoredRowCount()) return 0;
    int target = grid->FirstEmptyRow();
    if (target == 0) target = kRows;
    auto cell = [&](int col) -> std::string& { return grid->Cell(target, col); };
    cell(kColCondition) = catalog->GetField(index, "data_array_desc");
    // A boolean preset gets "=" whatever operator the catalogue holds, and its second range isn't
    // read.
    if (session_text::EqualNoCase(catalog->GetFieldView(index, "param_type"), "boolean")) {
        cell(kColOp1) = "=";
        cell(kColVal1) = catalog->GetField(index, "range_1_param");
    } else {
        cell(kColOp1) = catalog->GetField(index, "range_1_operator");
        cell(kColVal1) = catalog->GetField(index, "range_1_param");
        const std::string second = catalog->GetField(index, "range_2_param");
        if (!second.empty()) {
            cell(kColOp2) = catalog->GetField(index, "range_2_operator");
            cell(kColVal2) = second;
        }
    }
    cell(kColSort) = catalog->GetField(index, "default_sort_order");
    cell(kColLimit) = "0";
    cell(kColAction) = ctrl ? "OR" : "ADD";
    cell(kColArrayId) = catalog->GetField(index, "data_array_id");
    return target;
}

} // namespace listconditions
