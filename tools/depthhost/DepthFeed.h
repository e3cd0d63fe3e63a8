#pragma once
// The level-2 port of the quote feed client (tools/feedsim speaks it on
// loopback): `w<SYM>` watches a symbol's market makers, answered with one
// `2,...` line per maker (the last one of a group ends in "Y"), then a line
// for every change; `r<SYM>` stops. A line:
//   2,<sym>,<mmid>,<bid>,<ask>,<bid size>,<ask size>,<bid time HH:MM:SS>,
//   <date YYYY-MM-DD>,<condition>,<ask time>,<bid valid T/F>,<ask valid T/F>,
//   <end of group Y/N>,
// The host reads the port without blocking and turns each line into the
// market-maker record the level II window takes.
#include "libs/depthbook/DepthRecords.h"
#include "quotes/FeedLines.h"

#include <functional>
#include <string>
#include <string_view>

// A level-2 line as a market-maker record; false for any other line or a
// line that does not parse. A side that is not valid has no price; a maker
// with neither side valid is closed.
bool ParseLevel2Line(std::string_view line, OLD_MKT_MAKER& out);

class CDepthFeed {
public:
    CDepthFeed() = default;
    ~CDepthFeed();
    CDepthFeed(const CDepthFeed&) = delete;
    CDepthFeed& operator=(const CDepthFeed&) = delete;

    bool Connect(int port);
    bool IsConnected() const { return m_fd >= 0; }
    bool Watch(const std::string& symbol);
    // Reads what has arrived (waiting up to `waitMs` for the first bytes, at
    // most eight reads) and hands each record over; returns the records
    // handed, -1 when the connection closed.
    int Poll(int waitMs, const std::function<void(const OLD_MKT_MAKER&, bool endOfGroup)>& take);
    void Close();

private:
    int m_fd = -1;
    FeedLineReader m_reader;
};
