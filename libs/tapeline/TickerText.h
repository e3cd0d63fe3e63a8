#pragma once
// The ticker library's texts: prices with their fractions, abbreviated
// sizes, the trade and bid/ask texts of the tape and the stock ticker, and
// the stock ticker's field catalogue. Toolkit-free.
#include "libs/tapeline/TickerRecords.h"

#include <string>

namespace tapeline {

// The fraction of a price: empty for (almost) 0, else "%0.3f" with one
// trailing "0" dropped (0.25 gives "0.25", 0.005 gives "0.005").
std::string FormatFraction(double d);
// A price: whole part and fraction (12.25, 12.50, 12, .50, -1.25; 0 gives
// an empty text). A fraction that rounds to a whole unit carries into the
// whole part (12.9996 gives 13).
std::string FormatPrice(float v);
// A size with K, M or B (one decimal when `decimals` is non-zero): 1200
// gives 1K, or 1.2K; below 1000 the plain number.
std::string Abbrevnum(float v, int decimals);

// The text of a trade for format code 0-6 (the symbol is drawn in front);
// sizes abbreviated with `sizeDecimals`. False, and `text` untouched, for
// any other code.
bool FormatQuoteText(const CTickerItem& item, int format, int sizeDecimals, std::string& text);
// "b 12.25 a 12.50 5x10": bid, ask and the two sizes in hundreds.
std::string FormatBidAskText(const CTickerItem& item);
// A size as shown: truncated to a whole number, then hundreds (truncating).
long SizeInHundreds(float size);

// The formats' names: the tape's combo ("Symbol Price Vol") and the string
// table's 6100-6106 ("Price Vol"); null outside 0-6.
constexpr int kFormatCount = 7;
const char* TapeFormatName(int format);
const char* FormatName(int format);

// The stock ticker's quote fields 0-15.
constexpr int kFieldCount = 16;
const char* FieldName(int field);     // string 6150 + id ("Open"); "" outside
const char* FieldHeading(int field);  // string 6200 + id ("Size"); "" outside
int FieldTemplateId(int field);       // 6000-6008
const char* FieldTemplate(int field); // the width template's text ("8888 88/88")
// The field's text for a row's quote; empty without row or quote, and for
// a field outside 0-15.
std::string QuoteFieldText(const CStockTickLine* row, int field);

// The up/down colour rule of a trade: 1 up, 2 down, 0 neither. Code 1 by
// the tick, 2 by the change, any other by last against bid and ask.
int TradeColorFlag(const CTickerItem& item, int colorCode);

} // namespace tapeline
