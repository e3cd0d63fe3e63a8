// Replies given to the financial statements pane: the XBRL statements, one
// item's values after a merge, and the dividend history, each query taking
// the next of the input's replies (cut at NUL bytes). Byte 0 picks the time
// frame (bits 0-1), the company's CIK (bit 2) and whether the server takes
// the updates (bit 3). The grid never holds more cells than the replies
// account for, and every command runs on what came.
#include "fundamentals/FundSplit.h"
#include "fuzz/support/FuzzSupport.h"
#include "server/ResultSet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

void CheckGrid(const CFundViewCore& v, std::size_t inputSize) {
    const std::uint64_t cells =
        static_cast<std::uint64_t>(v.Rows() + 1) * static_cast<std::uint64_t>(v.Cols() + 1);
    // A reply accounts for at most its bytes three times over (cells, rows,
    // names), and never for fewer than kReplyGridCells; the dividend editor
    // adds rows one at a time.
    if (v.Rows() < 0 || v.Cols() < 0 || cells > 4 * (kReplyGridCells + 3 * inputSize) + 64) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int flags = data[0];
    pv::fuzz::ReplyParts replies(pv::fuzz::Bytes(data + 1, size - 1));
    FUND_SERVICES services;
    services.queryFilings = [&](const std::string&) { return replies.NextOwned(); };
    services.queryData = services.queryFilings;
    services.updateFilings = [&](const std::string&) { return (flags & 8) ? -1 : 1; };
    services.updateData = services.updateFilings;
    services.message = [](const std::string&) {};
    services.writeTimeFrame = [](int) {};
    CFundSplitCore pane(services);
    pane.OnCreate(flags & 3);
    pane.m_cik = (flags & 4) ? "0000001001" : "";
    CFundViewCore& v = pane.View();

    // The statements, a row of each charted, merged, hidden and shown.
    pane.LoadXbrl("ZEL", 7);
    CheckGrid(v, size);
    for (const char* code : fund::kStatementCodes) {
        pane.ShowXbrlStatement(code);
        CheckGrid(v, size);
        for (int r = 0; r <= v.Rows() && r < 4; ++r)
            pane.ChartRow(r);
        pane.OnCurrentCellMoved(v.Rows(), v.Cols());
    }
    pane.OnTimeFrame(1, "ZEL", 7);
    pane.OnTimeFrame(2, "ZEL", 7);
    CheckGrid(v, size);
    v.m_selectedRows = {1, 2};
    (void)pane.MenuState();
    pane.MergeFields();
    pane.HideRows(true);
    pane.HideRows(false);
    pane.ShowAllFields();
    pane.Rebuild();
    CheckGrid(v, size);

    // The dividend history: every column charted, an edit, a new row, a
    // delete and a reset.
    pane.LoadDividends("ZEL", 7);
    CheckGrid(v, size);
    for (int c = 0; c <= v.Cols() + 1 && c < 40; ++c)
        pane.ChartDividendColumn(c);
    const int amount = pane.FindColumn("Amount");
    if (v.Rows() >= 1 && amount > 0) {
        v.SetCell(1, amount, "0.5");
        pane.OnCellChanged(1, amount);
    }
    pane.AddRow();
    v.SetCell(v.Rows(), 1, "2024-03-14");
    pane.OnCellChanged(v.Rows(), 1);
    pane.OnEditEnded();
    pane.CommitDividendEdits(false);
    pane.OnRefreshKey();
    CheckGrid(v, size);
    v.m_selectedRows = {1};
    (void)pane.MenuState();
    pane.DeleteRows();
    pane.DividendReset();
    CheckGrid(v, size);
    pane.OnCurrentCellMoved(1, 1);
    pane.Clear();
    pane.OnDestroy();
    return 0;
}
