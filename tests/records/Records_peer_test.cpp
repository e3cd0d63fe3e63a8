// Price histories, security records and annotations against the stand-in.
#include "data/KestroBlock.h"
#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "store/AnnotationCalls.h"
#include "tests/support/StandinSessionSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <memory>
#include <sstream>

namespace {

using pv::test::StandinServer;

// Rows of a query on the stand-in's generated database ('~' between fields).
std::vector<std::vector<std::string>> Sql(const std::string& query) {
    // The environment variable overrides the cache directory; otherwise the one in the build tree
    // is used.
    const char* env = std::getenv("PV_STANDIN_CACHE");
    const std::filesystem::path cache = env ? env : PV_BINARY_DIR "/standin-cache";
    // The database of seed 1 in the stand-in's newest layout ("standin-v<N>-seed1.sqlite").
    std::string db;
    // Starts below 0 so that a layout numbered 0 would still be taken.
    int newest = -1;
    // With the error code, a missing directory gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(cache, ec)) {
        int version = 0;
        // The width of 31 in the format leaves room for the closing zero. The whole ending is
        // compared, so side files such as one ending in sqlite-wal are passed over.
        char tail[32] = {};
        const std::string name = entry.path().filename().string();
        if (std::sscanf(name.c_str(), "standin-v%d-seed1.%31s", &version, tail) == 2 &&
            std::string(tail) == "sqlite" && version > newest) {
            newest = version;
            db = entry.path().string();
        }
    }
    // Runs the sqlite3 command-line program through the shell. The query stands in double quotes
    // there, so it must not contain double quotes, dollar signs or backticks.
    const std::string cmd = "sqlite3 -separator '~' '" + db + "' \"" + query + "\"";
    std::vector<std::vector<std::string>> rows;
    FILE* p = popen(cmd.c_str(), "r");
    // A failure to start gives no rows. Callers therefore assert the row count before they index
    // into the result.
    if (!p) return rows;
    // A row longer than this buffer would be split into two, so queries should select short
    // columns.
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::vector<std::string> fields;
        // getline returns nothing after a final separator, so an empty last column is missing from
        // the row instead of being an empty string.
        std::stringstream in(text);
        std::string f;
        while (std::getline(in, f, '~')) fields.push_back(f);
        rows.push_back(fields);
    }
    pclose(p);
    return rows;
}

class RecordsPeer : public pv::test::StandinSessionSuite {
protected:
    void SetUp() override {
        server.m_logonId = 1000001;  // the stand-in's id of the demo user
        StandinSessionSuite::SetUp();
        // An ASSERT that fails in the base SetUp leaves that function alone, so the failure has to
        // be checked here before the session is used.
        if (HasFatalFailure()) return;
        // Drops the calls logged while the session was set up. Tests that compare the whole list
        // of calls depend on this.
        standin_->ClearLog();
        const auto rows = Sql("SELECT symbol FROM securities WHERE security_id = 1");
        ASSERT_EQ(rows.size(), 1u);
        // Taken from the generated data, so the tests do not depend on a fixed ticker for security
        // 1.
        symbol = rows[0][0];
    }
    // Looks at any position in the log, for loads that may send further calls after the one of
    // interest. Tests of a single call compare the last entry of SentCalls.
    bool WasSent(const std::string& call) const {
        for (const auto& r : standin_->Calls())
            if (r.call == call) return true;
        return false;
    }

    std::vector<std::string> SentCalls() const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls()) out.push_back(r.call);
        return out;
    }

    std::string symbol;
};
TEST_F(RecordsPeer, DailyHistoryBackDatesItsLeadingSlots) {
    // Deliberately more slots than the database has bars, as the ASSERT_LT below confirms;
    // otherwise there would be no leading slots to check.
    const int count = 3000;
    std::vector<HISTORY_BAR> bars(count);
    std::vector<uint32_t> dates;
    int date = 0, time = 0;
    const int rows = LoadPriceHistory(server, symbol, 1, bars.data(), count, &date, &time, &dates, 0);
    EXPECT_EQ(SentCalls(), std::vector<std::string>{"wp_view_quotes(1,0,0,0,4,3000,7)"});
    const auto db = Sql("SELECT trade_date, close FROM bars WHERE security_id = 1 ORDER BY trade_date");
    ASSERT_EQ(rows, static_cast<int>(db.size()));
    ASSERT_LT(rows, count);
    // The slot of the oldest real row. For example, 2500 rows in 3000 slots would put it at 500.
    const int first = count - rows;
    EXPECT_EQ(dates[first], static_cast<uint32_t>(std::stoi(db.front()[0])));
    EXPECT_EQ(date, std::stoi(db.back()[0]));
    EXPECT_NEAR(bars[count - 1].close, std::stof(db.back()[1]), 1e-4);
    // The leading slots step back over trading days: no weekends, no holidays.
    for (int i = first - 1; i >= 0; --i) {
        // A weekend date would be moved to its Friday by the constructor, so getting the same date
        // back shows that the slot holds a weekday.
        CKestroDay d(static_cast<int>(dates[i]));
        EXPECT_EQ(static_cast<int>(dates[i]), d.GetYmd());
        EXPECT_FALSE(d.IsHoliday());
        // NextTradingDay changes d itself, so the holiday check has to come first. At the first
        // pass it has to arrive at the oldest real row, which also checks the join between dated
        // slots and data.
        ASSERT_EQ(d.NextTradingDay().GetYmd(), static_cast<int>(dates[i + 1])) << i;
        EXPECT_FLOAT_EQ(bars[i].close, 0.0f);
    }
}

TEST_F(RecordsPeer, HistoryUpToADate) {
    // With a date the newest rows up to that date come, as many as asked.
    const auto upTo = Sql("SELECT trade_date FROM trade_dates ORDER BY trade_date DESC LIMIT 1 OFFSET 120");
    ASSERT_EQ(upTo.size(), 1u);
    int date = std::stoi(upTo[0][0]);
    std::vector<HISTORY_BAR> bars(50);
    std::vector<uint32_t> dates;
    int time = 0;
    EXPECT_EQ(LoadPriceHistory(server, symbol, 0, bars.data(), 50, &date, &time, &dates, 0), 50);
    EXPECT_EQ(SentCalls().back(),
              "wp_view_quotes(fn_security_id('" + symbol + "',NULL),0,0," + upTo[0][0] + ",4,50,7)");
    // The date comes back as that of the newest row, which equals the date asked for because the
    // security has a bar on that day.
    EXPECT_EQ(date, std::stoi(upTo[0][0]));
    EXPECT_EQ(dates.back(), static_cast<uint32_t>(std::stoi(upTo[0][0])));
}

TEST_F(RecordsPeer, WeeklyBarsFoldTheDays) {
    std::vector<HISTORY_BAR> daily(60), weekly(10);
    std::vector<uint32_t> days, weeks;
    int date = 0, time = 0;
    ASSERT_EQ(LoadPriceHistory(server, symbol, 1, daily.data(), 60, &date, &time, &days, 0), 60);
    date = 0;  // the date came back as the newest one; 0 asks up to the newest
    // Ten bars come from a call for ten rows, and a reply with more rows than slots is dropped, so
    // the rows here already stand for one week each.
    ASSERT_EQ(LoadPriceHistory(server, symbol, 1, weekly.data(), 10, &date, &time, &weeks, 1), 10);
    EXPECT_EQ(SentCalls().back(), "wp_view_quotes(1,0,0,0,3,10,7)");
    // The newest weeks against the days: close of the newest day, highest high,
    // lowest low, summed volume (in the days that the daily load holds).
    for (int w = 9; w >= 7; --w) {
        CKestroDay end(static_cast<int>(weeks[w]));
        // Weekdays run from 1 to 5 and serials skip weekends, so this is the Monday of the same
        // week: for a Wednesday it is the serial minus 2.
        const int monday = end.m_serial - end.GetWeekday() + 1;
        float high = 0, low = 1e9f, volume = 0;
        for (int i = 0; i < 60; ++i) {
            const int s = CKestroDay(static_cast<int>(days[i])).m_serial;
            if (s < monday || s > end.m_serial) continue;
            high = std::max(high, daily[i].high);
            low = std::min(low, daily[i].low);
            volume += daily[i].volume;
            // The daily bar on the date of the weekly bar is the newest of that week, so its close
            // must be the weekly close.
            if (s == end.m_serial) {
                EXPECT_FLOAT_EQ(weekly[w].close, daily[i].close);
            }
        }
        EXPECT_FLOAT_EQ(weekly[w].high, high) << w;
        EXPECT_FLOAT_EQ(weekly[w].low, low) << w;
        // The tolerance grows with the volume, because float sums of large numbers round
        // differently by the order in which they are added.
        EXPECT_NEAR(weekly[w].volume, volume, volume * 1e-6) << w;
    }
}

TEST_F(RecordsPeer, ClosesAndMonthlyBars) {
    float closes[12];
    int date = 0;
    ASSERT_EQ(LoadCloseHistory(server, symbol, closes, 12, &date, 0), 12);
    EXPECT_EQ(SentCalls().back(), "wp_view_quotes(fn_security_id('" + symbol + "',NULL),0,0,0,4,12,2)");
    const auto last = Sql("SELECT trade_date, close FROM bars WHERE security_id = 1 ORDER BY trade_date DESC LIMIT 1");
    ASSERT_EQ(last.size(), 1u);
    // The date of the newest close is returned, and that close stands in the last slot.
    EXPECT_EQ(date, std::stoi(last[0][0]));
    EXPECT_NEAR(closes[11], std::stof(last[0][1]), 1e-4);

    std::vector<HISTORY_BAR> months;
    std::vector<uint32_t> dates;
    int count = 12, time = 0;
    // The load above left the newest date here. Sent along, it would limit this call to that day
    // instead of asking for 0.
    date = 0;
    ASSERT_TRUE(LoadPriceHistoryAlloc(server, symbol, 1, &count, &date, &time, &dates, 2, false, &months));
    EXPECT_EQ(SentCalls().back(), "wp_view_quotes(1,0,0,0,2,12,7)");
    ASSERT_EQ(months.size(), 12u);
    // Dividing by 100 drops the day, so 20260302 becomes 202603 and the query covers the whole
    // month of the newest bar.
    const auto month = Sql("SELECT max(high), min(low) FROM bars WHERE security_id = 1 AND trade_date / 100 = " +
                           std::to_string(dates[11] / 100));
    ASSERT_EQ(month.size(), 1u);
    EXPECT_NEAR(months[11].high, std::stof(month[0][0]), 1e-4);
    EXPECT_NEAR(months[11].low, std::stof(month[0][1]), 1e-4);
}

TEST_F(RecordsPeer, IntradayLabelsAndFlatGapBars) {
    std::vector<INTERVAL_BAR> bars(300);
    int date = 0, time = 0;
    // Asks for 375 rows, which is 300 plus a quarter, to fill 300 one-minute bars.
    ASSERT_TRUE(LoadIntradayBars(server, symbol, bars.data(), 300, &date, &time, 1, 3));
    EXPECT_EQ(SentCalls().back(), "wp_view_quotes(fn_Get_Security_ID('" + symbol + "',1),0,0,0,9,375,6)");
    // One-minute bars keep the stamp of their row, so the last one of a session is 15:59. The
    // longer frames below are labelled by their end and finish at 16:00.
    EXPECT_EQ(time, 1559);
    int flat = 0;
    // Starts at 1 because a flat bar is compared with the one before it.
    for (int i = 1; i < 300; ++i) {
        if (bars[i].volume != 0) continue;
        ++flat;
        EXPECT_FLOAT_EQ(bars[i].close, bars[i - 1].close) << i;
        EXPECT_FLOAT_EQ(bars[i].open, bars[i].close);
        EXPECT_FLOAT_EQ(bars[i].high, bars[i].close);
    }
    // Without this, data in which each minute had trades would pass the loop with nothing checked.
    EXPECT_GT(flat, 0);

    // date still holds the result of the load before, yet the call has 0 in its place. Unlike
    // LoadPriceHistory, this loader does not send it, so no reset is needed.
    ASSERT_TRUE(LoadIntradayBars(server, symbol, bars.data(), 40, &date, &time, 0, 4));
    EXPECT_EQ(SentCalls().back(), "wp_view_quotes(fn_Get_Security_ID('" + symbol + "',NULL),0,0,0,8,50,6)");
    EXPECT_EQ(time, 1600);  // the 15:55 bar ends at 16:00
    // Seven hourly bars are one full session, labelled 10:00 to 16:00.
    ASSERT_TRUE(LoadIntradayBars(server, symbol, bars.data(), 7, &date, &time, 1, 6));
    EXPECT_EQ(time, 1600);
    EXPECT_GT(bars[0].close, 0.0f);
}

TEST_F(RecordsPeer, SecurityRecordMatchesTheGeneratedData) {
    const int count = 500;
    std::vector<HISTORY_BAR> bars(count);
    std::vector<uint32_t> dates;
    int date = 0, time = 0;
    ASSERT_GT(LoadPriceHistory(server, symbol, 1, bars.data(), count, &date, &time, &dates, 0), 0);
    CKestroBlock block;
    // The block is filled from two sources: the bars and dates loaded above, and the security
    // record it asks the server for in one more call.
    ASSERT_EQ(block.LoadFromServer(symbol, 1, bars.data(), count, date, time, &dates, 0), 1);
    EXPECT_EQ(SentCalls().back(), "wp_view_security_info_by_id(1,1)");
    const auto sec = Sql("SELECT s.company_name, s.symbol, e.name, s.shares_outstanding FROM securities s "
                         "JOIN exchanges e ON e.exchange_id = s.exchange_id WHERE s.security_id = 1");
    ASSERT_EQ(sec.size(), 1u);
    EXPECT_EQ(block.m_companyName, sec[0][0]);
    EXPECT_EQ(block.m_ticker, sec[0][1]);
    EXPECT_EQ(block.m_exchangeName, sec[0][2]);
    EXPECT_EQ(block.m_securityId, 1);
    const auto last = Sql("SELECT trade_date, open, high, low, close, volume FROM bars WHERE security_id = 1 "
                          "ORDER BY trade_date DESC LIMIT 2");
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(block.GetLastDateYmd(), std::stoi(last[0][0]));
    // Index -1 means the newest bar. Field 0 is the close, 1 the high and 3 the volume, which is
    // kept in hundreds, hence the factor of 0.01.
    EXPECT_NEAR(block.GetValue(0, -1), std::stof(last[0][4]), 1e-4);
    EXPECT_NEAR(block.GetValue(1, -1), std::stof(last[0][2]), 1e-4);
    EXPECT_NEAR(block.GetValue(3, -1), std::stof(last[0][5]) * 0.01f, 1e-2);
    // Slot count - 2 is the bar before the newest, so it matches the second row of the query.
    EXPECT_NEAR(block.GetValue(0, count - 2), std::stof(last[1][4]), 1e-4);
    EXPECT_EQ(block.m_hasQuote, 1);
    EXPECT_NEAR(block.m_quote.last, std::stof(last[0][4]), 1e-4);
    // The previous close is that of the second newest day, not of the newest bar.
    EXPECT_NEAR(block.m_quote.previousClose, std::stof(last[1][4]), 1e-4);
    EXPECT_EQ(block.m_lastTradeTime, 1600);
    EXPECT_EQ(block.m_liveQuotes, 1);
    EXPECT_GE(block.m_ranks[0], 1);
    EXPECT_EQ(block.m_dates.back(), static_cast<uint32_t>(std::stoi(last[0][0])));

    CKestroBlock byName;
    // Without an id the record is asked for by symbol, and the block takes the id from the reply.
    ASSERT_EQ(byName.LoadFromServer(symbol, 0, bars.data(), count, date, time, &dates, 0), 1);
    EXPECT_EQ(SentCalls().back(), "wp_view_security_info('" + symbol + "',NULL,1)");
    EXPECT_EQ(byName.m_securityId, 1);
}

TEST_F(RecordsPeer, AnnotationSavedReadUpdatedAndDeleted) {
    CAnnotation a;
    a.m_symbol = symbol;
    // The quote tests both directions: it is sent with a backslash before it and has to come back
    // as plain text.
    a.m_text = "Peer's note";
    a.m_date = 20260302;
    a.m_price = 12.5f;
    a.m_refDate = 20260303;
    a.m_atPrice = 1;
    a.m_bitmap = 4;
    ASSERT_EQ(SaveAnnotation(server, &a), 0);
    // The server's id is written into the annotation. Later saves and the delete depend on it.
    ASSERT_GT(a.m_serverId, 0);
    const int id = a.m_serverId;
    EXPECT_EQ(SentCalls().back(),
              "wp_annotation_set_properties(-1,0,'Peer\\'s note',0,fn_security_id('" + symbol +
                  "',NULL),'Annotation',20260302,20260302,12.500,12.500,'USE_PRICE',0,0,0,0,4,'BMP',0,'',0,0,"
                  "'LINEAR','NONE',31,'N',20260303)");

    // Searches by id because the generator has annotations of its own. The pointer belongs to the
    // list and must not be used once the list is cleared.
    auto findMine = [&](const CAnnotationList& list) -> const CAnnotation* {
        for (const auto& n : list)
            if (n->m_serverId == id) return n.get();
        return nullptr;
    };
    CAnnotationList notes;
    CTrendlineList lines, comments, stops;
    // One reply is sorted into several lists by kind. The last argument is the security id; with
    // 0, as further down, the call looks the security up by symbol.
    LoadAnnotations(server, symbol, "", &notes, &lines, &comments, &stops, 0, 1);
    EXPECT_TRUE(WasSent("wp_annotation_view(0,1,NULL)"));
    const CAnnotation* mine = findMine(notes);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->m_text, "Peer's note");
    EXPECT_EQ(mine->m_date, 20260302);
    EXPECT_FLOAT_EQ(mine->m_price, 12.5f);
    EXPECT_EQ(mine->m_owner, 1000001);
    EXPECT_FALSE(lines.empty());     // the generator's trendline
    EXPECT_FALSE(comments.empty());  // and commentary

    a.m_text = "Updated";
    // The annotation now has a server id, so this save updates it. The unchanged id below shows
    // that no second one was made.
    ASSERT_EQ(SaveAnnotation(server, &a), 0);
    EXPECT_EQ(a.m_serverId, id);
    notes.clear();
    // Callers that want just the notes may pass null for the other lists.
    LoadAnnotations(server, symbol, "", &notes, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(WasSent("wp_annotation_view(0,fn_get_security_id('" + symbol + "'),NULL)"));
    mine = findMine(notes);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->m_text, "Updated");

    ASSERT_TRUE(DeleteAnnotation(server, id));
    EXPECT_EQ(SentCalls().back(), "wp_annotation_delete(" + std::to_string(id) + ")");
    // Empties the list before reading again, so a note left from the earlier load cannot be
    // mistaken for one the server still returns.
    notes.clear();
    LoadAnnotations(server, symbol, "", &notes, nullptr, nullptr, nullptr, 0, 1);
    EXPECT_EQ(findMine(notes), nullptr);
    EXPECT_FALSE(DeleteAnnotation(server, id));  // gone: refused

    // The filings form asks by CIK; an annotation kept as an attachment gets
    // its text from the attachment.
    notes.clear();
    LoadAnnotations(server, symbol, "", &notes, nullptr, nullptr, nullptr, kServerEdgar, 0);
    EXPECT_TRUE(WasSent("wp_annotation_view(fn_get_cik('" + symbol + "'),NULL)"));
    // Some of the generator's annotations keep their text as an attachment.
    bool attachmentRead = false;
    // This id is a security id and hides the annotation id above. The search stops at the first
    // security that has such an annotation.
    for (int id = 1; id <= 12 && !attachmentRead; ++id) {
        // Clearing the log ties the calls seen below to this one load, so an attachment call of an
        // earlier security is not counted.
        standin_->ClearLog();
        CAnnotationList list;
        LoadAnnotations(server, "", "", &list, nullptr, nullptr, nullptr, 0, id);
        for (const auto& r : standin_->Calls()) {
            if (r.call.rfind("wp_attachment_view(", 0) != 0) continue;
            for (const auto& n : list)
                attachmentRead = attachmentRead || n->m_text.find("kept as an attachment") != std::string::npos;
        }
    }
    EXPECT_TRUE(attachmentRead);
}

TEST_F(RecordsPeer, TrendlinesSavedOnceAndReadBack) {
    CTrendline t;
    t.m_symbol = symbol;
    t.m_note = "Peer line";
    // These dates are weekdays on purpose. CKestroDay would move a weekend to its Friday, and the
    // dates read back would then differ from those written here.
    t.m_startDay = CKestroDay(20260302);
    t.m_endDay = CKestroDay(20260310);
    t.m_startPrice = 10;
    t.m_endPrice = 11;
    t.m_extend = 1;
    t.m_createdDay = CKestroDay(20260311);
    ASSERT_EQ(SaveTrendline(server, &t, false), 0);
    ASSERT_GT(t.m_serverId, 0);
    const auto sent = SentCalls();
    EXPECT_EQ(sent.back(), "wp_annotation_set_properties(-1,0,'Peer line',0,fn_get_security_id('" + symbol +
                               "'),'Trendline',20260302,20260310,10.000,11.000,'USE_PRICE',0,0,0,0,0,'OFF',0,'',0,0,"
                               "'LINEAR',1,31,'Y',20260311)");
    standin_->ClearLog();
    // A negative result means refusal. Exactly one call is logged, so the line is sent once and
    // not tried again.
    EXPECT_LT(SaveTrendline(server, &t, false), 0);  // the same line again: a duplicate
    EXPECT_EQ(SentCalls().size(), 1u);

    CTrendlineList lines;
    LoadTrendlines(server, symbol, &lines, 1, false);
    EXPECT_EQ(SentCalls().back(), "wp_annotation_view(0,1,'Trendline')");
    // The loop checks nothing if the line is absent, so finding it has to be asserted separately.
    bool found = false;
    for (const auto& l : lines) {
        if (l->m_serverId != t.m_serverId) continue;
        found = true;
        EXPECT_EQ(l->m_note, "Peer line");
        EXPECT_EQ(l->m_startDay.GetYmd(), 20260302);
        EXPECT_EQ(l->m_endDay.GetYmd(), 20260310);
        EXPECT_EQ(l->m_extend, 1);
        EXPECT_EQ(l->m_createdDay.GetYmd(), 20260311);
    }
    EXPECT_TRUE(found);
    // Takes the line out again; left in place, it would make the same save a duplicate for as long
    // as this database is used.
    EXPECT_TRUE(DeleteTrendline(server, &t));
}

} // namespace
