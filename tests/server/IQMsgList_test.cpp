#include "server/IQMsgList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(IQMsgList, TrimRule) {
    // Over limit + 10 lines after an append, the oldest go at once so that
    // exactly `limit` remain.
    CIQMsgList log;
    log.SetLimit(1000);
    for (int i = 1; i <= 1010; ++i) EXPECT_EQ(log.AddMessage(std::to_string(i)), i - 1);
    EXPECT_EQ(log.AddMessage(""), 0);  // nothing stored; 1010 lines are not over the mark
    EXPECT_EQ(log.AddMessage("1011"), 1010);  // stored at 1010, then the list drops to 1000
    EXPECT_EQ(log.AddMessage("1012"), 1000);
    std::vector<std::string> lines;
    log.TakeMessages(&lines);
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_EQ(lines.front(), "12");
    EXPECT_EQ(lines.back(), "1012");
    log.TakeMessages(&lines);  // empty list: caller's array unchanged
    EXPECT_EQ(lines.size(), 1001u);
}

TEST(IQMsgList, LimitZeroEmptiesPastTenAndEmptyTextStillTrims) {
    CIQMsgList log;
    for (int i = 0; i < 10; ++i) log.AddMessage("x");
    log.AddMessage("y");  // 11 lines: over 0 + 10, all go
    std::vector<std::string> lines;
    log.TakeMessages(&lines);
    EXPECT_TRUE(lines.empty());
    for (int i = 0; i < 11; ++i) log.AddMessage("x");  // the 11th add trims again
    log.SetLimit(2);
    log.AddMessage("");  // an empty text still trims: 0 lines <= 12
    log.TakeMessages(&lines);
    EXPECT_TRUE(lines.empty());
    CIQMsgList log2;
    log2.SetLimit(2);
    for (int i = 0; i < 12; ++i) log2.AddMessage(std::to_string(i));
    log2.SetLimit(1);
    log2.AddMessage("");  // 12 > 11: trimmed to 1
    log2.TakeMessages(&lines);
    EXPECT_EQ(lines, std::vector<std::string>{"11"});
}

TEST(IQMsgList, EnableFlag) {
    CIQMsgList log;
    EXPECT_EQ(log.IsEnabled(), 0);
    log.Enable(1);
    EXPECT_NE(log.IsEnabled(), 0);
    log.AddMessage("kept");
    log.Enable(0);
    std::vector<std::string> lines;
    log.TakeMessages(&lines);
    EXPECT_EQ(lines.size(), 1u);  // disabling keeps what was stored
}

TEST(IQMsgList, WriterAndReaderThreads) {
    CIQMsgList log;
    log.SetLimit(50);
    std::atomic<bool> done{false};
    std::vector<std::string> taken;
    std::thread reader([&] {
        while (!done) {
            std::vector<std::string> batch;
            log.TakeMessages(&batch);
            // Each batch is in order: a reader never sees a half-trimmed list.
            for (size_t i = 1; i < batch.size(); ++i) ASSERT_LT(std::stoi(batch[i - 1]), std::stoi(batch[i]));
            ASSERT_LE(batch.size(), 60u);
            taken.insert(taken.end(), batch.begin(), batch.end());
        }
    });
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) log.AddMessage(std::to_string(i));
    });
    writer.join();
    done = true;
    reader.join();
    log.TakeMessages(&taken);
    ASSERT_FALSE(taken.empty());
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_LT(std::stoi(taken[i - 1]), std::stoi(taken[i]));
    EXPECT_EQ(taken.back(), "19999");
}

}  // namespace
