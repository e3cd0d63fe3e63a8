// Replies given to the stock profile's panes: the peers list (its columns,
// ticker column and the symbols copied to the browse list, over the grid the
// pane fills), a stock's lists and one list's periods, the industry
// dialog's lists, the company summary and the snap quote's boxes, each
// reader taking the next of the input's replies (cut at NUL bytes). The
// peers' columns are those the reply holds.
#include "data/KestroBlock.h"
#include "fuzz/support/FuzzSupport.h"
#include "profile/IndustryConfig.h"
#include "profile/ListMembership.h"
#include "profile/Peers.h"
#include "profile/ProfileCalls.h"
#include "profile/SnapQuote.h"
#include "server/ResultSet.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::ReplyParts replies(pv::fuzz::Bytes(data, size));

    // The peers, as the pane lists them: the names, then every row's cells.
    if (std::unique_ptr<CResultSet> reply = replies.NextOwned()) {
        const std::vector<std::string> names = profile::PeerColumnNames(*reply);
        if (names.size() != static_cast<std::size_t>(reply->GetStoredColCount())) __builtin_trap();
        const int ticker = profile::FindTickerColumn(names);
        const REPLY_GRID_SHAPE shape = ReplyGridShape(*reply);
        if (shape.rows > reply->GetStoredRowCount() || shape.cols != reply->GetStoredColCount() ||
            static_cast<std::uint64_t>(shape.rows) * static_cast<std::uint64_t>(shape.cols) >
                ReplyGridBudget(*reply))
            __builtin_trap();
        std::vector<std::string> tickers;
        std::size_t widest = 0;
        for (int r = 0; r < shape.rows; ++r) {
            for (int c = 0; c < shape.cols; ++c)
                widest = std::max(widest, reply->GetCellView(r, c).size());
            tickers.push_back(ticker >= 0 ? reply->GetCell(r, ticker) : std::string());
        }
        (void)widest;
        (void)profile::PeerSymbolsToCopy(tickers, {});
        (void)profile::PeerSymbolsToCopy(tickers, {0, shape.rows - 1, shape.rows});
    }
    // The stock's lists and one list's periods.
    {
        std::unique_ptr<CResultSet> lists = replies.NextOwned();
        const std::vector<profile::MEMBER_LIST> member = profile::MemberLists(lists.get());
        std::unique_ptr<CResultSet> periods = replies.NextOwned();
        CKestroBlock record;
        (void)profile::MemberPeriods(periods.get(), member.empty() ? 1 : member.front().id, &record);
    }
    // The industry dialog's lists.
    {
        std::unique_ptr<CResultSet> sic = replies.NextOwned();
        (void)profile::SicItems(sic.get());
        std::unique_ptr<CResultSet> industries = replies.NextOwned();
        (void)profile::IndustryItems(industries.get());
        std::unique_ptr<CResultSet> peers = replies.NextOwned();
        (void)profile::IndustryPeers(peers.get());
    }
    // The summary and the snap quote.
    {
        std::unique_ptr<CResultSet> fundamentals = replies.NextOwned();
        std::string website;
        (void)profile::SummaryText(fundamentals.get(), &website);
        std::unique_ptr<CResultSet> dividend = replies.NextOwned();
        profile::CSnapQuoteData snap;
        CKestroBlock record;
        snap.Fill("ZEL", record, fundamentals.get(), dividend.get());
    }
    return 0;
}
