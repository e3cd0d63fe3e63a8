// The decisions of the custom filter editor.
#include "shell/CustomFilterEdit.h"

#include <gtest/gtest.h>

namespace {

using namespace customedit;

TEST(CustomFilterEdit, ReadingBounds) {
    const struct {
        const char* text;
        bool has;
        float value;
    } cases[] = {{"2.5m", true, 2500000.0f}, {"10K", true, 10000.0f}, {"1b", true, 1000000000.0f},
                 {"abc", true, 0.0f},        {"", false, 0.0f},       {"12.75", true, 12.75f},
                 {"1.5M", true, 1500000.0f}, {"-3", true, -3.0f},     {"k", true, 0.0f}};
    for (const auto& c : cases) {
        // Starts at -1, a value no case expects, so the empty text has to write 0 through the
        // pointer even though it returns false.
        float v = -1;
        // The result tells whether any text was given, not whether it was a number: "abc" and "k"
        // return true with a bound of 0.
        EXPECT_EQ(ReadBound(c.text, &v), c.has) << c.text;
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
}

TEST(CustomFilterEdit, ShowingBounds) {
    EXPECT_EQ(BoundText(3, 1500000000.0f), "1.5B");
    EXPECT_EQ(BoundText(77, 250000.0f), "250.0K");
    EXPECT_EQ(BoundText(76, 12.5f), "12.50");   // two decimals
    EXPECT_EQ(BoundText(44, 80.0f), "80");      // none
    EXPECT_EQ(BoundText(65, 12.34f), "12.3");   // one
    EXPECT_EQ(Presets(3).front(), "10M");
    // Fields 77 and 30 must offer the same preset list, while field 0 has none.
    EXPECT_EQ(Presets(77), Presets(30));
    EXPECT_TRUE(Presets(0).empty());
}

TEST(CustomFilterEdit, UneditedBoundsKeepTheirFullValue) {
    CCustomFilter f;
    f.m_title = "Big";
    f.m_items = {{3, 1, 0, 1234567890.0f, 0}, {24, 1, 0, 5, 0}, {120, 1, 0, 1, 0}};
    CEditFilterRangeModel m;
    m.Load(f);
    EXPECT_EQ(m.CellText(3, false), "1.2B");
    // Storing the grid as shown keeps 1,234,567,890.
    m.StoreCell(3, false, m.CellText(3, false));
    // The minimum was just stored as its own display text. Parsing "1.2B" would give
    // 1,200,000,000, so a cell whose text still matches what is shown has to leave the record
    // alone.
    m.StoreCell(3, true, "");
    EXPECT_EQ(m.Record(3).minimum, 1234567890.0f);
    // A typed change takes the typed value.
    m.StoreCell(1, true, "25");
    EXPECT_EQ(m.ConditionLines(), (std::vector<std::string>{"Market Cap :  min 1.2B", "P/E (Trail.) :  max 25.00"}));
    // Field 3 comes before field 1, so the selection follows neither field number nor, here, the
    // order of typing. Emptying the only bound of field 1 below drops it from the selection.
    EXPECT_EQ(m.Fields(kSelected), (std::vector<int>{3, 1}));
    m.StoreCell(1, true, "");
    EXPECT_EQ(m.Fields(kSelected), std::vector<int>{3});
    m.m_passAll = 0;
    // The filter's items are replaced, not merged: three went in at Load, and only field 3 still
    // has a bound.
    m.ApplyTo(f);
    ASSERT_EQ(f.GetItemCount(), 1);  // fields 24 and 120 are gone
    EXPECT_EQ(f.GetItem(0)->minimum, 1234567890.0f);
    EXPECT_EQ(f.m_passAll, 0);
    EXPECT_TRUE(f.m_modified);
}

TEST(CustomFilterEdit, ClearEmptiesTitleBoundsAndPath) {
    CCustomFilter f;
    f.m_path = "/tmp/x.cfi";
    f.m_items = {{5, 1, 1, 1, 2}};
    CEditFilterRangeModel m;
    m.Load(f);
    m.Clear();
    EXPECT_TRUE(m.ConditionLines().empty());
    // Clearing empties the bounds but keeps the record, which can still be looked up by its field
    // number.
    EXPECT_EQ(m.Record(5).field, 5);
    m.ApplyTo(f);
    EXPECT_TRUE(f.m_path.empty());
    EXPECT_EQ(f.GetItemCount(), 0);
    EXPECT_EQ(CategoryNames().size(), 10u);
    EXPECT_EQ(m.Fields(0).size(), 80u);
}

} // namespace
