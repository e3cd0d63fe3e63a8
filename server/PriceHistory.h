#pragma once
// Price histories from the data server: daily, weekly and monthly bars,
// closing prices only, intraday bars, and the count of intraday bars between
// two time stamps. Each loader builds one call of the quotes procedure, runs
// it on the server session and converts the rows (newest first on the wire)
// into fixed-size bars, oldest first.
#include <cstdint>
#include <string>
#include <vector>

class CKestroServer;

// One bar of a daily, weekly or monthly history.
struct HISTORY_BAR {
    float open;
    float high;
    float low;
    float close;
    float volume;
    float splitFactor;
};
static_assert(sizeof(HISTORY_BAR) == 24);

// One intraday bar; also the 20-byte bar of the local price files.
struct INTERVAL_BAR {
    float open;
    float high;
    float low;
    float close;
    float volume;
};
static_assert(sizeof(INTERVAL_BAR) == 20);

// The interval code sent for a daily, weekly or monthly time frame
// (1 weekly "3", 2 monthly "2", any other "4").
const char* DailyIntervalCode(int timeFrame);
// The interval code sent for an intraday time frame (4 "8", 5 "6", 6 "5",
// any other "9").
const char* IntradayIntervalCode(int timeFrame);

// Daily, weekly (time frame 1, rows folded into calendar weeks) or monthly
// bars into the caller's `count` bars. *date is the call's start date (0 for
// none) and becomes the newest date; *time the time of the last row stored.
// `dates` is sized to count. Returns the rows read (weekly: bars made); 0 when
// the query failed, no rows came, or more rows than count.
int LoadPriceHistory(CKestroServer& server, const std::string& symbol, int securityId,
                     HISTORY_BAR* bars, int count, int* date, int* time,
                     std::vector<uint32_t>* dates, int timeFrame, int passThrough = 0);

// Like LoadPriceHistory without weekly folding, into `bars`, which becomes
// max(*count, rows) bars long (with allBars every row the server has); when
// the rows are at least *count, *count becomes the row count. False (bars
// emptied) when the query failed, no rows came, or (without allBars) more
// rows than *count.
bool LoadPriceHistoryAlloc(CKestroServer& server, const std::string& symbol, int securityId, int* count,
                           int* date, int* time, std::vector<uint32_t>* dates, int timeFrame, bool allBars,
                           std::vector<HISTORY_BAR>* bars, int passThrough = 0);

// Closing prices only into `closes` (count floats, cleared first). Returns the
// rows in the reply; 0 on failure or when more rows than count came.
int LoadCloseHistory(CKestroServer& server, const std::string& symbol, float* closes, int count,
                     int* date, int timeFrame);

// Intraday bars of time frame 3-6 from the interval server into `bars`
// (count bars, cleared first); intervals without trades become flat bars.
// *date and *time get the newest usable row's date and bar time.
bool LoadIntradayBars(CKestroServer& server, const std::string& symbol, INTERVAL_BAR* bars,
                      int count, int* date, int* time, int securityId, int timeFrame);

// Bars of the time frame from the first stamp (YYYYMMDDhhmmss) to the second;
// negative when the second is the earlier on the same day.
int IntradayBarsBetween(int64_t first, int64_t second, int timeFrame);

// Ticks are not served: *count becomes 0 and the result is null.
void* LoadTicks(CKestroServer& server, const std::string& symbol, int, int, int* count);
