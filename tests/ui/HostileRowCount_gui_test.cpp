// Every reader of a reply's rows reads the rows the reply holds, never the
// count its header announces: with the stand-in announcing 2^31-1 rows in
// every result set, each reader that once looped over the announced count
// finishes with the rows that came, and the process grows by far less than
// 300 MB. No source of the program reads the announced count any more, so
// no new reader can slip past this sweep; nor the announced column count
// (the panes that show a reply's columns are swept with the stand-in
// announcing 2^31-1 columns in tests/profile/gui/HostileColumns_gui_test.cpp).
#include "support/OpenFrame.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IStatusBar.h"
#include "chartwnd/TrendUploadDlg.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "filters/LocalFilter.h"
#include "intraday/InterChart.h"
#include "server/CallBuilder.h"
#include "server/PriceHistory.h"
#include "server/ResultSet.h"
#include "store/AnnotationCalls.h"
#include "store/Trendline.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

long PeakKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(HostileRowCount, EveryReaderTakesTheRowsReceivedNotTheRowsAnnounced) {
    pv::test::StandinServer::Options options;
    options.faults = {"iproc:rows=2147483647"};
    pv::test::StandinServer standin(options);
    ASSERT_TRUE(standin.Start()) << standin.Error();
    uitest::LogOnToStandin(standin);
    CKestroServer& server = theApp.m_server;
    g_pServerSession = &server;
    const long before = PeakKb();

    // The status bar's web links.
    {
        uitest::OpenFrame frame;
        ASSERT_TRUE(frame.ok);
        frame->GetIStatusBar()->RebuildPanes(0);
    }
    // The trendline upload and analysis dialogs.
    const ACCESS_CHOICES access = LoadAccessChoices(server);
    EXPECT_TRUE(access.fromServer);
    EXPECT_LT(access.names.size(), 100u);
    EXPECT_GE(LastTrendlineDate(server), 0);
    // The alarm kinds of the settings.
    {
        std::string call = CallBuilder("lookup").Str("Alarms").Text();
        std::unique_ptr<CResultSet> rs(server.Query(call, kServerData));
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->GetRowCount(), 2147483647);
        g_config.LoadAlarmNotify(rs.get());
        EXPECT_LE(g_config.m_alarmNotifyCount, CKestroConfig::kMaxAlarmId + 1);
    }
    // A filter from the server, the local data object's lookups and history.
    {
        CLocalFilter filter;
        filter.LoadFromServer(1, "x", "x");
        CKestroLocal local;
        local.FindCompany("a");
        local.GetCompanyName("ZEL");
        CKestroBlock block;
        EXPECT_EQ(local.LoadHistory("ZEL", &block, -1, 0), 1);
    }
    // Drawings, the minute chart, price and close histories.
    {
        CAnnotationList annotations;
        CTrendlineList trendlines, commentaries, stops;
        LoadAnnotations(server, "ZEL", "", &annotations, &trendlines, &commentaries, &stops, kServerData, 0);
        CInterChartCore minutes;
        minutes.LoadHistory(&server, 0);
        std::vector<HISTORY_BAR> bars(1300);
        std::vector<uint32_t> dates;
        int date = 0, time = 0;
        EXPECT_GT(LoadPriceHistory(server, "ZEL", 0, bars.data(), 1300, &date, &time, &dates, 0), 0);
        date = 0;
        EXPECT_GT(LoadPriceHistory(server, "ZEL", 0, bars.data(), 1300, &date, &time, &dates, 1), 0);
        int count = 100;
        std::vector<HISTORY_BAR> all;
        date = 0;
        EXPECT_TRUE(LoadPriceHistoryAlloc(server, "ZEL", 0, &count, &date, &time, &dates, 0, true, &all));
        EXPECT_LT(all.size(), 100000u);
        std::vector<float> closes(300);
        date = 0;
        EXPECT_GT(LoadCloseHistory(server, "ZEL", closes.data(), 300, &date, 0), 0);
    }
    EXPECT_LT(PeakKb() - before, 300L * 1024);
    standin.ClearFaults();
}

// The sources of the program (not its tests, fuzz targets or benches) that
// hold `text`, outside the result set's own header.
std::vector<std::string> ProgramSourcesHolding(const std::string& text) {
    const std::filesystem::path root = PV_SOURCE_DIR;
    std::vector<std::string> readers;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string rel = std::filesystem::relative(entry.path(), root).string();
        if (!entry.is_regular_file() || rel.rfind("build", 0) == 0 || rel.rfind("tests/", 0) == 0 ||
            rel.rfind("fuzz/", 0) == 0 || rel.rfind("bench/", 0) == 0 || rel == "server/ResultSet.h" ||
            rel.rfind(".", 0) == 0)
            continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream source;
        source << in.rdbuf();
        if (source.str().find(text) != std::string::npos) readers.push_back(rel);
    }
    return readers;
}

// The announced count is read by nothing outside the result set itself.
TEST(HostileRowCount, NoSourceOfTheProgramReadsTheAnnouncedCount) {
    std::vector<std::string> readers = ProgramSourcesHolding("GetRowCount()");
    // The stock ticker has a row count of the same name: its own rows.
    std::erase_if(readers, [](const std::string& rel) {
        return rel.rfind("libs/tapeline/", 0) == 0 || rel == "app/ui/MarketWatch.cpp";
    });
    EXPECT_TRUE(readers.empty()) << readers.front();
}

// Nor is the announced column count: every reader takes the columns the
// reply holds (GetStoredColCount, ReplyGridShape).
TEST(HostileColumnCount, NoSourceOfTheProgramReadsTheAnnouncedCount) {
    const std::vector<std::string> readers = ProgramSourcesHolding("GetColCount()");
    EXPECT_TRUE(readers.empty()) << readers.front();
}

}  // namespace
