// The rules of the profile's peers, holdings and lists panes and of the
// industry and security set-up dialogs: calls, the columns and rows they
// take, the change set OK writes, and hostile codes refused.
#include "profile/IndustryConfig.h"
#include "profile/InstHoldings.h"
#include "profile/ListMembership.h"
#include "profile/Peers.h"
#include "profile/SecuritySetup.h"

#include "data/KestroBlock.h"
#include "server/KestroDay.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <map>

using namespace profile;

namespace {

// Every name goes in before the first BeginRow, and each row is opened before its cells. The
// column count comes from the names alone, so rows are expected to be as wide as the names. The
// caller owns the reply and passes it on by reference or with get().
std::unique_ptr<CResultSet> PeerReply(const std::vector<std::string>& names,
                                      const std::vector<std::vector<std::string>>& rows) {
    auto set = std::make_unique<CResultSet>(static_cast<int>(rows.size()), static_cast<int>(names.size()));
    for (const auto& n : names) set->AddName(n);
    for (const auto& row : rows) {
        set->BeginRow();
        for (const auto& c : row) set->AddCell(c);
    }
    return set;
}

// A record of consecutive trading days up to lastYmd whose closes are 10, 11, 12...
void MemberRecord(CKestroBlock& b, int lastYmd, int days) {
    CKestroDay d(lastYmd);
    // The last bar has to fall on lastYmd itself, so the start lies days - 1 trading days back: 30
    // bars start 29 days earlier.
    d.AddTradingDays(-(days - 1));
    b.m_barCount = days;
    for (int i = 0; i < days; ++i) {
        // The close is 10 plus the bar's index, so expected percentages can be worked out by hand:
        // bar 0 closes at 10, bar 20 at 30 and bar 29 at 39.
        const float c = 10.0f + static_cast<float>(i);
        b.m_closes.push_back(c);
        b.m_highs.push_back(c);
        b.m_lows.push_back(c);
        b.m_opens.push_back(c);
        b.m_volumes.push_back(1);
        b.m_dates.push_back(static_cast<uint32_t>(d.GetYmd()));
        d.AddTradingDays(1);
    }
    // Built from lastYmd again because d has moved on: after the loop it stands one trading day
    // past the last bar.
    b.m_lastDate = CKestroDay(lastYmd);
}

// Texts that must not reach a call unquoted. Besides SQL fragments they hold an empty text, a
// sign, a decimal point, a leading blank and 17 digits. Some tests skip the empty or blank-padded
// entry, where it has a meaning of its own.
const char* const kHostileCodes[] = {"", "1;drop table x", "1 OR 1=1", "NULL", "abc", "1)", "1,2", "1'",
                                     "12345678901234567", "-1", "1.5", "0x(1)", " 12"};

} // namespace

TEST(PeerCodes, OnlyPlainCodesPass) {
    // Leading zeros and a letter after digits pass, while "abc" and "NULL" in the list above do
    // not. The 16 digits here pass and the 17 there fail, which fixes the length limit.
    for (const char* ok : {"0", "3571", "0100", "12A", "1234567890123456"}) EXPECT_TRUE(IsServerCode(ok)) << ok;
    for (const char* bad : kHostileCodes) EXPECT_FALSE(IsServerCode(bad)) << bad;
}

TEST(PeerCalls, PeersByIdOrSymbolAndHostileCodesRefused) {
    EXPECT_EQ(PeersCall("ZEL", "3571", "12", 7), "view_sic_industry(3571, 12, 7, 'DEFAULT')");
    // With security id 0 the server looks the id up from the symbol, whose quote is escaped with a
    // backslash. An empty SIC code becomes NULL.
    EXPECT_EQ(PeersCall("O'K", "", "12", 0), "view_sic_industry(NULL, 12, fn_get_security_id('O\\'K'), 'DEFAULT')");
    for (const char* bad : kHostileCodes) {
        // An empty code is no error for this call, as the NULL above shows, so it can't be
        // expected to be refused.
        if (!*bad) continue;
        EXPECT_FALSE(PeersCall("ZEL", bad, "12", 7)) << bad;
        EXPECT_FALSE(PeersCall("ZEL", "3571", bad, 7)) << bad;
    }
}

TEST(PeerColumns, TickerColumnByNameAndNamesMadeForBlankColumns) {
    // Names match without regard to case, and -1 means no such column. In the second case
    // Security_Name at 0 is taken over Ticker at 1, while security_id in the first case is passed
    // over.
    const struct { std::vector<std::string> names; int ticker; } cases[] = {
        {{"security_id", "ticker", "company"}, 1},
        {{"Security_Name", "Ticker"}, 0},
        {{"TICKER"}, 0},
        {{"symbol", "company"}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindTickerColumn(c.names), c.ticker);
    auto reply = PeerReply({"security_id", "", "ticker"}, {});
    // A made-up name carries the column's position counted from one, so the blank at index 1 reads
    // "Col 2".
    EXPECT_EQ(PeerColumnNames(*reply), (std::vector<std::string>{"security_id", "Col 2", "ticker"}));
}

// The columns are those the reply holds, never the count its header
// announces: names made for blank names and for cells beyond the names line.
TEST(PeerColumns, TheColumnsAreThoseTheReplyHolds) {
    // The first body announces 40000000 columns but has three names and a row of four cells, so
    // four columns result: the blank second name and the nameless fourth cell get made-up names.
    // With no names line at all there are no columns.
    const struct {
        const char* body;
        std::vector<std::string> names;
    } cases[] = {
        {"x;delimiter=~;field_count=40000000;row_count=5;\nsecurity_id~~ticker\n1~2~ZEL~x\n",
         {"security_id", "Col 2", "ticker", "Col 4"}},
        {"x;delimiter=~;field_count=40000000;row_count=1;\n", {}},
        {"x;delimiter=~;field_count=2147483647;row_count=2147483647;\nticker\n", {"ticker"}},
    };
    for (const auto& c : cases) {
        // ParseReplyBody takes a pointer to a std::string, so the literal is copied into one for
        // each case.
        std::string body = c.body;
        // The parser returns a plain pointer; holding it here frees the reply at the end of each
        // turn.
        std::unique_ptr<CResultSet> reply(ParseReplyBody(&body, 0));
        ASSERT_TRUE(reply) << c.body;
        EXPECT_EQ(PeerColumnNames(*reply), c.names) << c.body;
    }
}

TEST(PeerCopy, OneSelectedRowCopiesAllSeveralCopyThoseOnly) {
    const std::vector<std::string> tickers{"AAA", "BBB", "", "CCC", "AAA"};
    // What counts is how many rows are selected, not how many yield a ticker. Rows 2 and 3 are two
    // rows, so the result is CCC alone although row 2 is empty; it doesn't fall back to the whole
    // list. The same goes for 3, 9 and -1, where two rows don't exist.
    const struct { std::vector<int> selected; std::vector<std::string> copied; } cases[] = {
        {{}, {"AAA", "BBB", "CCC"}},
        {{1}, {"AAA", "BBB", "CCC"}},
        {{1, 3}, {"BBB", "CCC"}},
        {{2, 3}, {"CCC"}},           // an empty ticker is skipped
        {{0, 4}, {"AAA"}},           // repeats dropped
        {{3, 9, -1}, {"CCC"}},       // rows that are not there
    };
    for (const auto& c : cases) EXPECT_EQ(PeerSymbolsToCopy(tickers, c.selected), c.copied);
}

TEST(PeerHeader, IndustryWithSicPart) {
    EXPECT_EQ(GroupHeaderText("COMPUTERS", "3571", "ELECTRONIC COMPUTERS"), "COMPUTERS (SIC:3571 ELECTRONIC COMPUTERS)");
    EXPECT_EQ(GroupHeaderText("", "3571", "ELECTRONIC COMPUTERS"), "SIC:3571 ELECTRONIC COMPUTERS");
    // The two parts are not treated alike: a missing code still leaves the "SIC:" label in front
    // of the description, but a missing description drops the whole SIC part, code included.
    EXPECT_EQ(GroupHeaderText("COMPUTERS", "", "ELECTRONIC COMPUTERS"), "COMPUTERS (SIC: ELECTRONIC COMPUTERS)");
    EXPECT_EQ(GroupHeaderText("COMPUTERS", "3571", ""), "COMPUTERS");
}

TEST(PeerKeys, SymbolEntryKeys) {
    // The panes differ on Escape (27), Enter (13), '/' and 126: these start an entry among the
    // peers but not among the lists. Letters and digits start one in both; blank, Backspace (8)
    // and 127 in neither.
    const struct { int key; bool peers, lists; } cases[] = {
        {' ', false, false}, {'A', true, true}, {'z', true, true}, {'5', true, true}, {27, true, false},
        {13, true, false},   {'/', true, false}, {126, true, false}, {127, false, false}, {8, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PeerKeyStartsEntry(c.key), c.peers) << c.key;
        EXPECT_EQ(ListKeyStartsEntry(c.key), c.lists) << c.key;
    }
}

TEST(Holdings, ManagerHoldingsFromTheOneRowsKeyAndName) {
    // Keyed by row and column: column 0 holds the manager's name and column 7 the key that goes
    // into the call.
    std::map<std::pair<int, int>, std::string> cells{{{0, 0}, "Harbor Capital"}, {{0, 7}, "7003"},
                                                      {{1, 0}, ""},               {{1, 7}, "7004"},
                                                      {{2, 0}, "Empty Key"},      {{3, 0}, "Bad"},
                                                      {{3, 7}, "7 OR 1=1"}};
    // Stands in for the grid. A cell missing from the map reads as an empty text, which is how row
    // 2 comes to have no key.
    auto cell = [&](int r, int c) {
        auto it = cells.find({r, c});
        return it == cells.end() ? std::string() : it->second;
    };
    auto one = ManagerHoldings({0}, cell);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->call, "view_institutional_holdings(7003,NULL,NULL)");
    EXPECT_EQ(one->title, "Harbor Capital Holdings");
    auto untitled = ManagerHoldings({1}, cell);
    ASSERT_TRUE(untitled);
    // A nameless manager still gets its call. The title stays empty instead of becoming a bare "
    // Holdings".
    EXPECT_EQ(untitled->title, "");
    EXPECT_FALSE(ManagerHoldings({0, 1}, cell));  // two rows
    EXPECT_FALSE(ManagerHoldings({}, cell));
    EXPECT_FALSE(ManagerHoldings({2}, cell));     // empty key
    EXPECT_FALSE(ManagerHoldings({3}, cell));     // hostile key
}

TEST(ListMembership, CallsByIdOrSymbol) {
    EXPECT_EQ(ListsBySecurityCall(12, "ZEL"), "view_list_by_security(12)");
    EXPECT_EQ(ListsBySecurityCall(0, "Z'L"), "view_list_by_security(fn_security_id('Z\\'L',NULL))");
    EXPECT_EQ(ListHistoryCall(12, "ZEL"), "view_list_history_by_security(12)");
    // A negative id is handled like 0: both mean the id is unknown and the symbol is looked up on
    // the server.
    EXPECT_EQ(ListHistoryCall(-1, "ZEL"), "view_list_history_by_security(fn_security_id('ZEL',NULL))");
}

TEST(ListMembership, DateFormsGiveTheSameDay) {
    // Either eight digits in a row or a dashed date with two-digit month and day is read, and what
    // follows it is ignored. Other forms give 0, the same number as no date, which
    // PeriodChangeText takes as "still open" when it is the off date.
    const struct { const char* text; int ymd; } cases[] = {
        {"2024-03-07 00:00:00", 20240307}, {"2024-03-07", 20240307}, {"20240307", 20240307},
        {"20240307 extra", 20240307},      {"0", 0},                 {"", 0},
        {"2024-3-7", 0},                   {"2024/03/07", 0},        {"abcdefgh", 0}};
    for (const auto& c : cases) EXPECT_EQ(MemberDateNumber(c.text), c.ymd) << c.text;
}

TEST(ListMembership, PercentChangeThroughTheBars) {
    CKestroBlock record;
    MemberRecord(record, 20240315, 30);  // closes 10 .. 39, last bar 20240315
    CKestroDay on(20240315);
    on.AddTradingDays(-29);              // the first bar: close 10
    CKestroDay off(20240315);
    off.AddTradingDays(-9);              // close 30
    // From close 10 to close 30 is (30 - 10) / 10, hence 200%.
    EXPECT_EQ(PeriodChangeText(record, on.GetYmd(), off.GetYmd()), "200.0%");
    // An off date of 0 measures up to the last bar: (39 - 10) / 10 is 290%.
    EXPECT_EQ(PeriodChangeText(record, on.GetYmd(), 0), "290.0%");  // still open: the last bar
    // A date outside the record gives an empty text; it is not moved to the nearest bar, which
    // would show a change for a period the bars don't cover.
    EXPECT_EQ(PeriodChangeText(record, on.GetYmd(), 20240322), "");  // after the last bar
    EXPECT_EQ(PeriodChangeText(record, 20230102, off.GetYmd()), ""); // on date before the record
    // Zero means "open" for the off date alone. As an on date it leaves nothing to measure from.
    EXPECT_EQ(PeriodChangeText(record, 0, off.GetYmd()), "");
    CKestroBlock empty;
    EXPECT_EQ(PeriodChangeText(empty, on.GetYmd(), 0), "");
}

TEST(ListMembership, RowsAndOnlyThatListsPeriods) {
    auto lists = PeerReply({"List Title", "List Type", "ID", "Last Date"},
                           {{"Leaders", "Stored", "101", "2024-03-01"}, {"My Picks", "User", "7", ""}});
    const auto rows = MemberLists(lists.get());
    // Stops the test here if a row is missing, since the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "Leaders");
    EXPECT_EQ(rows[0].type, "Stored");
    EXPECT_EQ(rows[0].id, 101);
    EXPECT_TRUE(rows[0].history);
    EXPECT_FALSE(rows[1].history);
    EXPECT_TRUE(MemberLists(nullptr).empty());

    CKestroBlock record;
    MemberRecord(record, 20240315, 30);
    CKestroDay on(20240315);
    on.AddTradingDays(-29);
    const std::string onText = std::to_string(on.GetYmd());
    // Two rows belong to list 101 and one to 102, which must be left out. The last row has no
    // dates, yet it remains a period and merely lacks a percentage.
    auto history = PeerReply({"list_id", "date_on", "date_off", "Duration"},
                             {{"101", onText, "0", "29"}, {"102", onText, "0", "3"}, {"101", "", "", ""}});
    auto periods = MemberPeriods(history.get(), 101, &record);
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].days, "29");
    EXPECT_EQ(periods[0].pctChg, "290.0%");
    EXPECT_EQ(periods[1].pctChg, "");
    // Without a price record the periods are still listed, with the percentage left empty.
    EXPECT_EQ(MemberPeriods(history.get(), 101, nullptr)[0].pctChg, "");
}

TEST(IndustryConfig, ItemTextsAndTheCodeCutFromThem) {
    EXPECT_EQ(IndustryCodeOf("3571 - ELECTRONIC COMPUTERS"), "3571");
    // The cut is made at the first " - ". Cutting at the last one would leave "12 - Tech /
    // Software" as the code.
    EXPECT_EQ(IndustryCodeOf("12 - Tech / Software - Apps"), "12");
    EXPECT_EQ(IndustryCodeOf("3571"), "3571");
    EXPECT_EQ(IndustryCodeOf(""), "");
    EXPECT_EQ(ClassificationText("3571", "ELECTRONIC COMPUTERS"), "3571 - ELECTRONIC COMPUTERS");
    EXPECT_EQ(ClassificationText("3571", ""), "3571");
    // A description without a code gives nothing, since no code could be cut from such an item
    // later.
    EXPECT_EQ(ClassificationText("", "X"), "");
    auto sic = PeerReply({"sic_code", "sic_code_desc"}, {{"3571", "ELECTRONIC COMPUTERS"}});
    EXPECT_EQ(SicItems(sic.get()), (std::vector<std::string>{"3571 - ELECTRONIC COMPUTERS"}));
    auto ind = PeerReply({"industry_code", "group_name", "industry_name"},
                         {{"0", "", "Unassigned"}, {"12", "Technology", "Software"}});
    // An empty group name leaves out its " / " as well.
    EXPECT_EQ(IndustryItems(ind.get()), (std::vector<std::string>{"0 - Unassigned", "12 - Technology / Software"}));
}

TEST(IndustryConfig, PeerCallsCaptionsAndDefaultIndustry) {
    // The comparison is exact, blanks included: this form has a blank after each comma, the two
    // below have none.
    EXPECT_EQ(IndustryPeersCall("3571", "", "ZEL", true),
              "view_sic_industry(3571, NULL, fn_get_security_id('ZEL'), 'DEFAULT')");
    EXPECT_EQ(IndustryPeersCall("", "12", "", false), "view_sic_industry(NULL,12,NULL,'DEFAULT')");
    EXPECT_EQ(IndustryPeersCall("", "", "zel", false), "view_sic_industry(NULL,NULL,fn_get_security_id('zel'),'DEFAULT')");
    EXPECT_FALSE(IndustryPeersCall("1 OR 1=1", "", "", false));
    // The caption ends in a blank when only the SIC code is given.
    EXPECT_EQ(IndustryReloadCaption("3571", "", ""), "Industry List For sic:3571 ");
    EXPECT_EQ(IndustryReloadCaption("", "", "ZEL"), "Industry List For sym:ZEL");
    EXPECT_EQ(DefaultIndustryCall("3571", "12"), "set_properties(3571, 'SIC_TO_INDUSTRY_CODE', 12, NULL, NULL)");
    // The empty code is not skipped here: a default industry has to be named, while the peers
    // calls turn an empty code into NULL.
    for (const char* bad : kHostileCodes) EXPECT_FALSE(DefaultIndustryCall("3571", bad)) << bad;
}

TEST(IndustryConfig, OkWritesOnlyWhatChanged) {
    // Each prefix ends where the new value begins, so a case adds just the value and the closing
    // arguments.
    const std::string sicCall = "set_properties(fn_get_company_id('ZEL'), 'SIC', ";
    const std::string indCall = "set_properties(fn_get_company_id('ZEL'), 'INDUSTRY_CODE', ";
    // The stored codes are 3571 and 12. An empty text writes nothing; clearing a code takes the
    // word "Unassigned" in any case, or the item with code 0, and sends NULL. When both change,
    // the SIC call comes first.
    const struct {
        int company;
        const char *sicText, *industryText;
        std::vector<std::string> calls;
    } cases[] = {
        {5, "3571 - ELECTRONIC COMPUTERS", "12 - Tech / Software", {}},            // the same codes again
        {5, "3571", "12", {}},
        {5, "2834 - PHARMACEUTICAL PREPARATIONS", "12 - Tech / Software", {sicCall + "2834, NULL, NULL)"}},
        {5, "Unassigned", "12", {sicCall + "NULL, NULL, NULL)"}},
        {5, "UNASSIGNED", "0 - Unassigned", {sicCall + "NULL, NULL, NULL)", indCall + "NULL, NULL, NULL)"}},
        {5, "3571", "14 - Tech / Hardware", {indCall + "14, NULL, NULL)"}},
        {0, "3571", "14 - Tech / Hardware", {}},                                   // company 0: no industry
        {0, "", "", {}},
        {5, "", "", {}},
    };
    for (const auto& c : cases) {
        INDUSTRY_CONFIG_INPUT in{"ZEL", c.company, "3571", "12", c.sicText, c.industryText};
        const INDUSTRY_CHANGES changes = IndustryChanges(in);
        EXPECT_EQ(changes.refused, "");
        std::vector<std::string> calls;
        for (const auto& u : changes.updates) calls.push_back(u.call);
        EXPECT_EQ(calls, c.calls) << c.sicText << " / " << c.industryText;
    }
}

TEST(IndustryConfig, HostileTypedCodesAreRefusedAndNothingIsSent) {
    for (const char* bad : kHostileCodes) {
        if (!*bad || std::string(bad) == " 12") continue;  // empty and blank-padded codes are no change / "12"
        // The industry stays at its stored 12 here, so the SIC text is the one thing that can
        // cause the refusal.
        INDUSTRY_CONFIG_INPUT sic{"ZEL", 5, "3571", "12", bad, "12"};
        const INDUSTRY_CHANGES a = IndustryChanges(sic);
        EXPECT_TRUE(a.updates.empty()) << bad;
        EXPECT_NE(a.refused, "") << bad;
        // 2834 is a valid change by itself, yet it must not be sent either: one refused code holds
        // back the whole set.
        INDUSTRY_CONFIG_INPUT ind{"ZEL", 5, "3571", "12", "2834", bad};
        const INDUSTRY_CHANGES b = IndustryChanges(ind);
        EXPECT_TRUE(b.updates.empty()) << bad;
        EXPECT_NE(b.refused, "") << bad;
    }
}

TEST(SecuritySetup, CallInCapitalsAndNothingForANameAlone) {
    // The symbol alone is put in capitals; the name keeps its letters as typed.
    EXPECT_EQ(SetupSecurityCall("zel", "Zel Corp", "1001"), "setup_security('ZEL','Zel Corp','1001')");
    EXPECT_EQ(SetupSecurityCall("", "O'Brien", "1001"), "setup_security('','O\\'Brien','1001')");
    EXPECT_EQ(SetupSecurityCall("abc", "", ""), "setup_security('ABC','','')");
    // A symbol or a number is needed to identify the security, so a name by itself yields no call.
    EXPECT_FALSE(SetupSecurityCall("", "Only A Name", ""));
}

TEST(SecuritySetup, EdgarAddressByCikFirstEncoded) {
    const std::string base = "https://www.sec.gov/cgi-bin/browse-edgar?action=getcompany&";
    const std::string tail = "&type=424&dateb=&owner=include&count=40";
    EXPECT_EQ(EdgarLookupAddress("1001", "ZEL"), base + "CIK=1001" + tail);
    EXPECT_EQ(EdgarLookupAddress("", "ZEL"), base + "ticker=ZEL" + tail);
    // Left as they are, '&' and '=' would start another parameter and '#' would cut the address
    // short.
    EXPECT_EQ(EdgarLookupAddress("", "A&B=C#"), base + "ticker=A%26B%3DC%23" + tail);
    EXPECT_EQ(EdgarLookupAddress("1 2", ""), base + "CIK=1%202" + tail);
    EXPECT_EQ(EdgarLookupAddress("", ""), "");
}
