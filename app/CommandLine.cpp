/*
 * Turns a command line into settings. Join makes one text of the arguments, and Scan reads the
 * switches from it. SwitchStarts first marks the positions where a switch may begin; FindAny
 * accepts a spelling only at a marked position, and ValueAt cuts out the value behind it.
 * Spellings match exactly, so "/User=" is not recognised.
 */
#include "app/CommandLine.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Spelling {
    const char* word;
    bool hasValue;
};

// Every spelling of every switch.
constexpr Spelling kSpellings[] = {
    {"/USER=", true},     {"/user=", true},      {"/PASSWORD=", true},  {"/password=", true},
    {"/SERVER=", true},   {"/server=", true},    {"/EOD", false},       {"/eod", false},
    {"/HTTP", false},     {"/http", false},      {"/NOTIMEOUT", false}, {"/notimeout", false},
    {"/POSTLOGIN", false}, {"/postlogin", false}, {"/DTN", false},       {"/dtn", false},
    {"/logon", false},    {"/LOGON", false},     {"/login", false},     {"/LOGIN", false},
};

// Where a value that starts at `at` ends (the value rule).
std::size_t ValueEnd(const std::string& text, std::size_t at) {
    while (at < text.size() && text[at] != ' ' && text[at] != '\'' && text[at] != '/') ++at;
    return at;
}

// Steps over one opening quote. At the end of the text the position stays as it is, so "/USER="
// with nothing after it yields an empty value.
std::size_t ValueStart(const std::string& text, std::size_t at) {
    return at < text.size() && text[at] == '\'' ? at + 1 : at;
}

// The places where a switch counts: the start of each argument, and, within
// an argument that starts with switches, the place right after a switch (or
// after its value) when a slash follows there ("/USER=jdoe/PASSWORD=pw").
std::vector<bool> SwitchStarts(const std::string& text) {
    std::vector<bool> starts(text.size(), false);
    for (std::size_t arg = 0; arg < text.size(); ++arg) {
        // Only a position at the start of the text or after a space opens an argument. In
        // "/home/login/a.lst" no switch matches at 0, so the "/login" inside the path is never
        // marked.
        if (arg > 0 && text[arg - 1] != ' ') continue;
        std::size_t at = arg;
        while (at < text.size()) {
            const Spelling* found = nullptr;
            for (const Spelling& s : kSpellings)
                if (text.compare(at, std::char_traits<char>::length(s.word), s.word) == 0) found = &s;
            if (found == nullptr) break;
            starts[at] = true;
            at += std::char_traits<char>::length(found->word);
            if (found->hasValue) at = ValueEnd(text, ValueStart(text, at));
            // In "/USER=jdoe/PASSWORD=pw" position 0 is marked, the value runs from 6 to 10, and
            // the slash at 10 leads to a second round that marks 10 as well.
            if (at >= text.size() || text[at] != '/') break;
        }
    }
    return starts;
}

// Where the first spelling that counts ends (just after the switch text), or
// npos when none does.
std::size_t FindAny(const std::string& text, const std::vector<bool>& starts,
                    std::initializer_list<const char*> spellings) {
    // The order of the spellings goes before the order in the text: "/user=a /USER=b" gives b, as
    // "/USER=" is tried first.
    for (const char* word : spellings)
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            if (starts[at]) return at + std::char_traits<char>::length(word);
    return std::string::npos;
}

// Needs a position that FindAny found, not npos.
std::string ValueAt(const std::string& text, std::size_t at) {
    at = ValueStart(text, at);
    return text.substr(at, ValueEnd(text, at) - at);
}

} // namespace

CommandLine CommandLine::Scan(const std::string& text) {
    CommandLine result;
    result.m_text = text;
    if (text.empty()) return result;
    constexpr std::size_t npos = std::string::npos;
    const std::vector<bool> starts = SwitchStarts(text);

    std::size_t at = FindAny(text, starts, {"/USER=", "/user="});
    if (at != npos) {
        result.m_user = ValueAt(text, at);
        result.m_identity = false;
    }
    at = FindAny(text, starts, {"/PASSWORD=", "/password="});
    if (at != npos) {
        result.m_password = ValueAt(text, at);
        result.m_identity = false;
    }
    at = FindAny(text, starts, {"/SERVER=", "/server="});
    if (at != npos) {
        result.m_server = ValueAt(text, at);
        result.m_identity = false;
    }
    if (FindAny(text, starts, {"/EOD", "/eod"}) != npos) {
        result.m_endOfDay = true;
        result.m_identity = false;
    }
    if (FindAny(text, starts, {"/HTTP", "/http"}) != npos) result.m_identity = false;
    if (FindAny(text, starts, {"/NOTIMEOUT", "/notimeout"}) != npos) result.m_noTimeout = true;
    if (FindAny(text, starts, {"/POSTLOGIN", "/postlogin"}) != npos) result.m_postLogin = true;
    if (FindAny(text, starts, {"/DTN", "/dtn"}) != npos) result.m_outsideFeed = true;
    if (FindAny(text, starts, {"/logon", "/LOGON", "/login", "/LOGIN"}) != npos) result.m_logonSeen = true;

    // Worked out last, once each switch has had its say: /EOD, for one, clears m_identity and so
    // stops the search.
    result.m_searchRunningCopy = result.m_identity && !result.m_logonSeen;
    return result;
}

std::string CommandLine::Join(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        if (!text.empty()) text += ' ';
        // The quotes keep an empty argument visible and stop a quoted one from opening with a
        // switch.
        if (arg.empty() || arg.find(' ') != std::string::npos)
            text += '"' + arg + '"';
        else
            text += arg;
    }
    return text;
}
