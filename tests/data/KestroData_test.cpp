// The data-access interface's own operations: bar counts, dates, the base's
// empty operations, rank groups and custom fields.
#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "filters/LocalFilter.h"
#include "lists/LocalList.h"
#include "server/KestroDay.h"
#include "tests/data/support/DataFixtures.h"

#include <gtest/gtest.h>

using namespace data_test;
using Strings = std::vector<std::string>;

namespace {

// Checks the base data object without a folder, then rank scoring and custom field labels against
// a small one. The date tests set the next date and today's date by hand, call AdvanceDates and
// put today back to 0, since that value is static and outlives the object. The rank tests build
// groups and fields in memory and score them with values and conditions read from disk. Their
// results come back in parallel arrays, in the order of the symbol list.
TEST(KestroData, BarCountsDatesAndEmptyBase) {
    CKestroData d;
    EXPECT_EQ(g_pViewBars, &d.ViewBars());
    EXPECT_EQ(d.GetViewBars(0, 0), 50);
    EXPECT_EQ(d.GetViewBars(3, 1), 520);
    EXPECT_EQ(d.GetStartOffset(0, 6), 126);
    EXPECT_EQ(d.GetStartOffset(0, 0), 500);
    EXPECT_EQ(d.GetMaxBars(7), 0);
    EXPECT_EQ(d.GetViewBars(-1, 0), 0);
    EXPECT_EQ(YmdQuarter(20241215), 4u);
    // Month 0 is accepted and falls in quarter 4, as December does.
    EXPECT_EQ(YmdQuarter(20240015), 4u);
    EXPECT_EQ(YmdQuarter(20240415), 2u);
    EXPECT_EQ(YmdYear(20240415), 2024u);
    EXPECT_EQ(YmdMonth(20240415), 4u);
    EXPECT_EQ(YmdDay(20240415), 15u);
    EXPECT_EQ(d.GetLastDate(), 0u);
    int v = 5;
    // The output is overwritten with 0 even though the call returns 0, so a caller does not keep
    // its old value.
    EXPECT_EQ(d.GetReferenceValue(&v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(d.IsKnownKey("x"), 0);
    // The base's empty operations are safe.
    CKestroBlock block;
    EXPECT_EQ(d.LoadHistory("IBM", &block, -1, 0), 0);
    EXPECT_EQ(d.LoadHistoryWithQuote("IBM", &block, -1), 0);
    EXPECT_EQ(d.FindCompany("x"), "");
    EXPECT_EQ(d.FindSymbol("IBM"), -1);
    CLocalList list;
    d.RunFilter(&list, nullptr);
    d.LoadChartEvents("IBM");

    // The date array holds its capacity from the start, so the first
    // advance puts the next date in the newest place.
    {
        CKestroData fresh;
        EXPECT_EQ(fresh.m_dates.size(), 550u);
        fresh.m_nextDate = 240105;
        CKestroDay::SetToday(20240105);
        fresh.AdvanceDates();
        CKestroDay::SetToday(0);
        EXPECT_EQ(fresh.m_dates.size(), 550u);
        EXPECT_EQ(fresh.GetLastDate(), 20240105u);
        // The new date is at index 549, the last of 550. A zero just before it shows that the
        // array moved by one place only.
        EXPECT_EQ(fresh.GetDateAt(548), 0u);
        EXPECT_EQ(fresh.m_datesAdvanced, 1);
    }
    // Advancing the dates shifts them once the next date has come.
    d.m_dates = {20240102, 20240103, 20240104};
    d.m_nextDate = 240105;  // YYMMDD
    CKestroDay::SetToday(20240105);
    d.AdvanceDates();
    CKestroDay::SetToday(0);
    // The oldest date drops out at the front, so the array keeps its length.
    EXPECT_EQ(d.m_dates, (std::vector<uint32_t>{20240103, 20240104, 20240105}));
    // This keeps the date that was newest before the shift.
    EXPECT_EQ(d.m_prevLastDate, 20240104);
    EXPECT_EQ(d.m_datesAdvanced, 1);
    EXPECT_EQ(d.GetLastDate(), 20240105u);
    EXPECT_EQ(d.GetDateAt(0), 20240103u);
    d.m_nextDate = 20991231;
    d.AdvanceDates();
    EXPECT_EQ(d.GetLastDate(), 20240105u);
}

TEST(KestroRank, ScaleScoreExample) {
    CKestroRank rank;
    RANK_GROUP g;
    g.from = 1;
    g.to = 99;
    g.scaling = 1;
    // The thresholds run 10, 20, up to 1000, so 250 is the 25th of 100, a quarter of the way. A
    // quarter of the 98 steps between 1 and 99 is 24.5: counted down from 99 it gives 74.5,
    // expected as 74, and with the ends swapped 1 + 24.5 is expected as 25. Scores beyond the
    // thresholds stay at the ends, 99 and 1.
    for (int i = 0; i < 100; ++i) g.thresholds[i] = 10 * (i + 1);
    rank.m_groups.push_back(g);
    int r = 0;
    ASSERT_EQ(rank.ScaleScore(0, 250, &r), 1);
    EXPECT_EQ(r, 74);
    ASSERT_EQ(rank.ScaleScore(0, 0, &r), 1);
    EXPECT_EQ(r, 99);
    ASSERT_EQ(rank.ScaleScore(0, 5000, &r), 1);
    EXPECT_EQ(r, 1);
    rank.m_groups[0].from = 99;
    rank.m_groups[0].to = 1;
    ASSERT_EQ(rank.ScaleScore(0, 250, &r), 1);
    EXPECT_EQ(r, 25);
    EXPECT_EQ(rank.ScaleScore(1, 250, &r), 0);
    // With scaling off the call returns 0 even for a group that exists.
    rank.m_groups[0].scaling = 0;
    EXPECT_EQ(rank.ScaleScore(0, 250, &r), 0);
    EXPECT_EQ(CKestroRank::FindValueColumn(3, nullptr), -1);
}

class RankGroups : public ::testing::Test {
protected:
    void SetUp() override {
        UseScratchProfile();
        dir = WriteDataFolder("rank", R"({"securities": [{"symbol": "IBM"}, {"symbol": "MSFT"}, {"symbol": "AAPL"}],
          "conditions": {"names": ["Zero", "One", "Two"], "rows": {"IBM": [1], "MSFT": [1, 2], "AAPL": []}},
          "values": {"PE": {"IBM": 10.0, "MSFT": 30.0}, "EPS4Q": {"IBM": 2.0, "MSFT": 1.0, "AAPL": 4.0}}})");
        ASSERT_EQ(local.OpenFolder(dir), 1);
        g_pLocalData = &local;
        for (const char* s : {"IBM", "MSFT", "AAPL"}) list.AddSymbol(s);
    }
    void TearDown() override { g_pLocalData = nullptr; }
    std::string dir;
    CKestroLocal local;
    CLocalList list;
};

TEST_F(RankGroups, ValueAndConditionMembersScore) {
    RANK_GROUP g;
    g.name = "Value";
    g.from = 1;
    g.to = 3;
    // A rule can use only codes listed here; the member with code 77 below depends on that.
    g.codes = {1, 0};  // PE, EPS4Q
    RANK_MEMBER cheap;  // PE < EPS4Q x 10
    cheap.kind = 1;
    cheap.passScore = 10;
    cheap.failScore = -1;
    RANK_RULE rule;
    rule.code = 1;
    // Operator 1 acts as "less than", with the right side scaled first: IBM compares 10 with 2 *
    // 10 = 20.
    rule.op = 1;
    rule.code2 = 0;
    rule.operands = {{2, 10.0f, -1}, {3, 0.5f, -1}};  // x 10, then / 0.5 is skipped
    cheap.rules = {rule};
    RANK_MEMBER second;  // condition 2 on
    second.kind = 0;
    second.passScore = 100;
    RANK_RULE cond;
    cond.condition = {2, 1, {}};
    second.rules = {cond};
    RANK_MEMBER missing;  // a code that is not among the group's codes
    missing.kind = 1;
    // Large enough to stand out: if the unknown code ever counted as a pass, 1000 would show in
    // the totals.
    missing.passScore = 1000;
    RANK_RULE bad;
    bad.code = 77;
    bad.op = 0;
    missing.rules = {bad};
    g.members = {cheap, second, missing};
    local.m_rank.m_groups.push_back(g);

    int from = 0, to = 0, scores[3], ranks[3];
    // Member scores are added up per symbol. IBM gets 10 from the first member, MSFT gets -1 + 100
    // = 99.
    ASSERT_EQ(local.ReadValueIndex(&list, 0, &from, &to, scores, ranks), 1);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
    EXPECT_EQ(scores[0], 10);   // 10 < 20
    EXPECT_EQ(scores[1], 99);   // 30 < 10 fails, condition 2 passes
    EXPECT_EQ(scores[2], -1);   // no PE value
    EXPECT_EQ(local.ReadValueIndex(&list, 1, &from, &to, scores, ranks), 0);
    EXPECT_EQ(local.GetRankCount(), 1);
    Strings names;
    local.GetRankNames(&names);
    EXPECT_EQ(names, Strings{"Value"});
}

TEST_F(RankGroups, CustomFieldLabels) {
    CUSTOM_FIELD f;
    f.name = "Trend";
    CUSTOM_VALUE up;
    up.name = "Up";
    up.code = 1;
    up.conditions = {{1, 1, {}}};
    CUSTOM_VALUE two;
    two.name = "Two";
    two.code = 2;
    // The deciding test sits in the nested list here: MSFT has condition 2 and gets "Two", IBM
    // lacks it and does not.
    two.conditions = {{0, 0, {{2, 1}}}};
    f.values = {up, two};
    local.m_customFields.m_fields.push_back(f);
    Strings labels;
    std::vector<uint16_t> codes;
    ASSERT_EQ(local.GetRankMembers(&list, 0, &labels, &codes), 1);
    EXPECT_EQ(labels, (Strings{"Up", "Up, Two", ""}));
    // The labels join every match, but the code is that of the first match only, so MSFT has "Up,
    // Two" with code 1. No match gives an empty label and code 0.
    EXPECT_EQ(codes, (std::vector<uint16_t>{1, 1, 0}));
    // With singleValue set the first matching value wins, so the order of f.values decides the
    // label.
    local.m_customFields.m_fields[0].singleValue = 1;
    ASSERT_EQ(local.GetRankMembers(&list, 0, &labels, &codes), 1);
    EXPECT_EQ(labels, (Strings{"Up", "Up", ""}));
    EXPECT_EQ(local.GetRankMembers(&list, 3, &labels, &codes), 0);
    EXPECT_EQ(local.GetGroupCount(), 1);
}

} // namespace
