#pragma once
// Rows of the data server's quote and alarm polls, read into records.
#include "quotes/QuoteRecords.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class CResultSet;

// The symbol of a poll row: security_name, turned into capitals when it holds
// no capital letter; empty skips the row.
std::string PolledSymbol(const std::string& name);

// Reads row `row` of a quote poll into `quote` by the server polling rules
// (last from daily_close or the previous close, open/high/low defaulting to
// last, sizes in hundreds, the trade date and time, stale quotes shown
// unchanged). `tradeDates` are the server's trading dates, newest first.
// False, with the record untouched, when a present value column holds text
// that is not a number: such a row is skipped, never read as a zero price.
// `tradeSize` is the whole-number trade size for the notification.
bool ApplyPolledRow(const CResultSet& rs, int row, const std::vector<std::uint32_t>& tradeDates, RTQUOTE& quote,
                    int& tradeSize);

// The date of a trade_time or last_update text (YYYYMMDD, 0 when none), and
// its hour and minute (-1 when the text has none).
int PolledDate(const std::string& text);
bool PolledTime(const std::string& text, int& hour, int& minute, int& second);

// The direction of an alarm row: started_above "1" above (1), "0" below (2),
// kinds 5 to 10 by kind.
int AlarmDirection(const std::string& startedAbove, int alarmId);
