// The alert rows (texts, sort, what an alarm announces), the monitor alerts
// model, headline lines and stories, and the news folder file.
#include "quotes/AlertRows.h"
#include "quotes/MonitorAlerts.h"
#include "platform/base/Archive.h"
#include "quotes/NewsFolders.h"
#include "quotes/NewsItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The tests feed hand-built input to the alert row, monitor alert, headline, story and news folder
// code and compare the results with literal texts and numbers. Alert tests turn an event into a
// CMsgItem with MakeAlarmItem, then into column texts with AlertRowText, which prints numbers
// through the formatters built here. Headline tests go from a feed line to a CIHeadline and on to
// its date and title. Folder tests write records to bytes and read them back, in memory and
// through a file in the temp directory. Each test builds its own objects, so they can run in any
// order.
AlertFormats TwoDecimals() {
    AlertFormats f;
    // The plus sign appears only when it is asked for and the value is above zero, so 0.5 gives
    // "+0.50" while 0 gives "0.00" and -1 gives "-1.00" either way.
    f.price = [](float v, int plus) {
        char t[64];
        std::snprintf(t, sizeof t, plus && v > 0 ? "+%.2f" : "%.2f", v);
        return std::string(t);
    };
    f.large = [](float v, int) {
        char t[64];
        std::snprintf(t, sizeof t, "%.1f K", v / 1000);
        return std::string(t);
    };
    return f;
}

// Fills the fields that the event cases have in common. A caller adds the quote, the prices or
// timeValid = 0 itself. The fixed time differs from the fallback times passed to MakeAlarmItem, so
// a test can tell which of the two was used.
ALARM_EVENT Event(const char* symbol, const char* text, int direction) {
    ALARM_EVENT e;
    CopySymbolField(e.symbol, sizeof e.symbol, symbol);
    CopySymbolField(e.description, sizeof e.description, text);
    e.direction = direction;
    e.time = 1700000000;
    return e;
}

TEST(AlertRows, TextsWithAndWithoutAQuote) {
    RTQUOTE q{};
    CopySymbolField(q.symbol, sizeof q.symbol, "IBM");
    q.last = 110.5f;
    q.change = 0.5f;
    q.previousClose = 110.0f;
    q.volume = 25000;
    ALARM_EVENT e = Event("IBM", "Price Limit", 1);
    // The event holds a plain pointer to the local quote, so q has to stay alive for as long as e
    // is read.
    e.quote = &q;
    auto withQuote = MakeAlarmItem(e, 5);
    ASSERT_TRUE(withQuote);
    EXPECT_TRUE(withQuote->hasQuote);
    // The event's own time wins here over the fallback of 5 given to MakeAlarmItem.
    EXPECT_EQ(withQuote->time, 1700000000);
    AlertRowTexts t = AlertRowText(*withQuote, &e, TwoDecimals());
    EXPECT_EQ(t[0], "IBM");
    EXPECT_EQ(t[1], "Price Limit");
    EXPECT_EQ(t[3], "110.50");
    EXPECT_EQ(t[4], "+0.50");
    // The percentage is worked out against the previous close: 0.5 / 110.0 is 0.4545 percent,
    // which rounds to 0.5%.
    EXPECT_EQ(t[5], "0.5%");
    EXPECT_EQ(t[6], "25.0 K");

    // Without a quote the row is worked out from the event's last and lastClose. For 19 against 20
    // the change is -1.00 and the percentage -1 / 20 = -5.0%.
    const struct {
        float last, lastClose;
        const char *col3, *col4, *col5;
    } cases[] = {
        {20.0f, 0.0f, "20.00", "", "0.0%"},          // no last close: empty change, 0.0%
        {20.0f, 20.00005f, "20.00", "unch", "0.0%"}, // within a hundredth of a cent
        {19.0f, 20.0f, "19.00", "-1.00", "-5.0%"},
        {0.0f, 20.0f, "", "", ""},                   // no last price: columns 3 to 6 empty
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.col3);
        ALARM_EVENT bare = Event("ZEL", "Trendline Violation", 2);
        bare.last = k.last;
        bare.lastClose = k.lastClose;
        // With the event's time marked as not valid, the item takes the second argument of
        // MakeAlarmItem, 42, instead of 1700000000.
        bare.timeValid = 0;
        auto item = MakeAlarmItem(bare, 42);
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->hasQuote);
        EXPECT_EQ(item->time, 42);
        AlertRowTexts r = AlertRowText(*item, &bare, TwoDecimals());
        EXPECT_EQ(r[3], k.col3);
        EXPECT_EQ(r[4], k.col4);
        EXPECT_EQ(r[5], k.col5);
    }
    // An event without alert text makes no row.
    EXPECT_FALSE(MakeAlarmItem(Event("IBM", "", 1), 0));
    // A monitor row without a quote: only symbol, text and time.
    CMsgItem monitor;
    monitor.symbol = "IBM";
    monitor.alertText = "User Stop";
    AlertRowTexts m = AlertRowText(monitor, nullptr, TwoDecimals());
    // Joining the four texts checks them at once: the sum is empty only if each of them is.
    EXPECT_EQ(m[3] + m[4] + m[5] + m[6], "");
}

TEST(AlertRows, TimeHasNoLeadingZeros) {
    // tm_year counts from 1900 and tm_mon from 0, so 126, 2 and 5 mean March 5, 2026. mktime reads
    // the fields as local time, and the expected texts hold in whatever zone the test runs because
    // the formatter shows local time too.
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 9;
    tm.tm_min = 7;
    // A negative value makes mktime work out for itself whether daylight saving time applies.
    tm.tm_isdst = -1;
    EXPECT_EQ(FormatAlertTime(std::mktime(&tm)), "3/5/26 9:07 AM");
    // Hours 0 and 13 cover the edges of the 12-hour clock: midnight is written as 12 AM, and 13
    // becomes 1 PM.
    tm.tm_hour = 0;
    EXPECT_EQ(FormatAlertTime(std::mktime(&tm)), "3/5/26 12:07 AM");
    tm.tm_hour = 13;
    EXPECT_EQ(FormatAlertTime(std::mktime(&tm)), "3/5/26 1:07 PM");
}

TEST(AlertRows, SortClicksAndCompare) {
    // The steps below share one AlertSort and depend on their order, because a click's result
    // depends on the column and direction left by the step before.
    AlertSort s;
    EXPECT_EQ(s.column, -1);
    s.ByTime();
    s.Click(2);  // right after the time sort: oldest first
    EXPECT_EQ(s.ascending, 1);
    // Reset makes the sort forget the time order, so the same click on column 2 now starts
    // descending instead of flipping to ascending.
    s.Reset();   // a row came
    s.Click(2);
    EXPECT_EQ(s.ascending, 0);
    s.Click(0);
    EXPECT_EQ(s.ascending, 1);  // text columns start ascending
    // A second click on the column already sorted by flips its direction.
    s.Click(0);
    EXPECT_EQ(s.ascending, 0);
    s.Click(6);
    EXPECT_EQ(s.ascending, 0);  // numbers start descending

    // The two items differ in symbol, time and quote, with a lower in each compared column, so
    // ascending gives a negative result and descending a positive one.
    CMsgItem a, b;
    a.symbol = "AB";
    b.symbol = "ab";  // case-sensitive: capitals first
    a.time = 10;
    b.time = 20;
    b.quote.last = 5;
    b.hasQuote = true;  // a has none: zeros
    b.quote.previousClose = 10;
    b.quote.change = 1;
    EXPECT_LT(CompareAlertItems(a, b, 0, 1), 0);
    EXPECT_GT(CompareAlertItems(a, b, 0, 0), 0);
    EXPECT_LT(CompareAlertItems(a, b, 2, 1), 0);
    EXPECT_GT(CompareAlertItems(a, b, 2, 0), 0);
    EXPECT_LT(CompareAlertItems(a, b, 3, 1), 0);
    // Column 5 compares percentages: b has 1 / 10 = 10 percent, a counts as 0.
    EXPECT_LT(CompareAlertItems(a, b, 5, 1), 0);
    // A column outside the table, 7 or -1, compares as equal, so such a sort puts no row before
    // another.
    EXPECT_EQ(CompareAlertItems(a, b, 7, 1), 0);
    EXPECT_EQ(CompareAlertItems(a, b, -1, 1), 0);
}

TEST(AlertRows, SoundAndPopupGating) {
    ALARM_NOTIFY beep{1, 0, 1, "", 0}, file{1, 1, 2, "/tmp/ding.wav", 0}, noFile{1, 1, 2, "", 0};
    // Each row gives the inputs and the three expected answers. Bulk mode silences the alarm
    // completely, as does a missing quote while monitoredOnly is 1. Turning sounds off stops the
    // beep and the file but leaves the pop-up, and an entry with an empty file name has nothing to
    // play.
    const struct {
        const ALARM_NOTIFY* entry;
        bool quote, bulk;
        int monitoredOnly, sounds;
        bool beep, play, popup;
    } cases[] = {
        {&beep, true, false, 1, 1, true, false, false},
        {&beep, false, false, 1, 1, false, false, false},  // not monitored: nothing
        {&beep, false, false, 0, 1, true, false, false},
        {&beep, true, false, 1, 0, false, false, false},   // sounds off
        {&file, true, false, 1, 1, false, true, true},
        {&file, true, false, 1, 0, false, false, true},    // sounds off: the pop-up still
        {&file, true, true, 1, 1, false, false, false},    // bulk: nothing
        {&noFile, true, false, 1, 1, false, false, true},
        {nullptr, true, false, 0, 1, false, false, false}, // outside the table
    };
    for (const auto& k : cases) {
        const AlarmAnnounce a = DecideAlarmAnnounce(k.entry, k.quote, k.bulk, k.monitoredOnly, k.sounds);
        EXPECT_EQ(a.beep, k.beep);
        EXPECT_EQ(a.play, k.play);
        EXPECT_EQ(a.popup, k.popup);
    }
    // Zero is mapped to 3, while 2 comes back unchanged.
    EXPECT_EQ(AlertIndicatorState(0), 3);
    EXPECT_EQ(AlertIndicatorState(2), 2);
}

TEST(MonitorAlerts, TreeOrderAndFilters) {
    MonitorAlertsModel m;
    // Monitors are told apart by address alone, so plain ints can stand for them. The address of
    // stranger is never added as a monitor.
    int w1 = 0, w2 = 0, stranger = 0;
    EXPECT_EQ(m.AddMonitor(nullptr, "x"), -1);
    EXPECT_EQ(m.AddMonitor(&w1, "Tech"), 0);
    EXPECT_EQ(m.AddMonitor(&w2, ""), 1);
    EXPECT_EQ(m.Monitors()[0].label, "'Tech' Alerts");
    // An empty name gives an empty label, not a pair of quotes around nothing. Renaming the
    // monitor then builds the full label.
    EXPECT_EQ(m.Monitors()[1].label, "");
    m.UpdateMonitorName(&w2, "Banks");
    EXPECT_EQ(m.Monitors()[1].label, "'Banks' Alerts");

    RTQUOTE q{};
    CopySymbolField(q.symbol, sizeof q.symbol, "IBM");
    // The five alarms have different times, so the time lists below show exactly which rows a
    // filter let through.
    m.AddAlarm(3, &w1, &q, 1, "Kind 3", 100, 0);
    m.AddAlarm(5, &w2, &q, 2, "Kind 5", 200, 0);
    m.AddAlarm(4, &w1, nullptr, 0, "Kind 4", 300, 0);
    m.AddAlarm(3, &stranger, &q, 1, "Kind 3", 400, 0);
    m.AddAlarm(kUserLimitAlarm, &w1, &q, 1, "User Limit", 500, 0);

    std::vector<int> root;
    for (const auto& k : m.RootKinds()) root.push_back(k.alarmId);
    // The root lists each kind once, highest id first, though kind 3 came in twice. The list under
    // a monitor runs the other way and holds only that monitor's kinds.
    EXPECT_EQ(root, (std::vector<int>{254, 5, 4, 3}));
    std::vector<int> first;
    for (const auto& k : m.Monitors()[0].kinds) first.push_back(k.alarmId);
    EXPECT_EQ(first, (std::vector<int>{3, 4, 254}));
    EXPECT_EQ(m.Alerts()[2]->symbol, "");  // no quote: no symbol
    // An alarm from an unknown monitor is kept with monitor id -1. It shows under all alerts and
    // under its kind, but under no monitor.
    EXPECT_EQ(m.Alerts()[3]->monitorId, -1);

    auto times = [&] {
        std::vector<long> t;
        for (const CAlarmMsg* a : m.Rows()) t.push_back(static_cast<long>(a->time));
        return t;
    };
    m.SelectAll();
    EXPECT_EQ(times(), (std::vector<long>{500, 400, 300, 200, 100}));
    // Kind 3 from the root takes in the alarm of the unknown monitor, time 400. Choosing the same
    // kind under monitor 0 leaves only time 100.
    m.SelectKind(3);
    EXPECT_EQ(times(), (std::vector<long>{400, 100}));
    m.SelectMonitor(0);
    EXPECT_EQ(times(), (std::vector<long>{500, 300, 100}));
    m.SelectMonitorKind(0, 3);
    EXPECT_EQ(times(), (std::vector<long>{100}));
    EXPECT_EQ(m.Mode(), 3);
    // A new alert shows only when it matches the filter.
    EXPECT_FALSE(m.AddAlarm(5, &w2, &q, 2, "Kind 5", 600, 0));
    // The result tells whether the new alert passes the current filter, here monitor 0 with kind
    // 3. Its time is 0, so the last argument, 700, is used instead.
    EXPECT_TRUE(m.AddAlarm(3, &w1, &q, 2, "Kind 3", 0, 700));
    EXPECT_EQ(m.Alerts().back()->time, 700);
}

TEST(NewsHeadlines, ParseCases) {
    const struct {
        const char* line;
        bool live, ok, timed;
        const char *key1, *key2, *text;
    } cases[] = {
        {"N,DTN,20001,IBM:,20261211093000,IBM beats, again, on revenue", false, true, true, "N", "20001",
         "IBM beats, again, on revenue"},
        {"N,DTN,20001,IBM:,20261211 093000,Live text", true, true, true, "N", "20001", "Live text"},
        {"N,DTN,20001,IBM:,20261211 093000,Wrong length for a reply", false, true, false, "N", "20001",
         "Wrong length for a reply"},
        {"N,DTN,20001,IBM:,2026121109300X,Letters", false, true, false, "N", "20001", "Letters"},
        {"N,DTN,20001,IBM:,20261211093000,", false, false, false, "", "", ""},  // nothing after the last comma
        {"N,DTN,20001,IBM:", false, false, false, "", "", ""},  // five fields
        {"", true, false, false, "", "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        CIHeadline h;
        ASSERT_EQ(ParseHeadline(k.line, k.live, h), k.ok);
        if (!k.ok) continue;
        EXPECT_EQ(h.timeValid, k.timed);
        EXPECT_EQ(h.key1, k.key1);
        EXPECT_EQ(h.key2, k.key2);
        EXPECT_EQ(h.text, k.text);
    }
    CIHeadline h;
    ASSERT_TRUE(ParseHeadline("N,DTN,7,IBM:,20261211093512,Text", false, h));
    // The seconds are cut off, not rounded: 09:35:12 shows as 09:35.
    EXPECT_EQ(HeadlineDate(h), "12/11/26 09:35");
    EXPECT_EQ(StoryTitle(h), "12/11/26 09:35 - Text");
    // A headline as long as a feed line is cut.
    ASSERT_TRUE(ParseHeadline("N,DTN,7,IBM:,x," + std::string(60000, 'a'), true, h));
    EXPECT_EQ(h.text.size(), kMaxHeadlineText);
}

TEST(NewsHeadlines, LiveTapeKeepsTheNewest3000) {
    HeadlineList list;
    // One line more than the list holds: H0 to H3000 come in, each new one goes to the top, and H0
    // falls out.
    for (int i = 0; i < 3001; ++i)
        ASSERT_TRUE(list.AddLive("N,DTN," + std::to_string(i) + ",S:,20261211 093000,H" + std::to_string(i)));
    EXPECT_FALSE(list.AddLive("N,short"));
    ASSERT_EQ(list.Count(), 3000u);
    EXPECT_EQ(list.At(0)->text, "H3000");
    EXPECT_EQ(list.At(2999)->text, "H1");  // the first one went out at the bottom
    HeadlineList reply;
    // A reply is appended in its own order, unlike the live tape. The malformed line is skipped,
    // and the return value counts only the two that were added.
    EXPECT_EQ(reply.AppendReply({"a,b,c,d,e,f", "bad", "g,h,i,j,k,l"}), 2u);
    EXPECT_EQ(reply.At(1)->key2, "i");
}

TEST(NewsStory, HostileTextStaysText) {
    EXPECT_EQ(StoryTextToHtml("Line one\nLine two"), "Line one<br>Line two");
    // Markup characters, both kinds of quote and the ampersand are escaped, so the text cannot
    // form tags. The pair \r\n gives a single <br>.
    EXPECT_EQ(StoryTextToHtml("<script>alert('x')</script>\r\n<a href=\"javascript:x\">&</a>"),
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;<br>&lt;a href=&quot;javascript:x&quot;&gt;&amp;&lt;/a&gt;");
    // Each '<' becomes the four characters of &lt;, so cutting first gives four times the limit.
    // Cutting after the escape would shorten the result and could split an entity.
    const std::string huge(3 * kMaxStoryText, '<');
    const std::string html = StoryTextToHtml(huge);
    EXPECT_EQ(html.size(), kMaxStoryText * 4);  // cut first, then escaped
    EXPECT_EQ(html.find('<'), std::string::npos);
    EXPECT_TRUE(IsWebLink("https://example.com/x"));
    EXPECT_TRUE(IsWebLink("HTTP://example.com"));
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "http://", "ftp://x", ""})
        EXPECT_FALSE(IsWebLink(bad)) << bad;
}

// The fields are type, label, code and parent index. Type 1 is an entry with a code, and -1 means
// the top level. Semis (2) sits in Chips (1), which sits in Tech (0). Parents stand before their
// children, as the reader requires, and one label holds a comma.
std::vector<NewsFolderRecord> ThreeLevels() {
    return {
        {0, "Tech", "", -1},       {0, "Chips", "", 0},      {1, "Semis", "SEM", 1},
        {1, "Software", "SW", 0},  {0, "Energy", "", -1},    {1, "Oil, gas", "OIL", 4},
    };
}

TEST(NewsFolders, RoundTripOfThreeLevels) {
    const auto records = ThreeLevels();
    const std::string bytes = WriteNewsFolders(records);
    // The data starts with the record count in four bytes, lowest byte first, so six records give
    // a first byte of 6.
    ASSERT_EQ(static_cast<unsigned char>(bytes[0]), 6);
    std::vector<NewsFolderRecord> back;
    ASSERT_TRUE(ReadNewsFolders(bytes, back));
    EXPECT_EQ(back, records);

    // The process id in the name keeps test runs that happen side by side out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("newscats-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "newscats.dat").string();
    // A missing file counts as success. The vector still holds six records from the read above, so
    // finding it empty shows that loading clears it.
    ASSERT_TRUE(LoadNewsFolders(path, back));  // missing: empty
    EXPECT_TRUE(back.empty());
    ASSERT_TRUE(SaveNewsFolders(path, records));
    ASSERT_TRUE(LoadNewsFolders(path, back));
    EXPECT_EQ(back, records);
    std::filesystem::remove_all(dir);
}

TEST(NewsFolders, DamagedFilesAndParents) {
    std::string bytes = WriteNewsFolders(ThreeLevels());
    // Stands for what the caller already had: a failed read must leave the output vector as it
    // was.
    std::vector<NewsFolderRecord> kept = {{0, "Old", "", -1}};
    std::string error;
    // Cut short, a count beyond the bytes, bytes after the last record.
    for (const std::string& damaged :
         {bytes.substr(0, bytes.size() - 1), std::string("\xff\xff\xff\x0f", 4) + bytes.substr(4),
          bytes + "x", std::string("\x01", 1)}) {
        std::vector<NewsFolderRecord> out = kept;
        EXPECT_FALSE(ReadNewsFolders(damaged, out, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out, kept);
    }
    // A parent index that is not an earlier record goes to the top; a type
    // other than 1 is a folder.
    std::vector<NewsFolderRecord> odd = {{0, "A", "", -1}, {7, "B", "", 1}, {1, "C", "X", 5}};
    std::vector<NewsFolderRecord> out;
    ASSERT_TRUE(ReadNewsFolders(WriteNewsFolders(odd), out));
    // Record 1 names itself as parent and record 2 names index 5, past the end. Both end up at the
    // top level, which also rules out loops in the tree.
    EXPECT_EQ(out[1].parent, -1);
    EXPECT_EQ(out[1].type, 0);
    EXPECT_EQ(out[2].parent, -1);
    EXPECT_EQ(out[2].code, "X");
    // Four zero bytes are a valid count of no records, so reading succeeds and empties the vector,
    // whereas the single byte above is too short to hold a count.
    EXPECT_TRUE(ReadNewsFolders(std::string(4, '\0'), out));
    EXPECT_TRUE(out.empty());
}

// A folder record that carries a code (written by another program) reads
// as a folder without one, so what is read writes back and reads again as
// it was.
TEST(NewsFolders, AFolderWithACodeReadsBackAsItWas) {
    // Writes the layout by hand: the count, then type, label, code and parent for each record. The
    // count must match the number of records that follow.
    pv::ArchiveWriter w;
    w.WriteU32(2);
    for (const NewsFolderRecord& r :
         {NewsFolderRecord{0, "Tech", "TEC", -1}, NewsFolderRecord{1, "Semis", "SEM", 0}}) {
        w.WriteI32(r.type);
        w.WriteString(r.label);
        w.WriteString(r.code);
        w.WriteI32(r.parent);
    }
    std::vector<NewsFolderRecord> read, again;
    ASSERT_TRUE(ReadNewsFolders(w.Take(), read));
    // The folder loses its code "TEC", while the type 1 record keeps "SEM".
    const std::vector<NewsFolderRecord> expected = {{0, "Tech", "", -1}, {1, "Semis", "SEM", 0}};
    EXPECT_EQ(read, expected);
    ASSERT_TRUE(ReadNewsFolders(WriteNewsFolders(read), again));
    EXPECT_EQ(again, read);
}

} // namespace
