// Condition tables and bitsets, day files, value files, the custom filter run
// and the news codes.
#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "filters/CustomFilter.h"
#include "filters/FilterCatalog.h"
#include "filters/LocalFilter.h"
#include "lists/LocalList.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "store/DataFile.h"
#include "tests/data/support/DataFixtures.h"

#include <gtest/gtest.h>

using namespace data_test;
using Strings = std::vector<std::string>;

namespace {

// Writes a data folder from a JSON description and checks the filters that read it: condition
// bits, day files, value and relative-strength files, and news code sections. The fixture opens
// the folder into a local store and publishes it through g_pLocalData; the filter tests then
// narrow a four-symbol list in place and compare what remains. RunFilter chooses between local
// conditions and server bits by the session, the catalogue and g_config.m_filterRun, so these
// globals decide which path a test takes. The last test damages the files one at a time and opens
// the folder again for each copy.
const char* kFilters = R"({"indexVersion": 1, "layout": 2, "barCount": 2,
 "securities": [{"symbol": "IBM"}, {"symbol": "MSFT"}, {"symbol": "AAPL"}],
 "conditions": {"names": ["Zero", "Up", "Down", "New High", "Gap", "Volume"], "rowBytes": 32,
   "groups": [{"name": "Price", "members": [1, 3]}, {"name": "Other", "members": [4, 5]}],
   "rows": {"IBM": [3], "MSFT": [3, 5]}},
 "conditions2": {"names": ["Second"], "rowBytes": 4, "rows": {"AAPL": [1]}},
 "days": {"20240105": {"version": 1001, "entries": {"IBM": [2], "AAPL": [2, 4]}},
          "20240104": {"version": 1100, "entries": {"MSFT": [2]}},
          "20240103": {"version": 1101, "entries": {"MSFT": [2]}}},
 "values": {"MKTCAP": {"IBM": 600.0, "MSFT": 400.0}, "PE": {"IBM": 12.5, "AAPL": 30.0}},
 "rlstr": {"IBM": [80, 60], "MSFT": [-1, 50]},
 "newsCodes": "x=y\n[S1]\na=b\nno equals\n=lead\n[]\nc=d\n[S2\ne=f\n"})";

class FilterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        UseScratchProfile();
        // At 1 this setting forces the local filter even when server bits exist, so it starts from
        // 0 for each test.
        g_config.m_filterRun = 0;
        dir = WriteDataFolder("filters", kFilters);
        ASSERT_FALSE(dir.empty());
        // Must be set before OpenFolder, because the open already counts the day files back from
        // this date.
        local.m_prevLastDate = 20240108;  // a Monday: its own day file is not counted
        ASSERT_EQ(local.OpenFolder(dir), 1);
        g_pLocalData = &local;
    }
    // The global points at a member of the fixture, so it is cleared before that member is
    // destroyed.
    void TearDown() override { g_pLocalData = nullptr; }
    // NOPE has no security in the folder. A filter that ran drops it, while a refused filter
    // leaves all four symbols, which is how the tests tell the two apart.
    CLocalList All() {
        CLocalList list;
        for (const char* s : {"IBM", "MSFT", "AAPL", "NOPE"}) list.AddSymbol(s);
        return list;
    }
    std::string dir;
    CKestroLocal local;
};

TEST_F(FilterFiles, ConditionCatalogue) {
    Strings names;
    local.GetConditionNames(&names);
    EXPECT_EQ(names, (Strings{"Price", "Other"}));
    std::vector<uint16_t> members;
    EXPECT_EQ(local.GetConditionMembers(0, &members), 1);
    EXPECT_EQ(members, (std::vector<uint16_t>{1, 3}));
    // A group number out of range still returns 1 but empties the vector, which held {1, 3} from
    // the call before. The return value alone does not show that the group exists.
    EXPECT_EQ(local.GetConditionMembers(7, &members), 1);
    EXPECT_TRUE(members.empty());
    std::string name;
    local.GetConditionName(3, &name);
    EXPECT_EQ(name, "New High");
    local.GetConditionName(99, &name);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(local.m_filterSet2.loaded);
    // The active flag switches the lookup to the second set: number 0 now gives "Second" and no
    // longer "Zero".
    local.m_filterSet2Active = 1;
    local.GetConditionName(0, &name);
    EXPECT_EQ(name, "Second");
}

TEST_F(FilterFiles, ConditionFilterModes) {
    // A selected bit names a condition to test, and a state bit turns that test round so the
    // condition must be off. With 3 and 5 selected and 5 turned round, IBM (3 only) passes and
    // MSFT (3 and 5) fails. passAll 0 asks for one match, so with nothing selected nobody passes.
    struct Case {
        std::vector<int> selected, state;
        int passAll;
        Strings expected;
    } cases[] = {
        {{3}, {}, 1, {"IBM", "MSFT"}},
        {{3, 5}, {}, 1, {"MSFT"}},
        {{3, 5}, {5}, 1, {"IBM"}},
        {{5}, {}, 0, {"MSFT"}},
        {{}, {}, 1, {"IBM", "MSFT"}},  // no condition: every security with a row
        {{}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        CLocalFilter f;
        f.m_passAll = static_cast<int16_t>(c.passAll);
        for (int b : c.selected) f.SetLocalSelectedBit(b, 1);
        for (int b : c.state) f.SetLocalStateBit(b, 1);
        CLocalList list = All();
        local.RunFilter(&list, &f);  // not logged on: the local condition filter
        EXPECT_EQ(list.m_symbols, c.expected);
        // The flag follows what is left, not what was removed: a run that empties the list is
        // expected to leave it false.
        EXPECT_EQ(list.m_modified, !c.expected.empty());
        EXPECT_EQ(list.m_position, 0);
    }
    // Splitting by condition keeps order on both sides.
    CLocalFilter f;
    f.SetLocalSelectedBit(5, 1);
    CLocalList list = All(), rest;
    // Symbols that fail move to the second list, including those without a condition row, here
    // AAPL and NOPE.
    local.SplitByCondition(&list, &rest, &f);
    EXPECT_EQ(list.m_symbols, (Strings{"MSFT"}));
    EXPECT_EQ(rest.m_symbols, (Strings{"IBM", "AAPL", "NOPE"}));
}

// A catalogue whose per-security bits say MSFT meets server condition 9.
class BitsCatalog : public IFilterCatalog {
public:
    bool IsLoaded() const override { return true; }
    void Load() override {}
    int GetBitsetBytes() const override { return 2; }
    int GetServerFilterId(int) const override { return 0; }
    const unsigned char* GetSecurityBits(const std::string& symbol) const override {
        // Null means there are no per-security bits and sends RunFilter to the local conditions.
        // An all-zero array is different: the server path runs and the symbol fails.
        if (!withBits) return nullptr;
        return symbol == "MSFT" ? msft : none;
    }
    std::unique_ptr<CResultSet> ViewDetail(int) override { return nullptr; }
    bool withBits = false;
    // Bit 9 lies in byte 9 / 8 = 1 at position 9 % 8 = 1, hence the value 2 in the second byte.
    unsigned char msft[2] = {0, 2};
    unsigned char none[2] = {0, 0};
};

TEST_F(FilterFiles, LoggedOnWithoutServerBitsRunsTheLocalFilter) {
    CKestroServer session;
    session.m_loggedOn = 1;
    g_pServerSession = &session;
    BitsCatalog catalog;
    g_pFilterCatalog = &catalog;
    CLocalFilter f;
    // Local condition 3 keeps IBM and MSFT, server condition 9 keeps MSFT alone, so the surviving
    // symbols show which path ran.
    f.SetLocalSelectedBit(3, 1);
    f.AllocServerBits();
    f.SetSelectedBit(9, 1);
    CLocalList list = All();
    local.RunFilter(&list, &f);  // no per-security bits: the local condition filter
    EXPECT_EQ(list.m_symbols, (Strings{"IBM", "MSFT"}));
    catalog.withBits = true;
    list = All();
    local.RunFilter(&list, &f);  // the server's numbering
    EXPECT_EQ(list.m_symbols, (Strings{"MSFT"}));
    // The index is MSFT's place among the folder's securities, counted from 0, not its place in
    // the filtered list.
    EXPECT_EQ(list.m_dataIndexes, (std::vector<int16_t>{1}));
    g_config.m_filterRun = 1;  // the setting asks for the local filter
    list = All();
    local.RunFilter(&list, &f);
    EXPECT_EQ(list.m_symbols, (Strings{"IBM", "MSFT"}));
    g_config.m_filterRun = 0;
    // Both globals point at locals of this test and must be cleared before those go out of scope.
    g_pFilterCatalog = nullptr;
    g_pServerSession = nullptr;
}

TEST_F(FilterFiles, DayFilesCountAndFilter) {
    // Back from the day before the last date: 1001 and 1100 count, 1101 ends the count.
    EXPECT_EQ(local.m_filterDayCount, 2);
    EXPECT_EQ(local.m_filterOldestDate, 20240104);
    // The last date's own file is not counted.
    local.m_prevLastDate = 20240105;
    // The walk now starts at 4 January and ends at 3 January, leaving one day.
    ASSERT_EQ(local.LoadFilterData(), 1);
    EXPECT_EQ(local.m_filterDayCount, 1);
    EXPECT_EQ(local.m_filterOldestDate, 20240104);
    CLocalFilter f;
    f.SetLocalSelectedBit(2, 1);
    CLocalList list = All();
    // The day that ended the count is refused and the list stays whole, although MSFT has
    // condition 2 in that file.
    EXPECT_EQ(local.LoadFilterDays(&list, &f, 20240103), 0);
    EXPECT_EQ(list.GetCount(), 4);
    // The last date's own file is left out of the count but can still be loaded by date.
    EXPECT_EQ(local.LoadFilterDays(&list, &f, 20240105), 1);
    EXPECT_EQ(list.m_symbols, (Strings{"IBM", "AAPL"}));
    // Both conditions are now required: AAPL has 2 and 4 and stays, IBM has only 2 and goes.
    f.SetLocalSelectedBit(4, 1);
    EXPECT_EQ(local.LoadFilterDays(&list, &f, 20240105), 1);
    EXPECT_EQ(list.m_symbols, (Strings{"AAPL"}));
    // A day file with no entries is refused and changes nothing.
    std::string day = ReadFile(dir + "FILTERS/20240104.FDT");
    // Bytes 10 and 11 hold the entry count; zeroing both makes a file with no entries.
    day[10] = 0;
    day[11] = 0;
    WriteFile(dir + "FILTERS/20240104.FDT", day);
    list = All();
    EXPECT_EQ(local.LoadFilterDays(&list, &f, 20240104), 0);
    EXPECT_EQ(list.GetCount(), 4);
}

TEST_F(FilterFiles, CustomFilterScalingModesAndRelativeStrength) {
    struct Case {
        // An item reads: field, use lower bound, use upper bound, lower bound, upper bound. Field
        // 3 is MKTCAP, where a stored 400 counts as 400,000,000. MSFT therefore passes a floor of
        // 500 but fails one of 500,000,000, which IBM's 600 meets. With passAll 0 a symbol needs
        // to meet just one item, so AAPL gets in by its PE of 30 without any MKTCAP.
        std::vector<CUSTOM_FILTER_ITEM> items;
        int passAll;
        Strings expected;
    } cases[] = {
        {{{3, 1, 0, 500000000.0f, 0}}, 1, {"IBM"}},  // stored in millions
        {{{3, 1, 0, 500.0f, 0}}, 1, {"IBM", "MSFT"}},
        {{{3, 0, 1, 0, 500000000.0f}}, 1, {"MSFT"}},
        {{{44, 1, 0, 80, 0}}, 1, {"IBM"}},
        {{{45, 1, 1, 50, 60}}, 1, {"IBM", "MSFT"}},
        {{{46, 1, 0, 10, 0}}, 1, {"IBM"}},  // -1 in either byte: no value
        {{{1, 1, 0, 20, 0}, {3, 0, 1, 0, 500000000.0f}}, 0, {"MSFT", "AAPL"}},
        {{{1, 1, 0, 10, 0}, {3, 1, 0, 1, 0}}, 1, {"IBM"}},
    };
    for (const Case& c : cases) {
        CCustomFilter filter;
        filter.m_items = c.items;
        filter.m_passAll = c.passAll;
        CLocalList list = All();
        EXPECT_EQ(local.RunIndexFilter(&list, &filter), 1);
        EXPECT_EQ(list.m_symbols, c.expected) << c.items[0].field;
    }
    // A relative-strength file one byte too long: nothing is filtered.
    std::string rs = ReadFile(dir + "RLSTRVAL.IDX");
    WriteFile(dir + "RLSTRVAL.IDX", rs + "x");
    CCustomFilter filter;
    filter.m_items = {{44, 1, 0, 80, 0}};
    CLocalList list = All();
    EXPECT_EQ(local.RunIndexFilter(&list, &filter), 0);
    EXPECT_EQ(list.GetCount(), 4);
    CLocalList empty;
    // An empty list succeeds even though the overlong file is still in place.
    EXPECT_EQ(local.RunIndexFilter(&empty, &filter), 1);
}

TEST_F(FilterFiles, ValueFilesAndNewsCodes) {
    // The result has one block per id, in the order asked, with five bytes per security: a
    // presence byte, then a 32-bit float. Two ids and three securities give 2 * 3 * 5 = 30 bytes.
    // Byte 5 is MSFT, which has no PE, and byte 15 starts the second id's block.
    const std::vector<unsigned char> values = local.ReadValueIndexFile({39, 90});
    ASSERT_EQ(values.size(), 2u * 3 * 5);
    EXPECT_EQ(values[0], 1);
    EXPECT_FLOAT_EQ(pv::data::GetF32(&values[1]), 12.5f);
    EXPECT_EQ(values[5], 0);
    EXPECT_EQ(values[15], 0);  // id 90 has no file
    const std::vector<unsigned char> rs = local.ReadRelativeStrength();
    ASSERT_EQ(rs.size(), 6u);
    EXPECT_EQ(rs[0], 80);
    EXPECT_EQ(rs[2], 0xFF);

    NewsCodeSections codes;
    ASSERT_EQ(local.LoadNewsCodes(&codes), 1);
    // Dropped are the line before the first section, lines without "=" or with nothing before it,
    // and what stands under the empty "[]". The unclosed "[S2" still opens a section.
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], (Strings{"S1", "a=b"}));
    EXPECT_EQ(codes[1], (Strings{"S2", "e=f"}));
}

TEST_F(FilterFiles, DamagedFilterFilesAreRefusedWithoutACrash) {
    const std::string condition[] = {"kestro.fc", "kestro.fd"};
    for (const std::string name : {"kestro.fc", "kestro.fd", "FILTERS/20240105.FDT", "MKTCAP.IDX", "RLSTRVAL.IDX"}) {
        SCOPED_TRACE(name);
        const bool conditions = name == condition[0] || name == condition[1];
        ForEachDamagedCopy(dir + name, [&](bool cut) {
            // A new store for each copy keeps data loaded from an earlier copy out of the checks.
            CKestroLocal l;
            l.m_prevLastDate = 20240108;
            l.OpenFolder(dir);
            Strings names;
            l.GetConditionNames(&names);
            std::vector<uint16_t> members;
            l.GetConditionMembers(0, &members);
            CLocalFilter f;
            f.SetLocalSelectedBit(3, 1);
            CLocalList list = All();
            l.RunConditionFilter(&list, &f);
            list = All();
            const int day = l.LoadFilterDays(&list, &f, 20240105);
            // Saved now, because the list is refilled for the next filter.
            const int afterDay = list.GetCount();
            CCustomFilter cf;
            // One item needs MKTCAP.IDX and the other RLSTRVAL.IDX, so cutting either file must
            // make this run return 0.
            cf.m_items = {{3, 1, 0, 1, 0}, {46, 1, 0, 1, 0}};
            list = All();
            const int index = l.RunIndexFilter(&list, &cf);
            // Damage other than a cut may still leave a readable file, so there the test only asks
            // that the calls return.
            if (!cut) return;
            // A file cut short is refused whole: nothing of it is read.
            if (conditions) {
                EXPECT_FALSE(l.m_filterSet1.loaded);
                EXPECT_TRUE(names.empty());
                EXPECT_TRUE(members.empty());
            } else if (name == "FILTERS/20240105.FDT") {
                EXPECT_EQ(day, 0);
                EXPECT_EQ(afterDay, 4);
            } else {
                EXPECT_EQ(index, 0);
                EXPECT_EQ(list.GetCount(), 4);
            }
        });
    }
}

} // namespace
