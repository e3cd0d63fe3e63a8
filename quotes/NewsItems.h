#pragma once
// News without a toolkit: headline lines of the feed as records, the
// headline list of a news view (the live tape keeps the newest 3000), a
// story's text as HTML that shows the feed's text and nothing else, and the
// story window's title.
#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CIHeadline {
    std::string key1;  // field 1
    std::string key2;  // field 3
    std::time_t time = 0;
    bool timeValid = false;
    std::string text;  // field 6: the rest of the line, commas and all
};

// A headline text longer than this is cut (a feed line may be far longer).
inline constexpr std::size_t kMaxHeadlineText = 1024;
// A story longer than this is cut before it becomes HTML.
inline constexpr std::size_t kMaxStoryText = 1024 * 1024;
// The live tape's length.
inline constexpr std::size_t kMaxTapeHeadlines = 3000;

// A headline line of a lookup reply (`live` false: the date field is
// YYYYMMDDHHMMSS) or of the live tape (`live` true: "YYYYMMDD HHMMSS").
// False for a line of fewer than six fields. A date of another length
// leaves the time unset.
bool ParseHeadline(std::string_view line, bool live, CIHeadline& out);

// "%m/%d/%y %H:%M" of the headline's time; empty when it has none.
std::string HeadlineDate(const CIHeadline& h);
// The story window's title: the date, " - " and the headline.
std::string StoryTitle(const CIHeadline& h);

// The headlines of a news view, in display order.
class HeadlineList {
public:
    std::size_t Count() const { return m_items.size(); }
    const CIHeadline* At(std::size_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }
    void Clear() { m_items.clear(); }
    // The lines of a reply, appended at the end (short lines skipped); the
    // number added.
    std::size_t AppendReply(const std::vector<std::string>& lines);
    // A live line at the top; the oldest go once there are more than
    // kMaxTapeHeadlines. False when the line was skipped.
    bool AddLive(std::string_view line);

private:
    std::vector<std::unique_ptr<CIHeadline>> m_items;
};

// The feed's story text (line feeds as they came) as HTML: cut to
// kMaxStoryText, every markup character escaped, then each line feed a
// "<br>". Nothing of the text can become markup, a script or a link.
std::string StoryTextToHtml(std::string_view text);
// The page the story window shows for that HTML.
std::string StoryPage(std::string_view storyHtml);
// Whether a link may open in the desktop's browser: http and https only.
bool IsWebLink(std::string_view url);
