/*
 * Turns the program's arguments into one text, reads the switches out of it and splits the chart
 * option into symbols. Join builds the kind of text that Scan takes; Scan finds each switch with
 * FindAny and cuts values out with ValueAt, so the order of switches in the text does not matter.
 * Whether to look for a running copy is settled last, from the flags gathered before.
 */
#include "shell/CommandLine.h"

#include "shell/SymbolEntry.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Where the first spelling found anywhere in the text ends (just after the
// switch text), or npos when none is. A later spelling is sought only when
// the earlier ones are absent.
std::size_t FindAny(const std::string& text, std::initializer_list<const char*> spellings) {
    for (const char* word : spellings) {
        // The order of the spellings decides, not their place in the text: "/user=ann /USER=bob"
        // gives 16, the start of "bob".
        const std::size_t at = text.find(word);
        if (at != std::string::npos) return at + std::char_traits<char>::length(word);
    }
    return std::string::npos;
}

// The value rule: one leading apostrophe skipped, then up to the end of the
// text or the first blank, apostrophe or slash.
std::string ValueAt(const std::string& text, std::size_t at) {
    if (at < text.size() && text[at] == '\'') ++at;
    // For "/USER='ann' /EOD" at is 6, the apostrophe moves it to 7, and the scan stops at 10,
    // giving "ann". A switch at the very end of the text gives an empty value.
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\'' && text[end] != '/') ++end;
    return text.substr(at, end - at);
}

} // namespace

CommandLine CommandLine::Scan(const std::string& text) {
    CommandLine result;
    result.m_text = text;
    if (text.empty()) return result;
    constexpr std::size_t npos = std::string::npos;

    std::size_t at = FindAny(text, {"/USER=", "/user="});
    if (at != npos) {
        result.m_user = ValueAt(text, at);
        // The switch itself clears the flag, even when its value is empty.
        result.m_identity = false;
    }
    at = FindAny(text, {"/PASSWORD=", "/password="});
    if (at != npos) {
        result.m_password = ValueAt(text, at);
        result.m_identity = false;
    }
    at = FindAny(text, {"/SERVER=", "/server="});
    if (at != npos) {
        result.m_server = ValueAt(text, at);
        result.m_identity = false;
    }
    if (FindAny(text, {"/EOD", "/eod"}) != npos) {
        result.m_endOfDay = true;
        result.m_identity = false;
    }
    if (FindAny(text, {"/HTTP", "/http"}) != npos) result.m_identity = false;
    if (FindAny(text, {"/NOTIMEOUT", "/notimeout"}) != npos) result.m_noTimeout = true;
    if (FindAny(text, {"/POSTLOGIN", "/postlogin"}) != npos) result.m_postLogin = true;
    if (FindAny(text, {"/DTN", "/dtn"}) != npos) result.m_outsideFeed = true;
    if (FindAny(text, {"/logon", "/LOGON", "/login", "/LOGIN"}) != npos) result.m_logonSeen = true;

    result.m_searchRunningCopy = result.m_identity && !result.m_logonSeen;
    return result;
}

std::string CommandLine::Join(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        if (!text.empty()) text += ' ';
        if (arg.empty() || arg.find(' ') != std::string::npos)
            text += '"' + arg + '"';
        else
            text += arg;
    }
    return text;
}

std::vector<std::string> ChartSymbolsOfOption(const std::string& text, std::vector<std::string>* refused) {
    std::vector<std::string> symbols;
    for (std::string& symbol : SplitSymbolList(text)) {
        // Invalid symbols are dropped without notice when refused is null.
        if (IsValidSymbol(symbol))
            symbols.push_back(std::move(symbol));
        else if (refused)
            refused->push_back(std::move(symbol));
    }
    return symbols;
}
