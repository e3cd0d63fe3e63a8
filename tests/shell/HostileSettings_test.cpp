// A settings file with hostile numbers (0, negative, the largest int, text)
// still gives a main window of a usable size on the screen, and the close
// keeps everything in one save of the file however many templates it names;
// hostile symbols in it are taken whole or not at all.
#include "shell/FrameFit.h"
#include "shell/KestroConfig.h"
#include "shell/ShutDown.h"
#include "shell/StatusBarModel.h"
#include "platform/base/IniBatch.h"

#include "fixtures/KestroConfigEnv.h"

#include <string>
#include <vector>

namespace {

class HostileSettings : public KestroConfigEnv {};

TEST_F(HostileSettings, UsableWindowAndOneSaveAtClose) {
    const char* values[] = {"0", "-1", "-2147483648", "2147483647", "text"};
    for (const char* v : values) {
        const std::string n = v;
        UseIni("Window x=" + n + "\r\nWindow y=" + n + "\r\nWindow width=" + n + "\r\nWindow height=" + n +
               "\r\nMaximized state=" + n + "\r\n[Chart Templates]\r\nCount=" + n + "\r\nCurrent Layout=" + n +
               "\r\n[MRU Symbols]\r\nNum Symbols=" + n + "\r\n[Time Frames]\r\nDaily 1=" + n + "\r\n");
        CKestroConfig config;
        config.SetUserName(theApp.m_profile.UserName());
        ASSERT_TRUE(config.Load("/opt/palvenor/bin")) << v;
        EXPECT_LE(config.m_userTemplates.size(), static_cast<size_t>(CKestroConfig::kMaxListItems)) << v;

        FRAME_PLACEMENT saved = kDefaultFramePlacement;
        config.GetMainWindowPlacement(&saved.left, &saved.top, &saved.width, &saved.height, &saved.maximized);
        const FRAME_PLACEMENT shown = FitFramePlacement(saved, 0, 0, 1280, 1024);
        EXPECT_GE(shown.width, kMinFrameWidth) << v;
        EXPECT_GE(shown.height, kMinFrameHeight) << v;
        EXPECT_GE(shown.left, 0) << v;
        EXPECT_GE(shown.top, 0) << v;
        EXPECT_LE(shown.left + shown.width, 1280) << v;
        EXPECT_LE(shown.top + shown.height, 1024) << v;

        const unsigned before = pv::IniFileSaves();
        NEWS_PLACEMENT news;
        news.isDefault = 0;
        SaveFrameSettingsAtClose(config, shown, news);
        EXPECT_EQ(pv::IniFileSaves(), before + 1) << v;
        EXPECT_EQ(Get("Chart Templates", "Count"), std::to_string(config.m_userTemplates.size())) << v;
        EXPECT_EQ(Get("Settings", "Window width"), std::to_string(shown.width)) << v;
    }
}

// A symbol in the settings file that fails the symbol rule (100,000
// characters, or one with a blank) is never cut into another symbol: the
// relative-strength symbol and a status bar index take their defaults, a
// recent symbol and a tick chart are left out, a stock ticker row stays
// empty; the good ones beside them are read as they stand.
TEST_F(HostileSettings, SymbolsThatFailTheRuleAreNeverCut) {
    for (const std::string& bad : {std::string(100000, 'K'), std::string("IBM X")}) {
        UseIni("RS Symbol=" + bad + "\r\n[Status Bar]\r\nSymbol 1=" + bad + "\r\nSymbol 2=SPY\r\n" +
               "[MRU Symbols]\r\nNum Symbols=2\r\nSymbol 1=" + bad + "\r\nSymbol 2=ZEL\r\n" +
               "[Tick Charts]\r\nNumber of Charts=2\r\nSymbol 1=" + bad + ",50\r\nSymbol 2=QQQ,30\r\n" +
               "[Stock Ticker]\r\nTicker Count=2\r\nSymbol 0=" + bad + "\r\nSymbol 1=AJZ\r\n");
        CKestroConfig config;
        config.SetUserName(theApp.m_profile.UserName());
        ASSERT_TRUE(config.Load("/opt/palvenor/bin"));
        EXPECT_EQ(config.GetRSSymbol(), "I:SPX");
        EXPECT_EQ(config.m_mruSymbols, std::vector<std::string>{"ZEL"});
        ASSERT_EQ(config.GetTickChartCount(), 1);
        EXPECT_EQ(config.GetTickChartSymbol(0), "QQQ");
        std::string row;
        config.GetTickerSymbol(0, row);
        EXPECT_EQ(row, "");
        config.GetTickerSymbol(1, row);
        EXPECT_EQ(row, "AJZ");

        StatusProfile status;
        status.getInt = [&config](const char* k, int d) { return config.GetProfileInt("Status Bar", k, d); };
        status.getString = [&config](const char* k, const char* d) {
            return config.GetProfileString("Status Bar", k, d);
        };
        STATUS_SWITCHES switches;
        std::vector<STATUS_INDEX_ENTRY> entries;
        LoadStatusSettings(status, switches, entries, nullptr);
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[0].symbol, "I:DJI");
        EXPECT_EQ(entries[1].symbol, "SPY");
    }
}

TEST(FitFramePlacement, BringsAnySizeOntoTheArea) {
    struct Case {
        FRAME_PLACEMENT in;
        FRAME_PLACEMENT want;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, {100, 50, kMinFrameWidth, kMinFrameHeight, 0}},
        {{2147483647, 2147483647, 2147483647, 2147483647, 1}, {100, 50, 1000, 700, 1}},
        {{-2147483647 - 1, -5, 500, 400, 0}, {100, 50, 500, 400, 0}},
        {{900, 600, 500, 400, 0}, {600, 350, 500, 400, 0}},
        {{200, 100, 640, 480, 0}, {200, 100, 640, 480, 0}},
        // Mostly on the area, its top on it: left where it was put.
        {{60, 100, 640, 480, 0}, {60, 100, 640, 480, 0}},
        {{700, 100, 640, 480, 0}, {700, 100, 640, 480, 0}},
        {{700, 40, 640, 480, 0}, {460, 50, 640, 480, 0}},
    };
    for (const Case& c : cases) {
        const FRAME_PLACEMENT got = FitFramePlacement(c.in, 100, 50, 1000, 700);
        EXPECT_EQ(got, c.want) << c.in.left << "," << c.in.top << " " << c.in.width << "x" << c.in.height;
    }
    // An area smaller than the smallest window: the window takes its size.
    EXPECT_EQ(FitFramePlacement({5, 5, 0, 0, 0}, 0, 0, 300, 200), (FRAME_PLACEMENT{5, 5, 300, 200, 0}));
    EXPECT_EQ(FitFramePlacement({-250, 5, 0, 0, 0}, 0, 0, 300, 200), (FRAME_PLACEMENT{0, 0, 300, 200, 0}));
}

}  // namespace
