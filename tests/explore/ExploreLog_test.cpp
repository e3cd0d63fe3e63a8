// The explorer's log keeps every step whole: what a step typed (tabs, line
// breaks, backslashes, quotes) comes back from the line as it was, so a
// replay types the same.
#include "tests/explore/ExploreLog.h"

#include <gtest/gtest.h>

namespace {

// Writes a record and reads it back for texts that each strain the format: a raw tab would split
// the field, a line break would end the record, a final backslash could swallow what follows, and
// a backslash with a 't' typed as two characters must not turn into a tab.
TEST(ExploreLog, RecordsComeBackFromTheirLines) {
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            "tab\there",
                                            "two\nlines\r\n",
                                            "back\\slash\\",
                                            "a=b=c",
                                            "'; DROP TABLE x; --",
                                            std::string(300, 'W'),
                                            "\\t not a tab"};
    for (const std::string& text : texts) {
        explore::Record r('A');
        // The L matters: a plain int converts equally well to long and to double, so the call
        // would be ambiguous. 0.25 fits in the four decimals that are stored, so it comes back
        // exactly.
        r.Set("kind", "type").Set("text", text).Set("x", 12L).Set("rx", 0.25);
        const std::string line = explore::FormatRecord(r);
        // find gives the first line feed, so this holds only if the one that ends the record is
        // the only one.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << text;
        explore::Record back;
        ASSERT_TRUE(explore::ParseRecord(line, &back)) << line;
        EXPECT_EQ(back.kind, 'A');
        EXPECT_EQ(back.Get("text"), text);
        EXPECT_EQ(back.GetLong("x"), 12);
        EXPECT_DOUBLE_EQ(back.GetDouble("rx"), 0.25);
        EXPECT_EQ(back.Get("kind"), "type");
    }
}

TEST(ExploreLog, CommentsAndOtherLinesAreNoRecords) {
    explore::Record r;
    EXPECT_FALSE(explore::ParseRecord("", &r));
    EXPECT_FALSE(explore::ParseRecord("# a comment\n", &r));
    // Refused because its second character is a letter and not a tab.
    EXPECT_FALSE(explore::ParseRecord("palvenor: a line of the program\n", &r));
    // The line end is optional, and names are compared whole: "session2" does not find "session".
    // The fallbacks -1 and 7 differ from the stored 2, so a value that was found cannot be
    // mistaken for a default.
    ASSERT_TRUE(explore::ParseRecord("S\tsession=2", &r));
    EXPECT_EQ(r.GetLong("session", -1), 2);
    EXPECT_EQ(r.GetLong("missing", 7), 7);
    EXPECT_EQ(r.GetLong("session2", 7), 7);
}

} // namespace

namespace {

// What counts as a finding on the program's standard error, and one message
// that comes twice (other time stamps) is one finding.
TEST(ExploreLog, StandardErrorLinesAreFindingsByKind) {
    // The last three rows must give no kind. The warning has the same shape as the criticals,
    // process and time included, so only its level tells them apart.
    const struct {
        const char* line;
        const char* kind;
    } cases[] = {
        {"(palvenor:12): Gtk-CRITICAL **: 22:12:25.699: gtk_widget_event: assertion failed", "critical"},
        {"(palvenor:12): GLib-GObject-CRITICAL **: 22:12:25.699: g_object_unref: assertion", "critical"},
        {"palvenor: toolkit check failed: \"Assert failure\" in EndModal", "toolkit-check"},
        {"==12==ERROR: AddressSanitizer: heap-use-after-free on address 0x60b0", "sanitizer"},
        {"==12==ERROR: LeakSanitizer: detected memory leaks", "sanitizer"},
        {"../x.cpp:4:9: runtime error: signed integer overflow", "sanitizer"},
        {"(palvenor:12): Gtk-WARNING **: 22:12:25.699: a warning is no finding", ""},
        {"22:12:05: Debug: window lost focus even though it didn't have it", ""},
        {"palvenor: logged on as demo, main window shown, splash closed", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(explore::FindingKindOf(c.line), c.kind) << c.line;
    // The process and the time go, but the level and its stars stay.
    EXPECT_EQ(
        explore::WithoutPidAndTime("(palvenor:28233): Gtk-CRITICAL **: 22:12:25.699: gtk_widget_event: x"),
        "Gtk-CRITICAL **: gtk_widget_event: x");
    // Two reports that differ only in process and time must become equal, since equal text is what
    // makes them one finding.
    EXPECT_EQ(explore::WithoutPidAndTime("(palvenor:1): Gtk-CRITICAL **: 22:12:25.700: gtk_widget_event: x"),
              explore::WithoutPidAndTime("(palvenor:2): Gtk-CRITICAL **: 23:01:00.001: gtk_widget_event: x"));
    // "12:30: " would pass as a time, but no "**: " comes before it, so it belongs to the message
    // and is kept.
    EXPECT_EQ(explore::WithoutPidAndTime("palvenor: toolkit check failed: 12:30: kept"),
              "palvenor: toolkit check failed: 12:30: kept");
}

} // namespace
