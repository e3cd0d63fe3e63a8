// The company search against the stand-in: each "Look In" sends its field
// and gets the rows the dialog lists.
#include "controls/CompanySearch.h"

#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "tests/support/LoggedOnPeer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CompanySearchPeer : public LoggedOnPeer {
protected:
    void TearDown() override { server.Logoff(); }

    std::vector<controls::SEARCH_ROW> Search(int lookIn, const std::string& text, bool sorted) {
        std::vector<controls::SEARCH_ROW> rows;
        std::unique_ptr<CResultSet> last;
        auto query = [this](std::string& call) { return std::unique_ptr<CResultSet>(server.Query(call, 0)); };
        EXPECT_TRUE(controls::RunCompanySearch(query, lookIn, text, sorted, rows, last));
        return rows;
    }
    std::string LastCall() const {
        const auto calls = standin_->Calls();
        // the stored procedures are called with their "wp_" prefix
        const std::string call = calls.empty() ? std::string() : calls.back().call;
        return call.rfind("wp_", 0) == 0 ? call.substr(3) : call;
    }
};

TEST_F(CompanySearchPeer, EachLookInSendsItsFieldAndListsTickerAndDescription) {
    // a ticker's first letters find it
    const auto byTicker = Search(1, "A", true);
    EXPECT_EQ(LastCall(), "security_directory_find('TICKER','A')");
    ASSERT_FALSE(byTicker.empty());
    for (const auto& r : byTicker) EXPECT_EQ(r.ticker.substr(0, 1), "A") << r.ticker;
    EXPECT_TRUE(std::is_sorted(byTicker.begin(), byTicker.end(),
                               [](const auto& a, const auto& b) { return a.ticker < b.ticker; }));
    EXPECT_FALSE(byTicker.front().description.empty());

    // the company name of the first row finds that row by name
    const std::string name = byTicker.front().description;
    const auto byName = Search(0, name, false);
    EXPECT_EQ(LastCall(), "security_directory_find('COMPANY_NAME','" + name + "')");
    ASSERT_FALSE(byName.empty());
    EXPECT_TRUE(std::any_of(byName.begin(), byName.end(), [&](const auto& r) { return r.ticker == byTicker.front().ticker; }));

    // business descriptions name the industry and sector
    const auto byBusiness = Search(2, "sector", false);
    EXPECT_EQ(LastCall(), "security_directory_find('BUSINESS_DESC','sector')");
    EXPECT_GT(byBusiness.size(), byTicker.size());

    // a quote in the text stays text
    EXPECT_TRUE(Search(0, "x' OR '1'='1", false).empty());
    EXPECT_EQ(LastCall(), controls::SearchCall(0, "x' OR '1'='1"));
}

} // namespace
