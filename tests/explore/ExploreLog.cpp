/*
 * Turns records into single lines of text and back, and tidies and sorts lines of a program's
 * standard error. Writing escapes names and values, so no raw tab or line break is left inside a
 * field and reading can split at tabs before it unescapes. Fields are an ordered list searched by
 * name, and numbers are kept as text until a getter converts them.
 */
#include "ExploreLog.h"

#include "tests/support/ProgramComplaints.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace explore {

// Replaces the value in place, so a name set here stays unique and keeps its position in the line.
// ParseRecord appends without this check; for a name that a line holds twice, Get returns the
// first.
Record& Record::Set(std::string name, std::string value) {
    for (auto& field : fields)
        if (field.first == name) {
            field.second = std::move(value);
            return *this;
        }
    fields.emplace_back(std::move(name), std::move(value));
    return *this;
}

Record& Record::Set(std::string name, long value) {
    return Set(std::move(name), std::to_string(value));
}

Record& Record::Set(std::string name, double value) {
    char text[32];
    // Four decimals are what the log keeps: 0.25 is stored as "0.2500", and anything finer is
    // rounded.
    std::snprintf(text, sizeof text, "%.4f", value);
    return Set(std::move(name), std::string(text));
}

std::string Record::Get(std::string_view name, std::string_view fallback) const {
    for (const auto& field : fields)
        if (field.first == name) return field.second;
    return std::string(fallback);
}

bool Record::Has(std::string_view name) const {
    for (const auto& field : fields)
        if (field.first == name) return true;
    return false;
}

// The whole text must be a number: "12" gives 12, while "12px" stops at the 'p' and gives the
// fallback, as do a missing field and an empty one.
long Record::GetLong(std::string_view name, long fallback) const {
    const std::string text = Get(name);
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end && *end == 0 ? value : fallback;
}

double Record::GetDouble(std::string_view name, double fallback) const {
    const std::string text = Get(name);
    if (text.empty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end && *end == 0 ? value : fallback;
}

// The equals sign is not escaped, because ParseRecord splits at the first one: a value such as
// "a=b=c" comes back whole, but a name must not hold one.
std::string EscapeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// One pass from left to right, so an escaped backslash followed by 't' comes back as those two
// characters and not as a tab. An unknown escape gives its second character, and a lone backslash
// at the end is kept.
std::string UnescapeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            out += text[i];
            break;
        }
    }
    return out;
}

std::string FormatRecord(const Record& record) {
    std::string line(1, record.kind);
    for (const auto& [name, value] : record.fields) {
        line += '\t';
        line += EscapeValue(name);
        line += '=';
        line += EscapeValue(value);
    }
    line += '\n';
    return line;
}

bool ParseRecord(std::string_view line, Record* record) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty() || line[0] == '#') return false;
    // The kind must be followed by a tab or by nothing, which tells records from ordinary program
    // output. Up to here *record is untouched, so a false result leaves the caller's record as it
    // was.
    if (line.size() > 1 && line[1] != '\t') return false;
    *record = Record(line[0]);
    size_t at = 1;
    // `at` stands on the tab before a field. For "S\tsession=2" it is 1, the field runs from 2 to
    // 11, and `at` becomes 11, the size, which ends the loop.
    while (at < line.size()) {
        const size_t start = at + 1;
        size_t end = line.find('\t', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view field = line.substr(start, end - start);
        const size_t eq = field.find('=');
        if (eq == std::string_view::npos)
            record->fields.emplace_back(UnescapeValue(field), std::string());
        else
            record->fields.emplace_back(UnescapeValue(field.substr(0, eq)),
                                        UnescapeValue(field.substr(eq + 1)));
        at = end;
    }
    return true;
}

// GLib's "(palvenor:1234): Gtk-CRITICAL **: 22:12:25.699: text" without
// the process and the time, so that one message is one finding.
std::string WithoutPidAndTime(std::string line) {
    if (line.rfind("(", 0) == 0) {
        const size_t end = line.find("): ");
        if (end != std::string::npos) line.erase(0, end + 3);
    }
    const size_t stars = line.find("**: ");
    if (stars != std::string::npos) {
        const size_t at = stars + 4, end = line.find(": ", at);
        // The colons inside a time have no space after them, so the first ": " ends it: for
        // "22:12:25.699: text" the 12 characters and the 2 after them go. If another character
        // comes before that ": ", it is message text and stays.
        bool time = end != std::string::npos && end > at;
        for (size_t i = at; time && i < end; ++i)
            time = std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == ':' || line[i] == '.';
        if (time) line.erase(at, end + 2 - at);
    }
    return line;
}

std::string FindingKindOf(const std::string& line) {
    return pvtest::ComplaintKindOf(line);
}

} // namespace explore
