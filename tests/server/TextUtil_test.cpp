#include "server/TextUtil.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Fields(const std::string& text, bool stopAtLineEnd, int* finalPos = nullptr) {
    std::vector<std::string> out;
    int pos = 0;
    std::string f;
    while (SplitNextField(text, '~', &pos, &f, stopAtLineEnd)) out.push_back(f);
    if (finalPos) *finalPos = pos;
    return out;
}

using V = std::vector<std::string>;

TEST(SplitNextField, FieldCases) {
    struct Case {
        std::string text;
        bool stop;
        V want;
    } cases[] = {
        {"a~b~c", false, {"a", "b", "c"}},
        {"a~", false, {"a"}},
        {"a~~b", false, {"a", "", "b"}},
        {"x~y\r\nz~w", true, {"x", "y", "z", "w"}},
        {"x\r\ny", true, {"x\r\ny"}},
        {"x~y\r\nz~w", false, {"x", "y\r\nz", "w"}},
        {"", false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Fields(c.text, c.stop), c.want) << c.text;
}

TEST(SplitNextField, PositionRules) {
    int pos = -1;
    std::string f = "keep";
    EXPECT_FALSE(SplitNextField("a~b", '~', &pos, &f, false));
    EXPECT_EQ(f, "keep");
    int end = 0;
    Fields("a~b", false, &end);
    EXPECT_EQ(end, -1);
    pos = 3;
    EXPECT_FALSE(SplitNextField("a~b", '~', &pos, &f, false));
    // The line ends after "y" are skipped in one step.
    pos = 2;
    ASSERT_TRUE(SplitNextField("x~y\r\nz~w", '~', &pos, &f, true));
    EXPECT_EQ(f, "y");
    EXPECT_EQ(pos, 5);
}

TEST(IsSqlSpecialChar, ExactlyNineBytes) {
    int count = 0;
    for (int c = 0; c < 256; ++c) count += IsSqlSpecialChar(static_cast<char>(c)) ? 1 : 0;
    EXPECT_EQ(count, 9);
    for (char c : {'\0', '\b', '\t', '\n', '\r', '\x1a', '"', '\'', '\\'}) EXPECT_TRUE(IsSqlSpecialChar(c));
    EXPECT_FALSE(IsSqlSpecialChar('%'));
}

TEST(RemoveDuplicateStrings, KeepsFirstAndOrder) {
    V list{"IBM", "MSFT", "IBM", "ibm", "MSFT"};
    RemoveDuplicateStrings(&list);
    EXPECT_EQ(list, (V{"IBM", "MSFT", "ibm"}));
    V empty;
    RemoveDuplicateStrings(&empty);
    EXPECT_TRUE(empty.empty());
}

} // namespace
