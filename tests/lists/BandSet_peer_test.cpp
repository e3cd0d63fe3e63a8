// The bands of a stand-in stock: its list history and one filter's history,
// through the session, by security id and by symbol.
#include <gtest/gtest.h>

#include "lists/BandSet.h"
#include "lists/ISList.h"
#include "server/KestroServer.h"
#include "tests/lists/support/ListSets.h"

namespace {

using BandSetPeer = pv::test::ListStandinSuite;

TEST_F(BandSetPeer, AStocksListAndFilterBands) {
    CBandSet bands;
    BAND_SECURITY stock;
    stock.securityId = 1;
    ASSERT_TRUE(bands.LoadListBands(stock));
    ASSERT_GT(bands.GetBandCount(), 0);
    for (int i = 0; i < bands.GetBandCount(); ++i) {
        const BAND_INFO* b = bands.GetBand(i);
        ASSERT_GT(b->GetItemCount(), 0);
        EXPECT_GT(b->m_key, 100);
        for (const BAND_ITEM& it : b->m_items) {
            // rfind with a start of 0 can match only at the front, so a result of 0 means the text
            // begins with the band's own name.
            EXPECT_EQ(it.m_text.rfind(b->m_name, 0), 0u) << it.m_text;
            // A date cell that cannot be read gives 0, which would fail here.
            EXPECT_GT(it.m_dateOn, 19000101);
        }
    }
    // Counted before the filter band is added. New bands go to the end, so this count is also the
    // index of the filter's band below.
    const int lists = bands.GetBandCount();
    ASSERT_TRUE(bands.ShowFilterBand(stock, 1, 0x00FF00));
    ASSERT_EQ(bands.GetBandCount(), lists + 1);
    EXPECT_EQ(bands.GetBand(lists)->m_name, "New 52-Week High");
    const auto calls = standin_->Calls();
    // One call for each of the two loads, both with the id written straight in, since the security
    // has one.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, "wp_view_list_history_by_security(1)");
    EXPECT_EQ(calls[1].call, "wp_view_filter_history_by_security(1,1)");
}

}  // namespace
