// Start-up rules that need no server: the date-text rule, the update
// decision, the file-list rows, the logon failure texts, SHA-256.
#include "shell/Startup.h"
#include "shell/Updates.h"
#include "shell/UpdatesSha256.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Turns civil date parts into a time in the machine's own zone, so the expected values below
// follow whatever zone the tests run in. The tm fields count years from 1900 and months from 0,
// hence the two subtractions; March 2007 goes in as 107 and 2. With tm_isdst at -1, mktime works
// out itself whether summer time applies; the zero left by the initializer would claim standard
// time.
std::time_t Local(int y, int mo, int d, int h, int mi, int s = 0) {
    std::tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(StartupDates, LongAndCompactFormsAgreeShortTextsGiveZero) {
    const struct {
        const char* text;
        std::uint32_t date;
    } cases[] = {
        {"2024-01-02 09:30:00", 20240102}, {"2024-01-02", 20240102}, {"20240102", 20240102},
        {"20240102 extra", 20240102},      {"2007-03-08T00:00", 20070308},
        {"2024", 0},                       {"", 0},                  {"2024010", 0},
        {"19991231", 19991231},
    };
    // Eight digits suffice and whatever follows the date is ignored, while seven, as in "2024010",
    // give 0. The loop runs on after a failure, so the text is printed to tell which case broke.
    for (const auto& c : cases) EXPECT_EQ(CStartup::DateFromText(c.text), c.date) << c.text;
}

// The dates sit in the second column, so a reader that took the first would meet only "1". Of
// three rows, "bad" converts to 0 and is dropped, leaving two dates in row order.
TEST(StartupDates, TradeDatesReadTheNamedColumnAndSkipZeros) {
    CResultSet rs(3, 2);
    rs.AddName("x");
    rs.AddName("TRADE_DATE");
    for (const char* cell : {"2024-01-02 00:00:00", "bad", "20240103"}) {
        rs.BeginRow();
        rs.AddCell("1");
        rs.AddCell(cell);
    }
    EXPECT_EQ(CStartup::TradeDates(rs), (std::vector<std::uint32_t>{20240102, 20240103}));
    // Without a TRADE_DATE column the result is empty, even though the cell holds a valid date.
    CResultSet none(1, 1);
    none.AddName("date");
    none.BeginRow();
    none.AddCell("20240102");
    EXPECT_TRUE(CStartup::TradeDates(none).empty());
}

// Mode 0 is due even with a last check in the future, and modes 2 and 7 are not due even with none
// stored. In mode 1 a last date of zero or below counts as never checked.
TEST(StartupUpdates, WeeklyCheckStartsSevenWholeDaysAfterNineOClock) {
    EXPECT_TRUE(UpdateCheckDue(0, 20991231, Local(2007, 3, 2, 0, 0)));
    EXPECT_FALSE(UpdateCheckDue(2, 0, Local(2007, 3, 2, 0, 0)));
    EXPECT_FALSE(UpdateCheckDue(7, 0, Local(2007, 3, 2, 0, 0)));
    EXPECT_TRUE(UpdateCheckDue(1, 0, Local(2007, 3, 2, 0, 0)));
    EXPECT_TRUE(UpdateCheckDue(1, -5, Local(2007, 3, 2, 0, 0)));
    // The count starts at 09:00 on the stored day: 1 March 09:00 plus seven days is 8 March 09:00,
    // so one second earlier is too soon. A clock standing before the stored day is not due either.
    EXPECT_FALSE(UpdateCheckDue(1, 20070301, Local(2007, 3, 8, 8, 59, 59)));
    EXPECT_TRUE(UpdateCheckDue(1, 20070301, Local(2007, 3, 8, 9, 0, 0)));
    EXPECT_FALSE(UpdateCheckDue(1, 20070301, Local(2007, 3, 1, 8, 0)));
    EXPECT_FALSE(UpdateCheckDue(1, 20070301, Local(2007, 2, 20, 8, 0)));
}

TEST(StartupUpdates, RowTimesAreDatesOrDosStamps) {
    EXPECT_EQ(UpdateRowTime("20070305", true), Local(2007, 3, 5, 0, 0));
    // A DOS stamp holds the date in its high 16 bits and the time in the low 16. Here the high
    // half is 13921 = 27*512 + 3*32 + 1, meaning 1980+27, March, day 1; the low half is 19022 =
    // 9*2048 + 18*32 + 14, and seconds count in twos, giving 09:18:28.
    EXPECT_EQ(UpdateRowTime("912345678", true), Local(2007, 3, 1, 9, 18, 28));
    // Not connected: the text is read as a number.
    EXPECT_EQ(UpdateRowTime("912345678", false), Local(2007, 3, 1, 9, 18, 28));
    EXPECT_EQ(UpdateRowTime("", true), 0);
}

TEST(StartupUpdates, ProgramRowsKeepSafeNamesUnderThePalvenorFolder) {
    const char* rows[][4] = {
        {"\\Palvenor\\bin\\Chart.DLL", "10", "20070305", ""},
        {"\\other\\bin\\x.dll", "1", "20070305", ""},
        {"\\palvenor\\..", "1", "20070305", ""},
        {"\\palvenor\\.profile", "1", "20070305", ""},
        {"\\palvenor\\a/b", "1", "20070305", ""},
        {"\\palvenor\\ok.txt", "7", "20070305", "AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12"},
    };
    CResultSet rs(6, 4);
    for (const char* n : {"path", "size", "time", "sha"}) rs.AddName(n);
    for (auto& row : rows) {
        rs.BeginRow();
        for (const char* cell : row) rs.AddCell(cell);
    }
    // With the last argument true, paths and hashes come back in lower case, the form
    // Sha256OfBytes also returns. The row outside the folder is dropped, as are names that are
    // "..", start with a dot or contain a slash.
    const std::vector<UPDATE_FILE> program = ReadUpdateRows(rs, true, true);
    ASSERT_EQ(program.size(), 2u);
    EXPECT_EQ(program[0].serverPath, "\\palvenor\\bin\\chart.dll");
    EXPECT_EQ(program[0].name, "chart.dll");
    EXPECT_EQ(program[0].size, 10);
    EXPECT_TRUE(program[0].sha256.empty());
    EXPECT_EQ(program[1].sha256, "ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12");
    // The user-file list keeps every safe row as listed.
    const std::vector<UPDATE_FILE> user = ReadUpdateRows(rs, true, false);
    // Here the folder does not matter and case is kept, so x.dll joins the two rows above; the
    // three unsafe names stay out.
    ASSERT_EQ(user.size(), 3u);
    EXPECT_EQ(user[0].name, "Chart.DLL");
    EXPECT_EQ(user[1].name, "x.dll");
}

TEST(StartupUpdates, RunningProgramFilesAreReceivedAsTildeCopies) {
    // The last character is replaced, not appended to, so the length stays the same with or
    // without an extension.
    EXPECT_EQ(TildeName("chart.dll"), "chart.dl~");
    EXPECT_EQ(TildeName("palvenor"), "palveno~");
    EXPECT_TRUE(IsRunningProgramFile("Chart.DLL", "/nonexistent/Chart.DLL", "renew.sh"));
    // A shared library counts even when the second argument names a different file.
    EXPECT_TRUE(IsRunningProgramFile("libglyphset.so", "/nonexistent/x", "renew.sh"));
    EXPECT_FALSE(IsRunningProgramFile("Renewer.exe", "/nonexistent/x", "renew.sh"));
    EXPECT_FALSE(IsRunningProgramFile("renew.sh", "/bin/sh", "renew.sh"));
    EXPECT_FALSE(IsRunningProgramFile("Kestro.chm", "/nonexistent/x", "renew.sh"));
    EXPECT_TRUE(IsRunningProgramFile("sh", "/bin/sh", "renew.sh")); // an executable without extension
}

// The second argument says whether the server sent a message. A non-empty one is shown; if it is
// empty or the flag is 0, result 401 gets the fixed wording and -1 is shown as a number.
TEST(StartupLogon, FailureTextFollowsTheServerMessageThenTheResult) {
    EXPECT_EQ(CStartup::LogonFailureText(-1, 1, "Bad password"), "Logon Failure - Bad password");
    EXPECT_EQ(CStartup::LogonFailureText(401, 1, ""), "Logon Failure - Verify Email Address and Password");
    EXPECT_EQ(CStartup::LogonFailureText(401, 0, "ignored"), "Logon Failure - Verify Email Address and Password");
    EXPECT_EQ(CStartup::LogonFailureText(-1, 0, "ignored"), "Logon Failure - Error Code -1");
}

TEST(StartupUpdates, Sha256OfKnownTexts) {
    EXPECT_EQ(Sha256OfBytes(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256OfBytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A million bytes fill exactly 15625 blocks of 64, so the padding needs a block of its own;
    // this also covers carrying state across many blocks, which the two short texts do not.
    EXPECT_EQ(Sha256OfBytes(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

} // namespace
