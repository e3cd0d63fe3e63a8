#pragma once
// The quote line's content: the quote it shows (live from the hub, else the
// record's server quote or last bars), its name part and price part with the
// user's quote fields, the colours by direction, and the shorter forms used
// when the window is too narrow. The window measures and draws.
#include "quotes/QuoteRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CKestroBlock;

namespace profile {

constexpr int kQuoteFieldCount = 10;
constexpr std::size_t kMaxQuoteFields = 10;
// "Change", "Pct Change", ... "Trade Time" for 0-9; empty otherwise.
const char* QuoteFieldName(int code);
std::vector<int> DefaultQuoteFields();
// "0,2,3" (tabs, blanks or commas between) to at most 10 codes.
std::vector<int> ParseQuoteFields(const std::string& text);
std::string JoinQuoteFields(const std::vector<int>& codes);

// The six colours (0x00BBGGRR) and the alignment (0 centre, 1 left, 2 right).
struct QUOTE_LINE_STYLE {
    uint32_t back = 0x800000, text = 0xFFFFFF, upBack = 0x008000, downBack = 0x000080, upText = 0xFFFFFF,
             downText = 0xFFFFFF;
    int alignment = 0;
    std::vector<int> fields = DefaultQuoteFields();
};

// The quote the line shows.
struct LINE_QUOTE {
    RTQUOTE quote{};
    bool has = false;
    bool live = false;
    bool delayed = false;
};
// From the bar's live quote (may be null) or its record.
LINE_QUOTE GetLineQuote(const RTQUOTE* live, const CKestroBlock* record, bool recordLoaded, bool endOfDay,
                        bool polling);

// A volume: "%0.1f" and B, M or K, else "%0.0f".
std::string FormatVolume(float volume);

struct QUOTE_LINE_INPUT {
    std::string symbol, displayName, compositeCode;
    LINE_QUOTE quote;
    bool recordHasQuote = false;   // the record holds a server quote
    bool endOfDay = false;
    int recordTradeTime = 0;       // HHMM
    std::string quoteMessage;
    int recordLastDateYmd = 0;
};

struct QUOTE_LINE_TEXT {
    std::string full;            // name part, a blank, price part
    std::string withComposite;   // symbol[:composite], a blank, price part
    std::string shortest;        // symbol, a blank, price part
    uint32_t back = 0, text = 0;
    bool hasPrice = false;
};
// The texts and colours; the idle text without a symbol.
QUOTE_LINE_TEXT BuildQuoteLine(const QUOTE_LINE_INPUT& in, const QUOTE_LINE_STYLE& style);
// The text that fits: the first of full, withComposite, shortest whose
// width is within `room`, else shortest (drawn clipped).
const std::string& FittingText(const QUOTE_LINE_TEXT& t, int room, const std::function<int(const std::string&)>& width);

extern const char* const kQuoteLineIdleText;

} // namespace profile
