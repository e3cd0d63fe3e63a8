#include "shell/ToolbarLayout.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Two toolbars; 500 is a combo box that may stand only on toolbar 2.
ToolbarLayout Make() {
    ToolbarLayout t;
    t.AddBar(1, {10, 11, 0, 12});
    t.AddBar(2, {20, 500});
    std::set<int> known{10, 11, 12, 20, 30, 500};
    for (int id = 40000; id < 40200; ++id)
        known.insert(id);
    t.SetCommands(known, {500});
    return t;
}

struct Store {
    std::map<std::string, std::string> values;
    void Write(const ToolbarLayout& t) {
        for (const auto& [k, v] : t.Save())
            values[k] = v;
    }
    std::function<std::string(const std::string&)> Reader() {
        return [this](const std::string& k) {
            auto it = values.find(k);
            return it == values.end() ? std::string() : it->second;
        };
    }
};

} // namespace

TEST(ToolbarLayout, AddRemoveMoveAndResetFollowTheRules) {
    ToolbarLayout t = Make();
    EXPECT_TRUE(t.Add(1, 30, 1));
    EXPECT_EQ(t.Get(1), (ToolbarLayout::Buttons{10, 30, 11, 0, 12}));
    EXPECT_TRUE(t.Add(1, 20, 99)); // beyond the end: at the end
    EXPECT_EQ(t.Get(1).back(), 20);
    // Refused: twice on one toolbar, unknown, a separator, a combo away from home.
    EXPECT_FALSE(t.Add(1, 30, 0));
    EXPECT_FALSE(t.Add(1, 31, 0));
    EXPECT_FALSE(t.Add(1, 0, 0));
    EXPECT_FALSE(t.Add(1, 500, 0));
    EXPECT_FALSE(t.Add(7, 30, 0));
    // A combo may come back to its own toolbar.
    EXPECT_TRUE(t.Remove(2, 1));
    EXPECT_TRUE(t.Add(2, 500, 0));
    EXPECT_EQ(t.Get(2), (ToolbarLayout::Buttons{500, 20}));
    EXPECT_FALSE(t.Remove(2, 2));
    EXPECT_FALSE(t.Remove(2, -1));
    // Move before a later and an earlier place.
    ASSERT_TRUE(t.Move(1, 0, 3)); // 10 before the separator
    EXPECT_EQ(t.Get(1), (ToolbarLayout::Buttons{30, 11, 10, 0, 12, 20}));
    ASSERT_TRUE(t.Move(1, 5, 0));
    EXPECT_EQ(t.Get(1), (ToolbarLayout::Buttons{20, 30, 11, 10, 0, 12}));
    t.Reset(1);
    EXPECT_TRUE(t.IsDefault(1));
}

TEST(ToolbarLayout, SavedFormRoundTripsAndDefaultsWriteNothing) {
    ToolbarLayout t = Make();
    ASSERT_TRUE(t.Add(1, 30, 0));
    ASSERT_TRUE(t.Remove(2, 0));
    ASSERT_TRUE(t.Remove(2, 0)); // toolbar 2 is empty now
    Store s;
    s.Write(t);
    EXPECT_EQ(s.values["Buttons1"], "30,10,11,0,12");
    EXPECT_EQ(s.values["Buttons2"], "-");

    ToolbarLayout u = Make();
    EXPECT_EQ(u.Load(s.Reader()), (std::vector<int>{1, 2}));
    EXPECT_EQ(u.Get(1), t.Get(1));
    EXPECT_TRUE(u.Get(2).empty());

    // Set back to the defaults, the saved values become empty and a later
    // load keeps the defaults.
    u.Reset(1);
    u.Reset(2);
    s.Write(u);
    EXPECT_EQ(s.values["Buttons1"], "");
    ToolbarLayout v = Make();
    ASSERT_TRUE(v.Add(1, 30, 0));
    EXPECT_TRUE(v.Load(s.Reader()).empty());
    EXPECT_TRUE(v.IsDefault(1));
}

TEST(ToolbarLayout, DamagedSavedTextLeavesTheDefaults) {
    const char* damaged[] = {
        "10,,11",  "10,11,",  ",10", "10;11", "10, 11", "-5",     "99999", "123456",
        "10,x",    "31",      "10,10", "500",  "abc",   "10,11,0,12,", "--",
    };
    for (const char* text : damaged) {
        ToolbarLayout t = Make();
        Store s;
        s.values["Buttons1"] = text;
        s.values["Buttons2"] = "20"; // a sound neighbour still loads
        EXPECT_EQ(t.Load(s.Reader()), std::vector<int>{2}) << text;
        EXPECT_TRUE(t.IsDefault(1)) << text;
        EXPECT_EQ(t.Get(2), ToolbarLayout::Buttons{20}) << text;
    }
}

TEST(ToolbarLayout, SavedTextStaysWithinTheProfileLimit) {
    ToolbarLayout t = Make();
    int added = 0;
    for (int id = 40000; id < 40200; ++id)
        added += t.Add(1, id, -1) ? 1 : 0;
    const std::string text = ToolbarLayout::Format(t.Get(1));
    EXPECT_LE(text.size(), ToolbarLayout::kMaxText);
    EXPECT_GT(text.size(), ToolbarLayout::kMaxText - 6); // filled up to the limit
    EXPECT_LT(added, 200);
    EXPECT_FALSE(t.CanAdd(1, 40199));
    // A saved text over the limit is refused as a whole.
    std::string longText = text + ",40199";
    ToolbarLayout u = Make();
    Store s;
    s.values["Buttons1"] = longText;
    u.Load(s.Reader());
    EXPECT_TRUE(u.IsDefault(1));
    s.values["Buttons1"] = text;
    u.Load(s.Reader());
    EXPECT_EQ(u.Get(1), t.Get(1));
}
