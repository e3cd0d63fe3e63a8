#pragma once
// The rows of the alerts board and of the monitor alerts window, without a
// toolkit: the row record, its seven column texts, the sort order of the
// column headers, and whether an arriving alarm beeps, plays a sound file or
// brings the board forward.
#include "quotes/QuoteHub.h"
#include "quotes/QuoteRecords.h"

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

// One row of an alert list; owned by the row on the board.
struct CMsgItem {
    virtual ~CMsgItem() = default;
    std::string symbol;
    std::string alertText;
    int direction = 0;  // 1 above or limit, 2 below or stop, 0 other
    RTQUOTE quote{};    // all zero without a quote
    bool hasQuote = false;
    std::time_t time = 0;
};

// One alert of the monitor alerts window: a row record with its alarm kind
// and the quote monitor it belongs to.
struct CAlarmMsg : CMsgItem {
    int alarmId = 0;
    int monitorId = -1;  // -1: the monitor is not registered
};

// The alarm kinds of the quote monitors' own alarms.
inline constexpr int kUserLimitAlarm = 254;
inline constexpr int kUserStopAlarm = 253;

// The price and volume formats of the settings object.
struct AlertFormats {
    std::function<std::string(float value, int showPlus)> price;
    std::function<std::string(float value, int oneDecimal)> large;
};

// The column headers, and the sample texts that size them.
inline constexpr int kAlertColumns = 7;
extern const char* const kAlertHeaders[kAlertColumns];
extern const char* const kAlertSamples[kAlertColumns];

using AlertRowTexts = std::array<std::string, kAlertColumns>;

// "%#m/%#d/%y %#I:%M %p" in local time: no leading zeros on month, day and hour.
std::string FormatAlertTime(std::time_t time);

// The record of a server alarm event (`now` when the event carries no time);
// null when the alert text is empty.
std::unique_ptr<CMsgItem> MakeAlarmItem(const ALARM_EVENT& event, std::time_t now);
// The texts of a row: columns 3 to 6 from the quote copy when the item has
// one, else from `event` when given (its own last, last close and volume),
// else empty.
AlertRowTexts AlertRowText(const CMsgItem& item, const ALARM_EVENT* event, const AlertFormats& formats);

// The column sort: -1 while the rows are in arrival order.
struct AlertSort {
    int column = -1;
    int ascending = 0;
    // A click on a header: the sort column flips its order; another column
    // starts ascending for the two text columns, descending for the others.
    void Click(int c);
    // Newest first (the first showing, the hub's first alarm refresh).
    void ByTime() {
        column = 2;
        ascending = 0;
    }
    // A row was added: a later click starts a new order.
    void Reset() { column = -1; }
};
// <0, 0 or >0 as a sorts before, with, or after b.
int CompareAlertItems(const CMsgItem& a, const CMsgItem& b, int column, int ascending);

// The notification settings of one alarm kind.
struct ALARM_NOTIFY {
    int enabled = 1;
    int popup = 0;
    int soundMode = 0;  // 0 none, 1 the desktop's beep, 2 the sound file
    std::string soundFile;
    int changed = 0;
};

// What an arriving alarm does besides its row.
struct AlarmAnnounce {
    bool beep = false;
    bool play = false;  // the sound file `file`
    std::string file;
    bool popup = false;
};
// `entry` is the kind's settings, null when the alarm id lies outside the
// table; bulk rows (the first load) make no sound and no pop-up.
AlarmAnnounce DecideAlarmAnnounce(const ALARM_NOTIFY* entry, bool hasQuote, bool bulk, int soundPopupOnMonitoredOnly,
                                  int soundsEnabled);
// The status bar's alert state for a row's direction (3 for 0).
inline int AlertIndicatorState(int direction) { return direction == 0 ? 3 : direction; }
