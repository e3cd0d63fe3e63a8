/*
 * Turns the feed's comma-separated headline lines into records, keeps them in display order and
 * prepares story text for a window that shows HTML. A reply's lines are appended and a live line
 * goes in front, both through one parser that differs only in the date layout it expects. A line
 * whose date cannot be read still gives a record, but without a time, and its date then shows as
 * empty.
 */
#include "quotes/NewsItems.h"

#include "quotes/FeedLines.h"

#include <cctype>
#include <cstdio>

namespace {

bool NewsDigits(std::string_view s) {
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int NewsNumber(std::string_view s) {
    int n = 0;
    for (const char c : s) n = n * 10 + (c - '0');
    return n;
}

bool NewsTime(std::string_view date, std::string_view clock, std::time_t& out) {
    if (!NewsDigits(date) || !NewsDigits(clock)) return false;
    std::tm tm{};
    // The tm fields count years from 1900 and months from 0: "20240315" gives 124, 2 and 15.
    tm.tm_year = NewsNumber(date.substr(0, 4)) - 1900;
    tm.tm_mon = NewsNumber(date.substr(4, 2)) - 1;
    tm.tm_mday = NewsNumber(date.substr(6, 2));
    tm.tm_hour = NewsNumber(clock.substr(0, 2));
    tm.tm_min = NewsNumber(clock.substr(2, 2));
    tm.tm_sec = NewsNumber(clock.substr(4, 2));
    // Minus one lets mktime work out daylight saving for that date; 0 would shift summer times by
    // an hour.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    out = t;
    return true;
}

} // namespace

bool ParseHeadline(std::string_view line, bool live, CIHeadline& out) {
    std::vector<std::string> fields;
    SplitCommaFields(line, fields, 6);
    if (fields.size() < 6) return false;
    out = CIHeadline();
    out.key1 = fields[0].substr(0, 64);
    out.key2 = fields[2].substr(0, 64);
    out.text = fields[5].substr(0, kMaxHeadlineText);
    const std::string& date = fields[4];
    // The live form has a blank at index 8, so its clock starts at 9 instead of 8. NewsTime cuts
    // at fixed positions and relies on these length checks.
    if (!live && date.size() == 14)
        out.timeValid = NewsTime(std::string_view(date).substr(0, 8), std::string_view(date).substr(8, 6), out.time);
    else if (live && date.size() == 15 && date[8] == ' ')
        out.timeValid = NewsTime(std::string_view(date).substr(0, 8), std::string_view(date).substr(9, 6), out.time);
    return true;
}

std::string HeadlineDate(const CIHeadline& h) {
    if (!h.timeValid) return std::string();
    std::tm tm{};
    localtime_r(&h.time, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M", &tm);
    return text;
}

std::string StoryTitle(const CIHeadline& h) { return HeadlineDate(h) + " - " + h.text; }

std::size_t HeadlineList::AppendReply(const std::vector<std::string>& lines) {
    std::size_t added = 0;
    for (const std::string& line : lines) {
        auto h = std::make_unique<CIHeadline>();
        if (!ParseHeadline(line, false, *h)) continue;
        m_items.push_back(std::move(h));
        ++added;
    }
    return added;
}

bool HeadlineList::AddLive(std::string_view line) {
    auto h = std::make_unique<CIHeadline>();
    if (!ParseHeadline(line, true, *h)) return false;
    m_items.insert(m_items.begin(), std::move(h));
    // The new line is already in front, so the cut takes the end. AppendReply does not cut, so
    // after long replies one live line may drop many entries.
    if (m_items.size() > kMaxTapeHeadlines) m_items.resize(kMaxTapeHeadlines);
    return true;
}

std::string StoryTextToHtml(std::string_view text) {
    if (text.size() > kMaxStoryText) text = text.substr(0, kMaxStoryText);
    std::string html;
    html.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        case '\'': html += "&#39;"; break;
        case '\n': html += "<br>"; break;
        // Dropped so that a CR LF pair gives one line break, from its line feed.
        case '\r': break;
        case '\0': break;
        default: html += c; break;
        }
    }
    return html;
}

std::string StoryPage(std::string_view storyHtml) {
    std::string page = "<html><body>";
    page += storyHtml;
    page += "</body></html>";
    return page;
}

bool IsWebLink(std::string_view url) {
    auto starts = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}
