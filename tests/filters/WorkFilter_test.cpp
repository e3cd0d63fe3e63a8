// The work filter protocol and the filter dialog's session over a fake server.
#include "filters/LocalFilter.h"
#include "filters/WorkFilter.h"
#include "platform/base/EventLoop.h"
#include "server/ResultSet.h"
#include "tests/filters/ReplySets.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace workfilter;

// Checks the work filter in three layers, with no real server or window. Free functions that turn
// states, dates and settings into call text, and replies into values, come first; then a
// CWorkFilterSession runs over WorkFilterServer, and last a RunTimer runs on a clock the test
// moves by hand. The session gets its replies by exact call text and writes to the CLocalFilter it
// was given, so the tests look both at the recorded calls and at the filter's bits. This helper
// gives such a filter room for 16 entries in both arrays.
CLocalFilter SizedFilter() {
    CLocalFilter f;
    f.m_serverBitsetSize = 16;
    f.m_serverSelected.assign(16, 0);
    f.m_serverState.assign(16, 0);
    return f;
}

TEST(WorkFilter, StatesWordsAndCalls) {
    // Only a lone Y or N counts, in either case. "yes" reads as 0, like an empty cell, and state 0
    // is sent as DELETE.
    struct Case {
        const char* cell;
        int state;
        const char* call;
    } cases[] = {{"y", 1, "work_filter_set_state(7,'Y')"},
                 {"N", 2, "work_filter_set_state(7,'N')"},
                 {"", 0, "work_filter_set_state(7,'DELETE')"},
                 {"yes", 0, "work_filter_set_state(7,'DELETE')"}};
    for (const Case& c : cases) {
        EXPECT_EQ(StateFromReply(c.cell), c.state) << c.cell;
        EXPECT_EQ(SetStateCall(7, c.state), c.call);
    }
    EXPECT_EQ(SetStateCall(70001, kTrue), "work_filter_set_state(70001,'Y')");
    EXPECT_EQ(ViewDetailCall(3), "work_filter_view_detail(3)");
    EXPECT_EQ(ViewDetailCall(std::nullopt), "work_filter_view_detail(NULL)");
    EXPECT_EQ(workfilter::ClearCall(0), "work_filter_clear(0)");
    EXPECT_EQ(LoadCall(70001), "work_filter_load(70001)");
    EXPECT_EQ(SaveCall(-1), "work_filter_save(-1)");
    // The quote inside the name must reach the server escaped with a backslash, or it would end
    // the string early.
    EXPECT_EQ(SetPropertiesCall(12, "Hi'Yield", "Yield above 5", true, 1),
              "filter_set_properties(12,'Hi\\'Yield','Yield above 5','SHORT',1)");
    // The colour goes out in decimal: 0xFFFF00 is 16776960. The next two calls differ only in the
    // middle flag, which turns the last field from 'Y' to 'DELETE' when false.
    EXPECT_EQ(HistoryConfigCall(5, 0xFFFF00, true, true, true), "filter_history_config(5,NULL,16776960,'Y','N')");
    EXPECT_EQ(HistoryConfigCall(5, 255, false, true, false), "filter_history_config(5,NULL,255,'N','Y')");
    EXPECT_EQ(HistoryConfigCall(5, 255, false, false, false), "filter_history_config(5,NULL,255,'N','DELETE')");
    // This form has no space after its commas, while ExecuteCall below puts one. Calls are
    // compared as whole strings, so the spacing matters.
    EXPECT_EQ(ExecuteInPlaceCall(4), "work_filter_execute(NULL,'N',4,NULL,'Y')");
}

TEST(WorkFilter, RunFormsDateAndSource) {
    // The first date is sent only when it is earlier than the second: 20261201 against 20261211
    // goes out, while an equal or later date, or a second date of 0, gives NULL. A source of 0 or
    // -1 also becomes NULL.
    struct Case {
        RUN_ARGS a;
        const char* call;
    } cases[] = {
        {{20261201, 20261211, true, 3, 5}, "work_filter_execute(20261201, 'N', 3, 5, 'Y')"},
        {{20261211, 20261211, true, 3, 5}, "work_filter_execute(NULL, 'N', 3, 5, 'Y')"},
        {{20261215, 20261211, false, 3, 5}, "work_filter_execute(NULL, 'Y', 3, 5, 'Y')"},
        {{20261201, 20261211, false, 0, 5}, "work_filter_execute(20261201, 'Y', NULL, 5, 'Y')"},
        {{20261201, 0, true, -1, 6}, "work_filter_execute(NULL, 'N', NULL, 6, 'Y')"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExecuteCall(c.a), c.call);
}

TEST(WorkFilter, BitsFollowStates) {
    CLocalFilter f = SizedFilter();
    // The return value says whether anything changed, so Off on a fresh filter and a second True
    // both give false.
    EXPECT_FALSE(ApplyState(f, 9, kOff));
    EXPECT_TRUE(ApplyState(f, 9, kTrue));
    EXPECT_EQ(f.GetSelectedBit(9), 1);
    EXPECT_EQ(f.GetStateBit(9), 0);
    EXPECT_FALSE(ApplyState(f, 9, kTrue));
    EXPECT_TRUE(ApplyState(f, 9, kFalse));
    EXPECT_EQ(f.GetStateBit(9), 1);
    EXPECT_EQ(StateOfBits(f, 9), kFalse);
    EXPECT_TRUE(ApplyState(f, 9, kOff));
    EXPECT_EQ(f.GetSelectedBit(9) + f.GetStateBit(9), 0);
}

TEST(WorkFilter, RunReplyRemainingFromLastRow) {
    auto two = Set({"filter_desc", "filter_state", "affected", "Remaining"},
                   {{"New 52-Week High", "True", "812", "900"}, {"Volume Spike", "False", "40", "188"}});
    // The count comes from the last row, 188, not from the 900 left after the first filter. The
    // column is found as "Remaining" here and as "remaining" below.
    RUN_RESULT r = ReadRun(two.get());
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[1].desc, "Volume Spike");
    EXPECT_EQ(r.rows[0].affected, "812");
    EXPECT_EQ(r.passed, "188");
    auto one = Set({"filter_desc", "filter_state", "affected", "remaining"}, {{"Golden Cross", "True", "7", "31"}});
    r = ReadRun(one.get());
    EXPECT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.passed, "31");
    // Without the column the count is an empty string, not "0", so a caller can tell unknown from
    // none.
    auto without = Set({"filter_desc", "filter_state", "affected"}, {{"Golden Cross", "True", "7"}});
    EXPECT_EQ(ReadRun(without.get()).passed, "");
    EXPECT_TRUE(ReadRun(nullptr).rows.empty());
}

TEST(WorkFilter, HistorySettingsOfOneRow) {
    auto cols = Set({"filter_id", "sticky", "static_display", "color"},
                    {{"4", "", "", ""}, {"5", "y", "N", "255"}, {"9", "N", "Y", ""}});
    // Row 4 exists but its settings are all empty, which reads as no history. Row 9 has no colour
    // and falls back to 0xFFFF00, as a null reply does.
    HISTORY_SETTINGS s = ReadHistorySettings(cols.get(), 5);
    EXPECT_TRUE(s.history);
    EXPECT_TRUE(s.shade);
    EXPECT_FALSE(s.staticDisplay);
    EXPECT_EQ(s.colour, 255u);
    s = ReadHistorySettings(cols.get(), 9);
    EXPECT_TRUE(s.history);
    EXPECT_FALSE(s.shade);
    EXPECT_TRUE(s.staticDisplay);
    EXPECT_EQ(s.colour, 0xFFFF00u);
    s = ReadHistorySettings(cols.get(), 4);
    EXPECT_FALSE(s.history);
    EXPECT_EQ(ReadHistorySettings(nullptr, 4).colour, 0xFFFF00u);
}

TEST(WorkFilter, PassedMessages) {
    EXPECT_EQ(PassedMessage(1), "1 Stock passed the filter");
    EXPECT_EQ(PassedMessage(0), "0 Stocks passed the filter");
    EXPECT_EQ(PassedMessage(42), "42 Stocks passed the filter");
}

// A fake server: canned replies by call text, every call recorded.
struct WorkFilterServer {
    std::vector<std::string> calls;
    // Each entry is a function that builds a new reply, because the pointer is released to the
    // caller and one stored object could not answer the same call twice.
    std::map<std::string, std::function<std::unique_ptr<CResultSet>()>> replies;
    Query query() {
        // The lambda keeps a pointer to this server, so the server must outlive the session that
        // holds the query.
        return [this](std::string& call) -> CResultSet* {
            calls.push_back(call);
            auto it = replies.find(call);
            return it == replies.end() ? nullptr : it->second().release();
        };
    }
};

TEST(WorkFilterSession, OpensCyclesAndSendsOnlyChanges) {
    WorkFilterServer server;
    server.replies["filter_view_cat()"] = [] {
        return Set({"filter_cat_id", "filter_cat_name"}, {{"1", "Price"}, {"-2", "Broken"}});
    };
    // The row with id "x" is dropped, which leaves two items from three rows. The state column is
    // named "State" here and "filter_state" in the next reply.
    server.replies["work_filter_view_detail(1)"] = [] {
        return Set({"filter_id", "State"}, {{"1", "y"}, {"2", ""}, {"x", "n"}});
    };
    server.replies["work_filter_view_detail(NULL)"] = [] {
        return Set({"filter_id", "filter_state"}, {{"1", "Y"}});
    };
    CLocalFilter f = SizedFilter();
    ApplyState(f, 1, kTrue);
    CWorkFilterSession s(server.query(), f);
    EXPECT_TRUE(s.Open());
    ASSERT_EQ(s.Categories().size(), 2u);
    ASSERT_EQ(s.Items().size(), 2u);
    EXPECT_EQ(s.Items()[0].state, kTrue);
    EXPECT_EQ(s.Items()[1].filterId, 2);

    server.calls.clear();
    EXPECT_FALSE(s.ChangeState(1, kTrue));  // selected, not changed
    EXPECT_TRUE(server.calls.empty());
    // Item 2 starts off, so each step is a real change and sends exactly one call.
    for (int state : {kTrue, kFalse, kOff}) EXPECT_TRUE(s.ChangeState(2, state));
    EXPECT_EQ(server.calls, (std::vector<std::string>{"work_filter_set_state(2,'Y')", "work_filter_set_state(2,'N')",
                                                      "work_filter_set_state(2,'DELETE')"}));

    // A negative category id leaves the items empty without a call.
    server.calls.clear();
    // The argument is a position in Categories(), not an id: 1 is the second row, whose id is -2.
    s.SetCategory(1);
    EXPECT_TRUE(s.Items().empty());
    EXPECT_TRUE(server.calls.empty());

    s.Clear();
    EXPECT_EQ(server.calls.front(), "work_filter_clear(0)");
    EXPECT_EQ(f.m_passAll, 1);
    EXPECT_EQ(StateOfBits(f, 1), kOff);
}

TEST(WorkFilterSession, EmptyWorkFilterStaysOnSetupAndNoReplyChangesNothing) {
    WorkFilterServer server;
    CLocalFilter f = SizedFilter();
    CWorkFilterSession s(server.query(), f);
    EXPECT_FALSE(s.Open());
    EXPECT_TRUE(s.Categories().empty());
    EXPECT_TRUE(s.Execute({}).passed.empty());
    // The filter columns are asked once.
    s.HistorySettings(3);
    s.HistorySettings(4);
    // The fake server has no reply for the columns, so this also shows that a null answer is not
    // asked for again.
    int asked = 0;
    for (const auto& c : server.calls) asked += c == "filter_view_columns()";
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(s.HistoryChanged());
    s.SendHistory(3, HISTORY_SETTINGS{}, true);
    EXPECT_TRUE(s.HistoryChanged());
    EXPECT_EQ(server.calls.back(), "filter_history_config(3,NULL,16776960,'N','DELETE')");
}

TEST(WorkFilterRunTimer, OneRunPerBurst) {
    pv::FakeEventLoop loop;
    int runs = 0;
    RunTimer timer([&] { ++runs; }, &loop);
    // The restarts fall at 0, 300 and 600 ms, and each one starts the 500 ms wait anew. The run is
    // therefore due at 1100: nothing at 1099, one run a millisecond later.
    timer.Restart();
    loop.AdvanceTime(300);
    timer.Restart();
    loop.AdvanceTime(300);
    timer.Restart();
    loop.AdvanceTime(499);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(timer.Pending());
    loop.AdvanceTime(1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer.Pending());
    // Ten more delays pass without a run, since the timer fires once per restart and does not
    // repeat.
    loop.AdvanceTime(5000);
    EXPECT_EQ(runs, 1);
}

} // namespace
