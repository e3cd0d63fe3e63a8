// Send Symbol To against the stand-in: the chart's security goes to a
// send-to list by its id, or by its symbol through fn_security_id when it
// has none; a hostile symbol arrives as data, and the refusal is told.
#include "tests/chartwnd/support/ChartWndFixture.h"
#include "tests/chart/support/ChartPeerSuite.h"

#include "shell/KestroApp.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCommands.h"
#include "chartwnd/ChartViewCore.h"
#include "server/KestroServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class SendToPeer : public chart_test::ChartPeerSuite {
protected:
    void SetUp() override {
        ChartPeerSuite::SetUp();
        pv::test::PointSessionAt(theApp.m_server, *standin_);
        g_chartServices = ChartServices();
        g_chartServices.statusText = [this](const std::string& text) { status.push_back(text); };
    }
    void TearDown() override {
        g_chartServices = ChartServices();
        theApp.m_server.m_sendToIds.clear();
        theApp.m_server.m_sendToNames.clear();
        ChartPeerSuite::TearDown();
    }
    std::string LastCall() const {
        const auto calls = standin_->Calls();
        return calls.empty() ? std::string() : calls.back().call;
    }
    std::vector<std::string> status;
};

} // namespace

TEST_F(SendToPeer, SendsTheSecurityOrItsSymbolAndTellsARefusal) {
    ASSERT_EQ(theApp.m_server.LoadSendToLists(), 1);
    const auto& names = theApp.m_server.m_sendToNames;
    const auto it = std::find(names.begin(), names.end(), "Watch List");
    ASSERT_NE(it, names.end());
    const int index = static_cast<int>(it - names.begin());
    ASSERT_EQ(theApp.m_server.m_sendToIds[static_cast<size_t>(index)], 12);

    CChartDoc doc;
    CChartViewCore view(&doc);
    view.OnCreate();
    ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
    const int id = doc.m_chart.m_securityId;
    ASSERT_GT(id, 0);
    standin_->ClearLog();
    EXPECT_TRUE(SendSymbolToList(view, index));
    EXPECT_EQ(LastCall(), "wp_list_send_to(12, " + std::to_string(id) + ", 'ADD', 1, NULL)");
    EXPECT_TRUE(status.empty());

    // no security id: by symbol, which the server reads back as data
    doc.m_chart.m_securityId = -1;
    doc.m_chart.m_data.m_exchangeId = 0;
    doc.m_chart.m_symbol = "ZE'L),(1";
    EXPECT_TRUE(SendSymbolToList(view, index));
    EXPECT_EQ(LastCall(), "wp_list_send_to(12, fn_security_id('ZE\\'L),(1',NULL), 'ADD', 1, NULL)");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], "Unable to send ZE'L),(1 to Watch List");

    // the symbol with its exchange: found, nothing told
    doc.m_chart.m_symbol = "ZEL";
    doc.m_chart.m_data.m_exchangeId = 2;
    EXPECT_TRUE(SendSymbolToList(view, index));
    EXPECT_EQ(LastCall(), "wp_list_send_to(12, fn_security_id('ZEL',2), 'ADD', 1, NULL)");
    EXPECT_EQ(status.size(), 1u);
    // an index outside the send-to lists sends nothing
    standin_->ClearLog();
    EXPECT_FALSE(SendSymbolToList(view, static_cast<int>(names.size())));
    EXPECT_TRUE(standin_->Calls().empty());
}
