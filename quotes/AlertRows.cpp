/*
 * Turns alarm events into rows for an alert list, gives each row its seven column texts, orders
 * rows for a clicked header and decides how an arriving alarm is announced. A row starts in
 * MakeAlarmItem, which copies what it needs out of the event, and AlertRowText later formats that
 * copy. CompareAlertItems orders by the stored values and not by the formatted texts, with the
 * column and direction that AlertSort holds. The functions share no changing state, and prices and
 * volumes go through the caller's AlertFormats, whose functions may be unset.
 */
#include "quotes/AlertRows.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Headers, samples, AlertRowText and CompareAlertItems share one column order, so moving a column
// means changing all four, and AlertSort::Click too if a text column moves.
const char* const kAlertHeaders[kAlertColumns] = {"Symbol", "Alert Type", "Time", "Last", "Chg", "% Chg", "Vol"};
const char* const kAlertSamples[kAlertColumns] = {"WWWWWWO",     "Trendline Violation XXX", "99/99/99 44:44 PM ",
                                                  "5555 55/55 ", "5555 55/55 ",             "5555.55%",
                                                  "55555.5 K"};

namespace {

std::string AlertPercent(double change, double base) {
    // A base of 0 or less gives 0.0% and avoids the division.
    double pct = base > 0 ? change / base * 100.0 : 0.0;
    if (std::fabs(pct) < 0.05) pct = 0.0;  // no "-0.0%"
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f%%", pct);
    return text;
}

std::string AlertChange(float change, const AlertFormats& formats) {
    // An exact test is enough for quote records, because ApplyFeedUpdate already flattens changes
    // under 0.001 to 0.
    if (change == 0.0f) return "unch";
    return formats.price ? formats.price(change, change > 0 ? 1 : 0) : std::string();
}

template <typename T>
int AlertNumberOrder(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

double AlertPct(const CMsgItem& item) {
    const RTQUOTE& q = item.quote;
    return q.previousClose > 0 ? static_cast<double>(q.change) / q.previousClose * 100.0 : 0.0;
}

} // namespace

std::string FormatAlertTime(std::time_t time) {
    std::tm tm{};
    localtime_r(&time, &tm);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%02d %d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100, hour,
                  tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::unique_ptr<CMsgItem> MakeAlarmItem(const ALARM_EVENT& event, std::time_t now) {
    auto item = std::make_unique<CMsgItem>();
    // strnlen stops at the array's end, so a text that fills it without a terminator is still read
    // within bounds.
    item->symbol.assign(event.symbol, strnlen(event.symbol, sizeof event.symbol));
    item->alertText.assign(event.description, strnlen(event.description, sizeof event.description));
    item->direction = event.direction;
    item->time = event.timeValid ? event.time : now;
    if (event.quote) {
        item->quote = *event.quote;
        item->hasQuote = true;
    }
    if (item->alertText.empty()) return nullptr;
    return item;
}

AlertRowTexts AlertRowText(const CMsgItem& item, const ALARM_EVENT* event, const AlertFormats& formats) {
    AlertRowTexts t;
    t[0] = item.symbol;
    t[1] = item.alertText;
    t[2] = FormatAlertTime(item.time);
    if (item.hasQuote) {
        const RTQUOTE& q = item.quote;
        if (formats.price) t[3] = formats.price(q.last, 0);
        t[4] = AlertChange(q.change, formats);
        t[5] = AlertPercent(q.change, q.previousClose);
        if (formats.large) t[6] = formats.large(q.volume, 0);
    } else if (event && event->last > 0) {
        if (formats.price) t[3] = formats.price(event->last, 0);
        double change = 0;
        // Without a last close the change text stays empty and the percentage is 0.0%. With last
        // 10.5 and last close 10 the change is 0.5 and the percentage 5.0%.
        if (event->lastClose > 0.0001f) {
            change = static_cast<double>(event->last) - event->lastClose;
            if (std::fabs(change) <= 0.0001)
                t[4] = "unch";
            else if (formats.price)
                t[4] = formats.price(static_cast<float>(change), change > 0 ? 1 : 0);
        }
        t[5] = AlertPercent(change, event->lastClose > 0.0001f ? event->lastClose : 0.0);
        if (formats.large) t[6] = formats.large(event->volume, 0);
    }
    return t;
}

void AlertSort::Click(int c) {
    if (c == column) {
        ascending = ascending ? 0 : 1;
        return;
    }
    column = c;
    ascending = (c == 0 || c == 1) ? 1 : 0;
}

int CompareAlertItems(const CMsgItem& a, const CMsgItem& b, int column, int ascending) {
    // Descending order swaps the operands, so equal rows still compare as 0.
    const CMsgItem& x = ascending ? a : b;
    const CMsgItem& y = ascending ? b : a;
    switch (column) {
    case 0: return std::strcmp(x.symbol.c_str(), y.symbol.c_str());
    case 1: return std::strcmp(x.alertText.c_str(), y.alertText.c_str());
    case 2: return AlertNumberOrder(x.time, y.time);
    case 3: return AlertNumberOrder(x.quote.last, y.quote.last);
    case 4: return AlertNumberOrder(x.quote.change, y.quote.change);
    case 5: return AlertNumberOrder(AlertPct(x), AlertPct(y));
    case 6: return AlertNumberOrder(x.quote.volume, y.quote.volume);
    default: return 0;
    }
}

AlarmAnnounce DecideAlarmAnnounce(const ALARM_NOTIFY* entry, bool hasQuote, bool bulk, int soundPopupOnMonitoredOnly,
                                  int soundsEnabled) {
    AlarmAnnounce a;
    if (bulk || !entry) return a;
    if (soundPopupOnMonitoredOnly && !hasQuote) return a;
    if (soundsEnabled) {
        if (entry->soundMode == 1) a.beep = true;
        // Mode 2 without a file name stays silent.
        if (entry->soundMode == 2 && !entry->soundFile.empty()) {
            a.play = true;
            a.file = entry->soundFile;
        }
    }
    a.popup = entry->popup != 0;
    return a;
}
