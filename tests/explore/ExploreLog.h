#pragma once
// The explorer's log: one record a line, a letter for its kind and then
// tab-separated "name=value" fields. Values escape the backslash, tab and
// line breaks (\\, \t, \n, \r), so any text a step typed survives the round
// trip. Kinds:
//   H  the run: seed, seconds, documents folder
//   S  a session (one start of the program): its number
//   A  an action, written before it is done (enough to do it again)
//   N  a note (a window that showed, a choice skipped, a replay mismatch)
//   F  a finding: its kind and text
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace explore {

struct Record {
    char kind = 0;
    std::vector<std::pair<std::string, std::string>> fields;

    Record() = default;
    explicit Record(char k) : kind(k) {}
    Record& Set(std::string name, std::string value);
    Record& Set(std::string name, long value);
    Record& Set(std::string name, double value);
    // The value of `name`, or `fallback` when the record has none.
    std::string Get(std::string_view name, std::string_view fallback = "") const;
    bool Has(std::string_view name) const;
    long GetLong(std::string_view name, long fallback = 0) const;
    double GetDouble(std::string_view name, double fallback = 0) const;
};

// The record as one line (with its line end).
std::string FormatRecord(const Record& record);
// The record of one line (its line end may be there or not); false for a
// line that is not a record (empty, or a comment starting with '#').
bool ParseRecord(std::string_view line, Record* record);

// The kind of finding a line of the program's standard error reports
// ("toolkit-check", "critical", "sanitizer"), or "" for none.
std::string FindingKindOf(const std::string& line);
// The line without GLib's process and time stamps, so that one message is
// one finding however often it comes.
std::string WithoutPidAndTime(std::string line);

std::string EscapeValue(std::string_view text);
std::string UnescapeValue(std::string_view text);

} // namespace explore
