#include "platform/base/Codepage.h"

#include <gtest/gtest.h>

TEST(Codepage, RoundTripsEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    EXPECT_EQ(pv::Utf8ToCp1252(pv::Cp1252ToUtf8(all)), all);
}

TEST(Codepage, KnownCharacters) {
    EXPECT_EQ(pv::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");      // euro sign
    EXPECT_EQ(pv::Cp1252ToUtf8("caf\xE9"), "caf\xC3\xA9");    // e acute
    EXPECT_EQ(pv::Utf8ToCp1252("\xE2\x80\x9C"), "\x93");      // left double quote
    EXPECT_EQ(pv::Utf8ToCp1252("\xE4\xB8\xAD"), "?");         // not in the code page
    EXPECT_EQ(pv::Utf8ToCp1252("a\xC3"), "a?");               // cut sequence
}
