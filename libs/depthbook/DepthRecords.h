#pragma once
// The level II records the quote hub hands the level II window: one side of
// a market maker as the window keeps it, the hub's market-maker record, the
// quote of one exchange, and the two page formats of the hub requests. The
// hub records are packed little-endian layouts; the exchange request carries
// a native pointer to its page.
#include "platform/base/Messages.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The hub sends a changed market-maker record (lParam an OLD_MKT_MAKER*).
constexpr unsigned WM_DEPTHBOOK_CHANGE = pv::WM_USER + 103;
// A typed character forwarded to the notify window.
constexpr unsigned WM_CHAR = 0x0102;

// The state of a closed side.
constexpr int16_t kMakerClosed = 30;
// The price an ask row of a closed side holds.
constexpr float kClosedAsk = 1000000.0f;

#pragma pack(push, 1)
// One market maker's quote as the hub hands it: 74 bytes.
struct OLD_MKT_MAKER {
    uint8_t reserved0[4];
    int16_t status;            // 30 closed, else open
    uint8_t pad[2];
    float bidPrice;
    int32_t bidSize;
    int16_t bidTick;           // 1 up, 2 down
    int16_t bidTime[7];        // most significant field first
    float askPrice;
    int32_t askSize;
    int16_t askTick;
    int16_t askTime[7];
    char mmid[4];              // not terminated; ends at a NUL or a blank
    uint8_t reserved60;
    char symbol[13];           // NUL-terminated
};

// The quote of one exchange for the symbol: 77 bytes.
struct EXCH_QUOTE {
    char symbol[16];
    float last;
    float high;
    float low;
    float open;
    float change;
    float volume;              // cumulative volume on this exchange
    float tradeVolume;         // volume of the last trade
    float bid;
    float ask;
    float bidSize;
    float askSize;
    float previousClose;
    float sharesOutstanding;
    uint8_t hour;
    uint8_t minute;
    int16_t status1;           // copied from the quote, not read
    int16_t status2;           // copied from the quote, not read
    uint8_t tick;              // copied from the quote, not read
    uint8_t after;             // the quote's byte after the tick, not read
    uint8_t exchange;          // exchange code
};

// The page of WM_QF_GETMAKERS: 1482 bytes.
struct MAKER_PAGE {
    static constexpr int kSlots = 20;
    int16_t count;
    OLD_MKT_MAKER rec[kSlots];
};

// The page of WM_QF_GETEXCHANGES: 1234 bytes.
struct EXCH_PAGE {
    static constexpr int kSlots = 16;
    int16_t count;
    EXCH_QUOTE rec[kSlots];
};
#pragma pack(pop)

// The lParam of WM_QF_GETEXCHANGES: the symbol, then the page to fill.
struct EXCH_REQUEST {
    char symbol[16];
    EXCH_PAGE* page;
};

static_assert(sizeof(OLD_MKT_MAKER) == 74, "OLD_MKT_MAKER is a 74-byte record");
static_assert(offsetof(OLD_MKT_MAKER, status) == 4 && offsetof(OLD_MKT_MAKER, bidPrice) == 8);
static_assert(offsetof(OLD_MKT_MAKER, bidSize) == 12 && offsetof(OLD_MKT_MAKER, bidTick) == 16);
static_assert(offsetof(OLD_MKT_MAKER, bidTime) == 18 && offsetof(OLD_MKT_MAKER, askPrice) == 32);
static_assert(offsetof(OLD_MKT_MAKER, askSize) == 36 && offsetof(OLD_MKT_MAKER, askTick) == 40);
static_assert(offsetof(OLD_MKT_MAKER, askTime) == 42 && offsetof(OLD_MKT_MAKER, mmid) == 56);
static_assert(offsetof(OLD_MKT_MAKER, reserved60) == 60 && offsetof(OLD_MKT_MAKER, symbol) == 61);
static_assert(sizeof(EXCH_QUOTE) == 77, "EXCH_QUOTE is a 77-byte record");
static_assert(offsetof(EXCH_QUOTE, last) == 16 && offsetof(EXCH_QUOTE, sharesOutstanding) == 64);
static_assert(offsetof(EXCH_QUOTE, tradeVolume) == 40 && offsetof(EXCH_QUOTE, bid) == 44);
static_assert(offsetof(EXCH_QUOTE, previousClose) == 60 && offsetof(EXCH_QUOTE, hour) == 68);
static_assert(offsetof(EXCH_QUOTE, minute) == 69 && offsetof(EXCH_QUOTE, status1) == 70);
static_assert(offsetof(EXCH_QUOTE, status2) == 72 && offsetof(EXCH_QUOTE, tick) == 74);
static_assert(offsetof(EXCH_QUOTE, after) == 75 && offsetof(EXCH_QUOTE, exchange) == 76);
static_assert(sizeof(MAKER_PAGE) == 1482 && offsetof(MAKER_PAGE, rec) == 2);
static_assert(sizeof(EXCH_PAGE) == 1234 && offsetof(EXCH_PAGE, rec) == 2);
static_assert(offsetof(EXCH_REQUEST, page) == 16);

// The longest symbol the pages hold.
constexpr std::size_t kPageSymbolMax = 12;

// One side of one market maker, zero-filled when made.
struct CBidAsk {
    char id[4];
    float price;               // an ask row of a closed side holds 1,000,000
    int32_t size;
    int16_t time[7];           // most significant field first
    int16_t color;             // 0 to 3 price level, 6 closed
    int16_t state;             // 0 open, 30 closed
    int16_t tick;              // 1 rose, 2 fell
    int32_t watched;           // 1 when the id is in the watch list
};

// The id text of a record: up to 4 characters, ending at a NUL or a blank.
std::string MakerIdText(const char (&id)[4]);
// A fixed symbol field's text, never reaching past the field.
std::string FieldText(const char* field, std::size_t size);
// Case-blind equality of two texts (ASCII).
bool SameText(const std::string& a, const std::string& b);
