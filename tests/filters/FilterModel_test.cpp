// Filter models: names, texts, the parameter reply and the store sequence;
// list conditions: call texts, the grid from the server, presets and menu.
#include "filters/FilterModel.h"
#include "filters/ListConditions.h"
#include "server/ResultSet.h"
#include "tests/filters/ReplySets.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace filtermodel;

TEST(FilterModel, NamesAndTexts) {
    // The name is cut to 14 characters and its blanks become underscores: "My Long Term M" is what
    // remains of the title.
    EXPECT_EQ(NameFromTitle("My Long Term Model"), "My_Long_Term_M");
    EXPECT_EQ(NameFromTitle("Short one   "), "Short_one");
    // The cut comes before the trim. The first 14 characters are "Ends blank" and four blanks;
    // trimming first would leave those blanks in place, since the x protects them, and they would
    // end up as trailing underscores.
    EXPECT_EQ(NameFromTitle("Ends blank    x"), "Ends_blank");
    struct Case {
        const char* text;
        int access;
    } access[] = {{"Shared D&E", 4}, {"SHARED", 1}, {"read_only", 2}, {"Public", 3}, {"owner", 0}, {"", 0}};
    // Unknown text such as "owner" and empty text both give 0, so a caller can't tell them apart
    // from the result.
    for (const Case& c : access) EXPECT_EQ(AccessFromText(c.text), c.access) << c.text;
    EXPECT_EQ(TypeFromText("SHORT"), 1);
    EXPECT_EQ(TypeFromText("long"), 0);
    EXPECT_EQ(CycleFromText("Quarterly"), 3);
    EXPECT_EQ(CycleFromText("hourly"), 0);
    // The grid offers five rows more than are filled: 0 gives 5 and 7 gives 12.
    EXPECT_EQ(GridRows(0), 5);
    EXPECT_EQ(GridRows(7), 12);
}

TEST(FilterModel, CallTexts) {
    MODEL m;
    m.title = "My Long Term Model";
    m.type = 1;
    m.cycle = 2;
    // The stop loss is sent as a whole number, and 7.6 becomes 8, so the fraction is not simply
    // cut off.
    m.stopLoss = 7.6f;
    m.access = 3;
    // A model without an id is sent as -1, and its empty name is derived from the title. Once id
    // and name are set, as below, both go out unchanged and the title no longer affects the name.
    EXPECT_EQ(StoreCall(m), "filter_model_set_properties(-1,'My_Long_Term_M','My Long Term Model','SHORT',NULL,'MONTHLY',8,3)");
    m.id = 70002;
    m.name = "Kept";
    EXPECT_EQ(StoreCall(m), "filter_model_set_properties(70002,'Kept','My Long Term Model','SHORT',NULL,'MONTHLY',8,3)");
    // The second member is the source list. 0 means none and is sent as NULL, while 12 in the next
    // call is sent as it stands.
    EXPECT_EQ(AddCall(9, {4, 0, true}), "filter_model_add_param(9,NULL,4,NULL,'Y','ADD',NULL)");
    EXPECT_EQ(AddCall(9, {4, 12, false}), "filter_model_add_param(9,NULL,4,12,'N','ADD',NULL)");
    // A deletion has no source list, so its fourth argument is NULL; otherwise it uses the same
    // server call as an addition, told apart by 'DELETE'.
    EXPECT_EQ(DeleteCall(9, {5, true}), "filter_model_add_param(9,NULL,5,NULL,'Y','DELETE',NULL)");
    EXPECT_EQ(DeleteParamCall(9, 3), "filter_model_delete_param(9,3)");
    EXPECT_EQ(ModelsCall(), "doc_view('MODEL',1,'N')");
    EXPECT_EQ(ParamsCall(9), "filter_model_list(9)");
    EXPECT_EQ(FilterCatalogCall(2), "doc_view('FILTER',2,'Y')");
    EXPECT_EQ(ListCatalogCall(1), "doc_view('LIST',1,'Y')");
}

TEST(FilterModel, ParamsCatalogAndRow) {
    // Action and pass_any are matched without regard to case, and an empty source_list_id reads as
    // no list. The row with "other" belongs to neither list and is there to test the count.
    auto params = Set({"filter_user_id", "source_list_id", "pass_any", "Action"},
                      {{"1", "14", "Y", "add"}, {"2", "", "n", "ADD"}, {"3", "", "y", "delete"}, {"4", "", "", "other"}});
    MODEL m;
    ASSERT_TRUE(ReadParams(params.get(), &m));
    ASSERT_EQ(m.additions.size(), 2u);
    EXPECT_EQ(m.additions[0].listId, 14);
    EXPECT_TRUE(m.additions[0].passAny);
    EXPECT_FALSE(m.additions[1].passAny);
    ASSERT_EQ(m.deletions.size(), 1u);
    EXPECT_TRUE(m.deletions[0].passAny);
    // Store deletes parameters by position from 1 to readParams. If the unknown action were left
    // out of the count, position 4 would survive a save.
    EXPECT_EQ(m.readParams, 4);  // the other action counts
    // A missing reply is reported as failure, unlike a reply that merely holds unfamiliar rows.
    EXPECT_FALSE(ReadParams(nullptr, &m));

    CATALOG c;
    // Four cases: a row with a name, an untitled one, one with neither text, and one whose title
    // stands in for its empty name. The second and third are dropped.
    auto set1 = Set({"Filter Name", "Filter Title", "ID"},
                    {{"Same", "", "1"}, {"", "(Untitled)", "2"}, {"", "", "3"}, {"", "By Title", "4"}});
    auto set2 = Set({"Filter Name", "Filter Title", "ID"}, {{"Same", "", "70001"}});
    // Add appends, so two sets build one catalogue and the order of the calls decides which
    // duplicate is found first.
    c.Add(set1.get(), "Filter Name", "Filter Title");
    c.Add(set2.get(), "Filter Name", "Filter Title");
    EXPECT_EQ(c.names, (std::vector<std::string>{"Same", "By Title", "Same"}));
    // "Same" is listed with ids 1 and 70001. Looking up by name gives 1, but looking up by id
    // still reaches the second entry.
    EXPECT_EQ(c.IdOf("Same"), 1);  // the first in catalogue order
    EXPECT_EQ(c.NameOf(70001), "Same");
    // Misses are quiet: an unknown id gives an empty name and an unknown name gives id 0.
    EXPECT_EQ(c.NameOf(99), "");
    EXPECT_EQ(c.IdOf("none"), 0);

    auto models = Set({"ID", "Title", "Cycle", "Type", "Rights", "Name", "Stop Loss %"},
                      {{"12", "Growth", "weekly", "Short", "Shared D&E", "Growth_M", "12.5"}});
    // The texts are turned into codes on the way in: "weekly" is cycle 1, "Short" is type 1 and
    // "Shared D&E" is access 4. The stop loss keeps its fraction here; it is made whole only in
    // the call text.
    const MODEL row = ModelFromRow(models.get(), 0);
    EXPECT_EQ(row.id, 12);
    EXPECT_EQ(row.cycle, 1);
    EXPECT_EQ(row.type, 1);
    EXPECT_EQ(row.access, 4);
    EXPECT_EQ(row.name, "Growth_M");
    EXPECT_FLOAT_EQ(row.stopLoss, 12.5f);
}

TEST(FilterModel, StoreReplacesEveryParameter) {
    std::vector<std::string> calls;
    int newId = 0;
    // Both functions append to one list, so the order of the property update against the parameter
    // calls can be checked. The update answers with newId, which stays 0 until a test sets it.
    Update update = [&](std::string& call) {
        calls.push_back(call);
        return newId;
    };
    Send send = [&](std::string& call) { calls.push_back(call); };
    // An existing model read with seven parameters, saved with two.
    MODEL m;
    m.id = 30;
    m.name = "M";
    m.title = "T";
    // Ten calls follow: one for the properties, seven deletions for positions 1 to 7, then one
    // addition and one deletion parameter. The old parameters must go first, or the new ones would
    // be removed with them.
    m.readParams = 7;
    m.additions = {{1, 0, false}};
    m.deletions = {{2, true}};
    // The update returns 0 here and the store still succeeds, because the model already has id 30.
    // A returned 0 is a failure just for a new model.
    ASSERT_TRUE(Store(&m, update, send));
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[1], "filter_model_delete_param(30,1)");
    EXPECT_EQ(calls[7], "filter_model_delete_param(30,7)");
    EXPECT_EQ(calls[8], "filter_model_add_param(30,NULL,1,NULL,'N','ADD',NULL)");
    EXPECT_EQ(calls[9], "filter_model_add_param(30,NULL,2,NULL,'Y','DELETE',NULL)");
    EXPECT_EQ(m.readParams, 2);  // a second save replaces these two

    // A new model that got no id sends nothing more.
    calls.clear();
    MODEL fresh;
    fresh.title = "New";
    fresh.additions = {{1, 0, false}};
    EXPECT_FALSE(Store(&fresh, update, send));
    EXPECT_EQ(calls.size(), 1u);
    newId = 41;
    calls.clear();
    // The failed attempt left the model new, so this one sends -1 again and takes over the
    // returned 41 before adding the parameter. Nothing was read for it, so no deletions are sent.
    ASSERT_TRUE(Store(&fresh, update, send));
    EXPECT_EQ(fresh.id, 41);
    EXPECT_EQ(calls, (std::vector<std::string>{"filter_model_set_properties(-1,'New','New','LONG',NULL,'DAILY',0,0)",
                                               "filter_model_add_param(41,NULL,1,NULL,'N','ADD',NULL)"}));
}

using namespace listconditions;

TEST(ListConditions, CallTexts) {
    // The column constants count from 1 as in the grid, while the row array counts from 0, hence
    // the - 1 at each access. The braces leave the cells not set below empty.
    ROW row{};
    row[kColArrayId - 1] = "7";
    row[kColVal1 - 1] = "10";
    row[kColOp1 - 1] = ">";
    row[kColAction - 1] = "ADD";
    row[kColSort - 1] = "DESC";
    // The unset limit is sent as 0, without quotes, and the list id 4 follows the two value and
    // operator pairs.
    EXPECT_EQ(*ConditionCall(row, 4), "data_array_list(7, '10', '>', NULL, NULL, 4, 'ADD', 'DESC', 0)");
    // A second value without its operator: both NULL.
    row[kColVal2 - 1] = "20";
    EXPECT_EQ(*ConditionCall(row, 4), "data_array_list(7, '10', '>', NULL, NULL, 4, 'ADD', 'DESC', 0)");
    // With its operator present, the second pair is sent. The limit is trimmed to 50, and each
    // quote in the value is escaped with a backslash so that it can't end the quoted text.
    row[kColOp2 - 1] = "<";
    row[kColLimit - 1] = " 50 ";
    row[kColVal1 - 1] = "x' OR '1";
    EXPECT_EQ(*ConditionCall(row, 4), "data_array_list(7, 'x\\' OR \\'1', '>', '20', '<', 4, 'ADD', 'DESC', 50)");
    // Refused: no id, an id or a limit that is not a whole number.
    struct Bad {
        // An empty limit was accepted above, so the last two cases are refused for their ids:
        // "1e3" is not plain digits and 99999999999 is too large for an int.
        const char* id;
        const char* limit;
    } bad[] = {{"", "0"}, {"7;", "0"}, {"7", "5 rows"}, {"1e3", ""}, {"99999999999", ""}};
    for (const Bad& b : bad) {
        row[kColArrayId - 1] = b.id;
        row[kColLimit - 1] = b.limit;
        // A refusal is an empty optional, so no call text exists that could be sent by mistake.
        EXPECT_FALSE(ConditionCall(row, 4).has_value()) << b.id << " " << b.limit;
    }
    EXPECT_EQ(ViewCall(3), "work_data_array_view_detail(3)");
    EXPECT_EQ(LookupCall(), "lookup('Data Array')");
    EXPECT_EQ(ClearCall(3), "work_list_clear(3)");
}

TEST(ListConditions, GridFromServerPresetsAndMenu) {
    // The single stored row has an operator without a second value and an empty limit, the two
    // gaps the grid reading has to handle.
    auto stored = Set({"data_array_desc", "range_1_operator", "range_1_param", "range_2_operator", "range_2_param",
                       "sort_order", "work_list_action", "limit_count", "result_count", "data_array_id"},
                      {{"Last Price", ">", "10", "<", "", "DESC", "ADD", "", "120", "1"}});
    GRID grid;
    ReadConditions(stored.get(), &grid);
    EXPECT_EQ(grid.Cell(1, kColCondition), "Last Price");
    EXPECT_EQ(grid.Cell(1, kColOp2), "");  // no second value: no operator
    EXPECT_EQ(grid.Cell(1, kColLimit), "");
    EXPECT_EQ(grid.Cell(1, kColCount), "120");
    // Grid rows count from 1, and the one stored condition fills row 1.
    EXPECT_EQ(grid.FirstEmptyRow(), 2);

    // "Price" and "PRICE" are neighbours with the same array and share a group. The row with id -1
    // is left out of the menu, and "price" comes after another category, so it opens a group of
    // its own.
    auto catalog = Set({"range_preset_name", "category", "data_array_id", "data_array_desc", "param_type",
                        "range_1_operator", "range_1_param", "range_2_operator", "range_2_param", "default_sort_order"},
                       {{"Above 50", "Price", "1", "Last Price", "number", ">", "50", "", "", "DESC"},
                        {"10 to 20", "PRICE", "1", "Last Price", "number", ">=", "10", "<=", "20", "ASC"},
                        {"bad", "Price", "-1", "x", "", "", "", "", "", ""},
                        {"Stocks", "Kind", "3", "Is Stock", "Boolean", "<>", "1", "", "", "ASC"},
                        {"Big", "price", "2", "Volume", "number", ">", "1000000", "", "", "DESC"}});
    // The menu has three levels: category, data array, preset.
    const auto menu = PresetMenu(catalog.get());
    ASSERT_EQ(menu.size(), 3u);  // Price, Kind, price (the category changes with the array)
    EXPECT_EQ(menu[0].text, "Price");
    ASSERT_EQ(menu[0].children.size(), 1u);
    EXPECT_EQ(menu[0].children[0].children.size(), 2u);
    EXPECT_EQ(menu[0].children[0].children[1].command, kPresetFirst + 1);
    // A command is kPresetFirst plus the row in the catalogue, not the position in the menu.
    // "Stocks" is row 3 and keeps + 3 although row 2 is not shown; otherwise ApplyPreset would
    // pick the wrong row.
    EXPECT_EQ(menu[1].children[0].children[0].command, kPresetFirst + 3);
    EXPECT_TRUE(PresetMenu(nullptr).empty());

    // The index is the catalogue row, counted from 0, and the result is the grid row that was
    // filled, counted from 1. Here "10 to 20" lands in row 2, the first empty one.
    EXPECT_EQ(ApplyPreset(catalog.get(), 1, false, &grid), 2);
    EXPECT_EQ(grid.Cell(2, kColOp2), "<=");
    EXPECT_EQ(grid.Cell(2, kColAction), "ADD");
    EXPECT_EQ(grid.Cell(2, kColLimit), "0");
    // Boolean: "=" and the first value; Ctrl gives OR.
    EXPECT_EQ(ApplyPreset(catalog.get(), 3, true, &grid), 3);
    // The catalogue row says "<>", so the "=" shows that the operator of a Boolean preset is
    // replaced rather than copied.
    EXPECT_EQ(grid.Cell(3, kColOp1), "=");
    EXPECT_EQ(grid.Cell(3, kColAction), "OR");
    // Five catalogue rows have indexes 0 to 4. An index past them gives 0, which can't be mistaken
    // for a grid row.
    EXPECT_EQ(ApplyPreset(catalog.get(), 5, false, &grid), 0);
    // Every row used: row 25 is overwritten, its count kept.
    for (int r = 1; r <= kRows; ++r) grid.Cell(r, kColCondition) = "used";
    grid.Cell(kRows, kColCount) = "77";
    EXPECT_EQ(ApplyPreset(catalog.get(), 0, false, &grid), kRows);
    EXPECT_EQ(grid.Cell(kRows, kColCondition), "Last Price");
    EXPECT_EQ(grid.Cell(kRows, kColCount), "77");
}

} // namespace
