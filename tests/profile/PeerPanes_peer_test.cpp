// The peers, holdings and lists panes' calls and the two dialogs' updates
// against the stand-in: the peers of a stock share its industry and name
// their tickers, "Manager Holdings" asks for the institution of a holdings
// row, a stock's lists and the periods of one of them, the lookups of the
// industry dialog, a changed code stored and read back, a SIC's default
// industry, and the set-up call.
#include "profile/IndustryConfig.h"
#include "profile/InstHoldings.h"
#include "profile/ListMembership.h"
#include "profile/Peers.h"
#include "profile/ProfileCalls.h"
#include "profile/SecuritySetup.h"

#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "tests/support/LoggedOnPeer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace profile;

namespace {

class PeerPanesPeer : public LoggedOnPeer {
protected:
    void TearDown() override { server.Logoff(); }
    std::unique_ptr<CResultSet> Ask(const std::string& call, int kind = 0) {
        std::string text = call;
        return std::unique_ptr<CResultSet>(server.Query(text, kind));
    }
    // An update's answer: a refusal's error text comes back in the call.
    int Write(const std::string& call, int kind) {
        std::string text = call;
        const int result = server.Update(text, kind);
        return text.empty() ? result : -1;
    }
    // A security's (SIC, industry code) as the peers call by symbol answers it.
    std::pair<std::string, std::string> ClassOf(const std::string& symbol) {
        auto reply = Ask(*IndustryPeersCall("", "", symbol, false));
        for (const INDUSTRY_PEER& p : IndustryPeers(reply.get()))
            if (p.symbol == symbol) return {p.sic, p.industryCode};
        return {};
    }
    bool Sent(const std::string& call) const {
        for (const auto& r : standin_->Calls())
            if (r.call == "wp_" + call) return true;
        return false;
    }
};

} // namespace

TEST_F(PeerPanesPeer, PeersShareTheIndustryAndNameTheirTickers) {
    const auto [sic, industry] = ClassOf("ZEL");
    ASSERT_FALSE(industry.empty());
    auto reply = Ask(*PeersCall("ZEL", sic, industry, 1));
    ASSERT_TRUE(reply);
    const std::vector<std::string> names = PeerColumnNames(*reply);
    EXPECT_EQ(names[0], "security_id");
    const int ticker = FindTickerColumn(names);
    ASSERT_EQ(ticker, 1);
    std::vector<std::string> tickers;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        tickers.push_back(reply->GetCell(r, ticker));
        EXPECT_EQ(reply->GetField(r, "industry_code"), industry);
    }
    EXPECT_GE(tickers.size(), 2u);
    EXPECT_NE(std::find(tickers.begin(), tickers.end(), "ZEL"), tickers.end());
    EXPECT_EQ(PeerSymbolsToCopy(tickers, {}).size(), tickers.size());
}

TEST_F(PeerPanesPeer, ManagerHoldingsAsksForTheRowsInstitution) {
    auto holders = Ask(HoldingsCall("0000001001", "ZEL"), kFilingsServer);
    ASSERT_TRUE(holders);
    ASSERT_GT(holders->GetStoredRowCount(), 0);
    auto m = ManagerHoldings({0}, [&](int r, int c) { return holders->GetCell(r, c); });
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, holders->GetCell(0, 0) + " Holdings");
    auto held = Ask(m->call, kFilingsServer);
    ASSERT_TRUE(held);
    EXPECT_GT(held->GetStoredRowCount(), 0);
    EXPECT_GE(held->FindColumn("ticker"), 0);
}

TEST_F(PeerPanesPeer, ListsOfAStockAndThePeriodsOfOne) {
    auto lists = Ask(ListsBySecurityCall(1, "ZEL"));
    const std::vector<MEMBER_LIST> rows = MemberLists(lists.get());
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back().title, "All Stocks");
    EXPECT_FALSE(rows.back().history);
    ASSERT_TRUE(rows.front().history);
    auto history = Ask(ListHistoryCall(1, "ZEL"));
    const std::vector<MEMBER_PERIOD> periods = MemberPeriods(history.get(), rows.front().id, nullptr);
    ASSERT_FALSE(periods.empty());
    for (const MEMBER_PERIOD& p : periods) {
        EXPECT_NE(MemberDateNumber(p.dateOn), 0) << p.dateOn;
        EXPECT_FALSE(p.days.empty());
    }
    EXPECT_TRUE(MemberPeriods(history.get(), rows.back().id, nullptr).empty());
    // By symbol the same lists.
    EXPECT_EQ(MemberLists(Ask(ListsBySecurityCall(0, "ZEL")).get()).size(), rows.size());
}

TEST_F(PeerPanesPeer, IndustryLookupsFillTheCombos) {
    const std::vector<std::string> sic = SicItems(Ask(SicLookupCall()).get());
    ASSERT_FALSE(sic.empty());
    EXPECT_EQ(IndustryCodeOf(sic[0]), "3571");
    const std::vector<std::string> industries = IndustryItems(Ask(IndustryLookupCall()).get());
    ASSERT_GT(industries.size(), 1u);
    EXPECT_EQ(industries[0], "0 - Unassigned");
    EXPECT_NE(industries[1].find(" / "), std::string::npos);
}

TEST_F(PeerPanesPeer, AChangedCodeIsStoredAndCleared) {
    const auto [sic, industry] = ClassOf("KALF");
    ASSERT_FALSE(sic.empty());
    const std::string newSic = sic == "7372" ? "2834" : "7372";
    INDUSTRY_CONFIG_INPUT in{"KALF", 5003, sic, industry, newSic + " - X", industry};
    const INDUSTRY_CHANGES changes = IndustryChanges(in);
    ASSERT_EQ(changes.updates.size(), 1u);
    EXPECT_GE(Write(changes.updates[0].call, kFilingsServer), 0);
    EXPECT_EQ(ClassOf("KALF").first, newSic);
    // Cleared: the company has no SIC.
    INDUSTRY_CONFIG_INPUT clear{"KALF", 5003, newSic, industry, "Unassigned", industry};
    EXPECT_GE(Write(IndustryChanges(clear).updates.at(0).call, kFilingsServer), 0);
    EXPECT_EQ(ClassOf("KALF").first, "");
    // Put back.
    INDUSTRY_CONFIG_INPUT back{"KALF", 5003, "", industry, sic, industry};
    EXPECT_GE(Write(IndustryChanges(back).updates.at(0).call, kFilingsServer), 0);
    EXPECT_EQ(ClassOf("KALF").first, sic);
    // A company the server does not know: refused.
    EXPECT_LT(Write("set_properties(fn_get_company_id('NOSUCH'), 'SIC', 3571, NULL, NULL)", kFilingsServer), 0);
}

TEST_F(PeerPanesPeer, DefaultIndustryAndSetupSecurity) {
    EXPECT_GE(Write(*DefaultIndustryCall("3571", "112"), kFilingsServer), 0);
    EXPECT_TRUE(Sent("set_properties(3571, 'SIC_TO_INDUSTRY_CODE', 112, NULL, NULL)"));
    EXPECT_GE(Write(*SetupSecurityCall("zel", "Zel Corp", "0000001001"), kServerData), 0);
    EXPECT_TRUE(Sent("setup_security('ZEL','Zel Corp','0000001001')"));
}
