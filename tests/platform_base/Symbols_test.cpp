// The program's one symbol rule, the test for bytes that are not text and
// the messages about symbols left out.
#include "platform/base/Symbols.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SymbolRule, LettersDigitsAndAFewMarksUpToFifteen) {
    // The last entry has exactly 15 letters, the longest length accepted.
    for (const char* ok : {"IBM", "a1", "I:SPX", "MID.X", "BRK/A", "BF-B", "^DJI", "$TICK", "A_B", "EUR#",
                           "M&T", "EURUSD=X", "ABCDEFGHIJKLMNO"})
        EXPECT_TRUE(pv::IsValidSymbol(ok)) << ok;
    const std::string tooLong(86, 'K');
    // The second entry has 16 letters, one too many. The strings with \0 are given their length,
    // since a plain literal would end at the zero byte and the test would see "" or a valid "IBM".
    for (const std::string& bad :
         {std::string(), std::string("ABCDEFGHIJKLMNOP"), tooLong, std::string("ZEL~OLBE~KALF"),
          std::string("A~B~C"), std::string("KA'L"), std::string("IB M"), std::string("A,B"),
          std::string("A;B"), std::string("A\\B"), std::string("A(B)"), std::string("A%"),
          std::string("A\"B"), std::string("\xe9T"), std::string("A\tB"), std::string("A\r"),
          std::string("\0IBM", 4), std::string("IBM\0", 4)})
        EXPECT_FALSE(pv::IsValidSymbol(bad)) << bad;
}

TEST(SymbolRule, BinaryBytesAreToldFromText) {
    EXPECT_FALSE(pv::LooksBinary(""));
    // Tab, line ends, form feed, vertical tab and the byte 0x1A still count as text.
    EXPECT_FALSE(pv::LooksBinary("Tech\r\nIBM\r\n\tMSFT\f\v\x1a"));
    EXPECT_FALSE(pv::LooksBinary("Soci\xe9t\xe9 G\xe9n\xe9rale\r\nGLE.PA\r\n")); // Windows-1252 text
    // The length 10 keeps the zero byte and the letters after it in the string.
    EXPECT_TRUE(pv::LooksBinary(std::string("IBM\r\n\0MSFT", 10)));
    // Any other control character is not text, however long the rest.
    EXPECT_TRUE(pv::LooksBinary(std::string(20000, 'A') + "\x01"));
    EXPECT_TRUE(pv::LooksBinary("IBM\x1b[0m\r\n"));
    EXPECT_TRUE(pv::LooksBinary("IBM\x7f"));
}

TEST(SymbolRule, MessagesNameTheFileAndCount) {
    // Nothing left out and no binary content give an empty message.
    EXPECT_EQ(pv::SymbolFileMessage("/x/a.lst", {}), "");
    // The first field counts the lines left out, and the second marks a file that is not text. One
    // line takes the singular wording.
    EXPECT_EQ(pv::SymbolFileMessage("/x/a.lst", {1, false}),
              "1 line of \"/x/a.lst\" holds no valid symbol (1 to 15 letters, digits or .:-/^$_#&=) and was "
              "left out.");
    EXPECT_EQ(pv::SymbolFileMessage("/x/a.lst", {3, false}),
              "3 lines of \"/x/a.lst\" hold no valid symbol (1 to 15 letters, digits or .:-/^$_#&=) and were "
              "left out.");
    // The binary mark selects its own message, even with a count of 0.
    EXPECT_EQ(pv::SymbolFileMessage("/x/a.lst", {0, true}),
              "\"/x/a.lst\" is not a text file of symbols; nothing was loaded from it.");
    EXPECT_EQ(pv::SkippedSymbolsText({"A~B", "KA'L"}),
              "2 entries are not valid symbols and were skipped:\nA~B\nKA'L");
}

} // namespace
