#pragma once
// The live quote record, the request record that windows hand the quote hub,
// and the hub's message numbers. The program and the libraries agree on these
// numbers and on the 102-byte quote layout.
#include "platform/base/Messages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Copies `text` into a fixed field of `size` bytes, cut to size - 1
// characters and always NUL-terminated; the rest of the field is zeroed.
inline void CopySymbolField(char* field, std::size_t size, std::string_view text) {
    if (size == 0) return;
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memset(field, 0, size);
    if (n) std::memcpy(field, text.data(), n);
}

// The longest symbol a quote record or request holds.
constexpr std::size_t kQuoteSymbolMax = 15;
// True for a symbol of 1 to 15 characters: the only ones the hub watches.
inline bool QuoteSymbolFits(std::string_view text) { return !text.empty() && text.size() <= kQuoteSymbolMax; }

#pragma pack(push, 2)
// The live quote of one symbol: 102 bytes, little-endian, no padding.
struct RTQUOTE {
    char symbol[16];           // NUL-terminated, 1 to 15 characters
    float last;
    float high;
    float low;
    float open;
    float change;              // last minus previous close
    float volume;              // cumulative volume of the day
    float tradeSize;           // size of the latest trade
    float averageVolume;
    float bid;
    float ask;
    float bidSize;             // in shares
    float askSize;             // in shares
    float previousClose;
    float sharesOutstanding;
    uint8_t hour;              // of the latest trade
    uint8_t minute;
    uint16_t updated;          // 1 after every update
    uint8_t reserved1[2];
    uint8_t tick;              // 0 unchanged, 1 up, 2 down
    uint8_t reserved2;
    char exchange;             // exchange code letter, 0 when unknown
    uint8_t bidAskChange;      // +1 price changed, +2 size changed
    uint8_t bidUp;
    uint8_t askUp;
    uint8_t bidDown;
    uint8_t askDown;
    uint8_t reserved3;
    uint8_t delayed;           // 1 marks a delayed quote
    int32_t date;              // YYYYMMDD of the latest trade, 0 when unknown
    uint8_t reserved4[8];
    uint16_t reserved5;
};
#pragma pack(pop)

static_assert(sizeof(RTQUOTE) == 102, "RTQUOTE is a 102-byte record");
static_assert(offsetof(RTQUOTE, last) == 16 && offsetof(RTQUOTE, sharesOutstanding) == 68);
static_assert(offsetof(RTQUOTE, hour) == 72 && offsetof(RTQUOTE, updated) == 74);
static_assert(offsetof(RTQUOTE, tick) == 78 && offsetof(RTQUOTE, exchange) == 80);
static_assert(offsetof(RTQUOTE, delayed) == 87 && offsetof(RTQUOTE, date) == 88);
static_assert(offsetof(RTQUOTE, reserved5) == 100);
static_assert(offsetof(RTQUOTE, high) == 20 && offsetof(RTQUOTE, low) == 24 && offsetof(RTQUOTE, open) == 28);
static_assert(offsetof(RTQUOTE, change) == 32 && offsetof(RTQUOTE, volume) == 36 && offsetof(RTQUOTE, tradeSize) == 40);
static_assert(offsetof(RTQUOTE, averageVolume) == 44 && offsetof(RTQUOTE, bid) == 48 && offsetof(RTQUOTE, ask) == 52);
static_assert(offsetof(RTQUOTE, bidSize) == 56 && offsetof(RTQUOTE, askSize) == 60 && offsetof(RTQUOTE, previousClose) == 64);
static_assert(offsetof(RTQUOTE, minute) == 73 && offsetof(RTQUOTE, reserved1) == 76 && offsetof(RTQUOTE, reserved2) == 79);
static_assert(offsetof(RTQUOTE, bidAskChange) == 81 && offsetof(RTQUOTE, bidUp) == 82 && offsetof(RTQUOTE, askUp) == 83);
static_assert(offsetof(RTQUOTE, bidDown) == 84 && offsetof(RTQUOTE, askDown) == 85 && offsetof(RTQUOTE, reserved3) == 86);
static_assert(offsetof(RTQUOTE, reserved4) == 92);

// Immediate delivery: every change of the symbol is posted at once.
constexpr int32_t kQuoteRequestImmediate = 10;

// The request a window passes by pointer with the subscription and copy
// messages (a native record: the quote field is a pointer).
struct QUOTE_REQUEST {
    char symbol[16];           // NUL-terminated, 1 to 15 characters
    int32_t type;              // 10 immediate delivery, else normal
    RTQUOTE* quote;            // filled by the hub, or the caller's buffer to copy into

    // Sets the symbol. A symbol longer than the 15 characters the field holds
    // is refused the same way everywhere: the field is left empty, which the
    // hub refuses, so no window ever watches a cut-off symbol. False then.
    bool SetSymbol(std::string_view text) {
        const bool fits = QuoteSymbolFits(text);
        CopySymbolField(symbol, sizeof symbol, fits ? text : std::string_view());
        return fits;
    }
};

// Window handle of the quote hub; null while there is none. The main frame
// stores it when the hub announces itself.
inline pv::HWND g_hQuoteFactory = nullptr;

// Message numbers (WM_USER = 0x0400).
namespace quote_msg {
constexpr unsigned kUser = pv::WM_USER;
}
constexpr unsigned WM_QF_SUBSCRIBE = quote_msg::kUser + 1;
constexpr unsigned WM_QF_UNSUBSCRIBE = quote_msg::kUser + 2;
constexpr unsigned WM_QF_GETQUOTE = quote_msg::kUser + 3;
constexpr unsigned WM_QF_UNSUBSCRIBE_ALL = quote_msg::kUser + 4;
constexpr unsigned WM_QF_ADDNEWSCLIENT = quote_msg::kUser + 7;
constexpr unsigned WM_QF_REMOVENEWSCLIENT = quote_msg::kUser + 8;
constexpr unsigned WM_QF_SETSYMBOL = quote_msg::kUser + 9;
constexpr unsigned WM_QF_CLEARSYMBOL = quote_msg::kUser + 10;
constexpr unsigned WM_QF_GETMAKERS = quote_msg::kUser + 11;  // also +12 and +13
constexpr unsigned WM_QF_CLEARTABLE = quote_msg::kUser + 14;
constexpr unsigned WM_QF_GETEXCHANGES = quote_msg::kUser + 16;
constexpr unsigned WM_QF_SHUTDOWN = quote_msg::kUser + 17;
constexpr unsigned WM_QF_REGISTER = quote_msg::kUser + 18;
constexpr unsigned WM_QF_UNREGISTER = quote_msg::kUser + 19;
constexpr unsigned WM_QF_SETTICKERFLAG = quote_msg::kUser + 20;
constexpr unsigned WM_QF_SETTICKER = quote_msg::kUser + 21;
constexpr unsigned WM_QF_COPYQUOTE = quote_msg::kUser + 22;
constexpr unsigned WM_QF_STOP = quote_msg::kUser + 24;
constexpr unsigned WM_FEED_LINES = quote_msg::kUser + 27;
constexpr unsigned WM_FEED_ADMIN = quote_msg::kUser + 29;
constexpr unsigned WM_FEED_LOOKUP = quote_msg::kUser + 30;
constexpr unsigned WM_FEED_STATE = quote_msg::kUser + 98;  // the hub to its owner frame: wParam a FeedLink
constexpr unsigned WM_FEED_READY = quote_msg::kUser + 99;
constexpr unsigned WM_QUOTE_CHANGE = quote_msg::kUser + 100;
constexpr unsigned WM_QUOTE_BASKET_END = quote_msg::kUser + 107;
constexpr unsigned WM_NEWTICKERITEM = quote_msg::kUser + 1;
constexpr unsigned WM_ALARM_EVENT = quote_msg::kUser + 23;
constexpr unsigned WM_ALARM_LOADALL = quote_msg::kUser + 25;
constexpr unsigned WM_NEWS_REPLY = quote_msg::kUser + 30;
constexpr unsigned WM_NEWS_HEADLINE = quote_msg::kUser + 31;

// The record of a quote monitor's alarm notification (PWN_ALARM, 1031): sent
// by the monitor to its host on a quote change while a limit, stop or volume
// alarm holds. A native record, valid during the send only.
class CPricewallCore;
class CAlarmInfo;
struct QUOTE_ALARM_NOTIFY {
    pv::NMHDR hdr;
    int32_t reserved1;
    int32_t type;              // 0 limit, 1 stop, 2 volume
    uint8_t reserved2[8];
    RTQUOTE quote;             // the symbol's quote at the update
    uint8_t reserved3[2];
    CPricewallCore* monitor;   // the sending monitor
    CAlarmInfo* alarm;         // the symbol's alarm record
};
