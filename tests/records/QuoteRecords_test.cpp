/*
 * Checks how a quote request stores its symbol in a fixed 16-byte field, and pins the numbers of
 * the window messages so that renumbering them is noticed.
 */
#include "quotes/QuoteRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QuoteRecordsTest, RequestRefusesASymbolLongerThanItsField) {
    QUOTE_REQUEST req{};
    // The fill makes leftovers visible: SetSymbol has to write the closing zero itself and leave
    // the type field alone.
    std::memset(&req, 0x7f, sizeof req);
    EXPECT_FALSE(req.SetSymbol("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(std::string(req.symbol), "");  // left empty: the hub refuses it
    EXPECT_EQ(req.symbol[15], '\0');
    EXPECT_TRUE(req.SetSymbol("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(std::string(req.symbol), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(req.type, 0x7f7f7f7f);  // the next field is untouched
    req.SetSymbol("IBM");
    EXPECT_EQ(std::string(req.symbol), "IBM");
    EXPECT_EQ(req.symbol[14], '\0');
}

TEST(QuoteRecordsTest, MessageNumbers) {
    EXPECT_EQ(WM_QF_SUBSCRIBE, 0x0401u);
    EXPECT_EQ(WM_QF_GETQUOTE, 0x0403u);
    EXPECT_EQ(WM_QF_COPYQUOTE, 0x0416u);
    EXPECT_EQ(WM_FEED_READY, 0x0463u);
    EXPECT_EQ(WM_QUOTE_CHANGE, 0x0464u);
    EXPECT_EQ(WM_QUOTE_BASKET_END, 0x046Bu);
}

} // namespace
