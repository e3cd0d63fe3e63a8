// Replies shown whole in a grid: the query table's reply (its columns found
// by name, its tickers copied to the browse list) and a server report tab's
// reply with its column definitions, filled, sorted, exported and copied as
// HTML. Each reader takes the next of the input's replies (cut at NUL
// bytes). The grids take the rows and columns the reply holds.
#include "fuzz/support/FuzzSupport.h"
#include "reports/QueryTable.h"
#include "reports/ReportGrid.h"
#include "server/ResultSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::ReplyParts replies(pv::fuzz::Bytes(data, size));

    // The query table: the grid's shape, its ticker, CIK and company columns.
    if (std::unique_ptr<CResultSet> reply = replies.NextOwned()) {
        const REPLY_GRID_SHAPE shape = ReplyGridShape(*reply);
        if (shape.rows > reply->GetStoredRowCount() || shape.cols != reply->GetStoredColCount() ||
            static_cast<std::uint64_t>(shape.rows) * static_cast<std::uint64_t>(shape.cols) >
                ReplyGridBudget(*reply))
            __builtin_trap();
        for (const char* name : {"ticker", "cik", "company_name"}) {
            const int col = querytable::FindColumn(*reply, name);
            if (col >= shape.cols) __builtin_trap();
        }
        (void)querytable::Tickers(*reply, {});
        (void)querytable::Tickers(*reply, {0, shape.rows - 1, shape.rows, -1});
    }
    // A report tab's grid.
    {
        std::unique_ptr<CResultSet> reply = replies.NextOwned();
        std::unique_ptr<CResultSet> defs = replies.NextOwned();
        CReportGrid grid;
        if (reply && grid.Fill(*reply, defs.get())) {
            if (static_cast<std::uint64_t>(grid.Rows()) * static_cast<std::uint64_t>(grid.Columns()) >
                ReplyGridBudget(*reply))
                __builtin_trap();
            for (int c = 0; c < grid.Columns() && c < 8; ++c) {
                (void)grid.LongestCell(c);
                (void)grid.DetectSortKind(c);
                grid.Sort(c, c % 2 == 0);
            }
            (void)grid.FindTickerColumn();
            (void)grid.ExportText();
            (void)grid.Html(0, 0, grid.Rows() - 1, grid.Columns() - 1);
            grid.DeleteRows({0, grid.Rows() - 1});
            if (grid.Columns() > 2) grid.MoveColumns(0, 0, grid.Columns() - 1);
            if (grid.Columns() > 1) grid.RemoveColumn(0);
            // A second fill over the first (a refresh).
            grid.Fill(*reply, nullptr);
        }
    }
    return 0;
}
