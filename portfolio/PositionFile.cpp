// The position file (.pmn), the fill from a stock list and the .TXT import.
#include "shell/KestroConfig.h"
#include "platform/base/Symbols.h"
#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "platform/base/FileNames.h"
#include "portfolio/PMonitorCore.h"

#include <algorithm>
#include <cctype>

namespace pv::portfolio {

namespace {

// Written at the head of each saved file. A change to the layout needs a new number here and a
// matching step in ReadPositionBytes.
constexpr std::uint16_t kPositionFileVersion = 1003;
// 64 * 1048576 = 67108864 bytes, the most that is read from either a position file or an imported
// text file.
constexpr std::size_t kPositionFileMax = 64u << 20;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::string FileLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Also removes the carriage return that stays at the end of a line when CRLF text is split at the
// line feed. Text of blanks only becomes empty.
std::string FileTrim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

} // namespace

// The order is the file format: version, cost mode, title, four back and text colour pairs, colour
// basis, then the grid. ReadPositionBytes reads the same order, so both must change together.
std::string CPMonitorCore::PositionFileBytes() const {
    std::string out;
    ArchiveWriter w(out);
    w.WriteU16(kPositionFileVersion);
    w.WriteU16(m_wCostMode);
    w.WriteString(m_strTitle);
    for (Colour c : {m_clrPositiveBack, m_clrPositiveText, m_clrNegativeBack, m_clrNegativeText, m_clrUnchangedBack,
                     m_clrUnchangedText, m_clrTotalsBack, m_clrTotalsText})
        w.WriteI32(static_cast<std::int32_t>(c));
    w.WriteU16(m_wColorBasis);
    m_grid.Write(out);
    return out;
}

// Returns false with the sheet unchanged when the bytes don't hold up. On success it replaces
// grid, modes and colours, but only parks the title in m_loadedTitle; redrawing, totals,
// subscriptions and the title itself are left to LoadPositions.
bool CPMonitorCore::ReadPositionBytes(std::string_view bytes) {
    // Everything is read into copies first: a damaged file changes nothing.
    ArchiveReader r(bytes);
    std::uint16_t first = 0;
    r.ReadU16(first);
    unsigned short costMode = m_wCostMode, basis = m_wColorBasis;
    std::string title;
    Colour colours[8] = {m_clrPositiveBack, m_clrPositiveText, m_clrNegativeBack, m_clrNegativeText,
                         m_clrUnchangedBack, m_clrUnchangedText, m_clrTotalsBack, m_clrTotalsText};
    std::size_t pos = 0;
    // A first word outside this range means the bytes have no header: pos stays 0 and the grid is
    // read from the very start, while modes and colours keep their present values.
    const bool header = r.Ok() && first >= 1001 && first <= 1103;
    if (header) {
        costMode = r.U16();
        // Fields were added by version: 1001 has only the cost mode, 1002 adds title and colours,
        // 1003 adds the basis. What an older file lacks keeps the sheet's current setting, and the
        // title stays empty.
        if (first >= 1002) {
            title = r.String();
            for (Colour& c : colours) c = static_cast<Colour>(r.I32());
        }
        if (first >= 1003) basis = r.U16();
        // Checked before anything is stored, as these two values choose columns and formulas
        // later.
        if (!r.Ok() || costMode > 2 || basis > 1) return false;
        pos = r.Position();
    }
    SheetGrid grid;
    // A grid with more columns than the sheet uses is accepted; one with fewer is refused, because
    // the column constants would point past its end.
    if (!grid.Read(bytes, pos) || grid.ColCount() < kPositionCols) return false;
    m_grid = std::move(grid);
    m_wCostMode = costMode;
    m_wColorBasis = basis;
    m_clrPositiveBack = colours[0];
    m_clrPositiveText = colours[1];
    m_clrNegativeBack = colours[2];
    m_clrNegativeText = colours[3];
    m_clrUnchangedBack = colours[4];
    m_clrUnchangedText = colours[5];
    m_clrTotalsBack = colours[6];
    m_clrTotalsText = colours[7];
    m_loadedTitle = title;
    return true;
}

// A sheet tied to a server list goes there and never to a file. Otherwise the path is asked for
// only while none is known, and a cancelled question returns false without a message.
bool CPMonitorCore::SavePositions(const std::function<bool(std::string& path)>& askPath,
                                  std::string* problem) {
    if (m_bServerList) return SaveToServerList(problem);
    if (m_strFilePath.empty()) {
        std::string path;
        if (!askPath || !askPath(path) || path.empty()) return false;
        if (pv::HasExtension(path, "")) path += ".PMN";
        m_strFilePath = path;
    }
    std::string error;
    if (!SaveFileAtomic(m_strFilePath, PositionFileBytes(), &error)) {
        TellSaveProblem("Unable to save the position monitor \"" +
                            (m_strTitle.empty() ? m_strFilePath : m_strTitle) + "\" to " + m_strFilePath +
                            ": " + error,
                        2, problem);
        return false;
    }
    return true;
}

// A file that can't be read returns false silently; one that is read but doesn't parse is reported
// as damaged. In both cases the sheet keeps its contents.
bool CPMonitorCore::LoadPositions(const std::string& asked, bool installLayout) {
    const std::string path = pv::FindFileAnyCase(asked);
    std::string bytes;
    if (!ReadFileBounded(path, bytes, kPositionFileMax)) return false;
    const std::string keptTitle = m_strTitle;
    if (!ReadPositionBytes(bytes)) {
        Message("The position file " + path + " is damaged and was not loaded.", 2);
        return false;
    }
    RedrawAll();
    WriteTotals();
    ResubscribeAll();
    m_bModified = false;
    // Remembers the path that was actually found, which may differ in case from the one asked for,
    // so that a later save goes to the same file.
    m_strFilePath = path;
    m_bServerList = 0;
    m_ServerList.Reset();
    // A title stored in the file wins and is announced; without one the monitor keeps the title it
    // had.
    if (!m_loadedTitle.empty()) {
        m_strTitle = m_loadedTitle;
        Notify(PMN_TITLECHANGED);
    } else {
        m_strTitle = keptTitle;
    }
    if (installLayout) InstallPrintLayout();
    RedrawAll();
    return true;
}

bool CPMonitorCore::SaveFileAs(std::string path, int filterIndex) {
    const bool noExtension = pv::HasExtension(path, "");
    if (!noExtension && !pv::HasExtension(path, "pmn")) {
        Message("Position monitors are saved only as .PMN files: nothing was saved to " + path + ".", 1);
        return false;
    }
    // A name without an extension is accepted only with a file type chosen, a filter index above
    // 0; then .PMN is appended.
    if (noExtension && filterIndex <= 0) {
        Message("Choose the .PMN file type to save the position monitor: nothing was saved.", 1);
        return false;
    }
    if (noExtension) path += ".PMN";
    std::string error;
    if (!SaveFileAtomic(path, PositionFileBytes(), &error)) {
        Message("Unable to save the position monitor to " + path + ": " + error, 2);
        return false;
    }
    // Must run before the next lines: it compares with the old path and the old server list flag,
    // both of which are overwritten there.
    m_bModified = m_bServerList || FileLower(path) != FileLower(m_strFilePath);
    m_strFilePath = path;
    m_bServerList = 0;
    m_ServerList.Reset();
    Notify(PMN_FILECHANGED);
    return true;
}

// Puts the symbols in consecutive rows and leaves the rest of each row to FillRowsFromSymbols. The
// sheet grows when needed but doesn't shrink: 60 symbols need 62 rows, as two rows are not
// available for positions.
void CPMonitorCore::LoadSymbols(const std::vector<std::string>& symbols) {
    ClearPositions();
    if (m_grid.RowCount() - 2 < static_cast<int>(symbols.size()))
        m_grid.SetRowCount(static_cast<int>(symbols.size()) + 2);
    for (std::size_t k = 0; k < symbols.size(); ++k)
        m_grid.SetText(kFirstPositionRow + static_cast<int>(k), kColSymbol, symbols[k]);
    FillRowsFromSymbols();
    m_bServerList = 0;
    m_ServerList.Reset();
    m_bModified = true;
    RedrawAll();
}

// Completes each row that has a symbol, using the hub's quote if JoinSymbol returns one and the
// daily prices otherwise. A row with neither keeps just its symbol.
void CPMonitorCore::FillRowsFromSymbols() {
    PassGuard guard(*this);
    const int n = m_grid.RowCount();
    FormatRows(1, n, true);
    if (m_services.beginBatch) m_services.beginBatch();
    ProgressBegin(n - 2);
    for (int i = kFirstPositionRow; i <= n; ++i) {
        // Leaves the loop, not the function: the batch still has to be closed, the totals written
        // and the progress box ended for the rows already done.
        if (ProgressCancelled()) break;
        std::string s = Symbol(i);
        if (s.empty()) continue;
        if (CKestroConfig::MakeSymbolUpper(s)) m_grid.SetText(i, kColSymbol, s);
        const RTQUOTE* q = JoinSymbol(s, i);
        double last = 0, previous = 0;
        bool filled = false;
        if (q) {
            last = q->last;
            previous = q->previousClose;
            filled = true;
        } else if (DailyPrices daily; m_services.loadDaily && m_services.loadDaily(s, daily)) {
            m_grid.SetText(i, kColName, daily.name);
            last = daily.last;
            previous = daily.previous;
            filled = true;
        }
        if (filled) {
            // Each position starts as one share bought at the previous close, with no additional
            // cost. With last 52 and previous 50, the cost is 50 and the change 2. In cost mode 0
            // the price goes in the share cost column, in the other modes in the total cost
            // column.
            m_grid.SetNumberText(i, kColShares, "1");
            SetNumber(i, kColLast, last, 7);
            SetNumber(i, m_wCostMode != 0 ? kColTotalCost : kColShrCost, previous, 7);
            SetNumber(i, kColAddtlCost, 0, 13);
            // Without a previous close the change is 0, rather than the whole price.
            SetNumber(i, kColChange, previous > 0 ? last - previous : 0, 7);
            WriteRowFormulas(i, false, false);
            m_grid.SetText(i, kColType, "Long");
            // Needs a live quote, so rows filled from daily prices leave this column alone.
            if (q) SetNumber(i, kColPctSP, PercentOfSP(*q), 7);
            ColorRow(i);
        }
        ProgressPos(i - 2);
    }
    if (m_services.endBatch) m_services.endBatch(0);
    WriteTotals();
    ProgressEnd();
    UpdateQuotes(true);
}

bool CPMonitorCore::ImportTextFile(const std::string& path) {
    std::string text;
    if (!ReadFileBounded(path, text, kPositionFileMax)) return false;
    pv::SymbolFileCheck check;
    check.binary = pv::LooksBinary(text);
    // Binary content stops before ImportText, which would clear the positions first. The message
    // below can appear after a successful import too, when some symbols were left out.
    const bool read = !check.binary && ImportText(text, &check.leftOut);
    const std::string told = pv::SymbolFileMessage(path, check);
    if (!told.empty()) Message(told, 1);
    return read;
}

// Reads lines of comma-separated key=value pieces, one position per line, such as "sym=abc,
// shr=100, pps=20". The old positions are cleared first. leftOut may be null and is added to, not
// reset, so the caller starts it at 0.
bool CPMonitorCore::ImportText(std::string_view text, int* leftOut) {
    ClearPositions();
    int i = kFirstPositionRow;
    if (m_grid.RowCount() < 10) {
        const int old = m_grid.RowCount();
        m_grid.SetRowCount(10);
        FormatRows(old + 1, 10, true);
    }
    std::string title, cash;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Grows in blocks rather than per line: when row 11 is needed and there are 10, the sheet
        // goes to 21 rows and only 11 to 21 are formatted.
        if (i > m_grid.RowCount()) {
            const int old = m_grid.RowCount();
            m_grid.SetRowCount(i + 10);
            FormatRows(old + 1, m_grid.RowCount(), true);
        }
        // The pieces of the line; the nine position keys start empty.
        std::string sym, shr, pps, add, typ, cst, last, chg, name;
        std::size_t p = 0;
        // Each step moves p past the comma, so after the last piece p is size + 1 and the loop
        // ends. A value can't contain a comma: "shr=1,000" gives 1, and the piece "000" is skipped
        // for having no equals sign.
        while (p <= line.size()) {
            std::size_t comma = line.find(',', p);
            if (comma == std::string_view::npos) comma = line.size();
            const std::string_view piece = line.substr(p, comma - p);
            p = comma + 1;
            const std::size_t eq = piece.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string key = FileLower(FileTrim(piece.substr(0, eq)));
            const std::string value = FileTrim(piece.substr(eq + 1));
            if (key.empty() || value.empty()) continue;
            // Title and cash live outside the line loop, so they may stand on lines without a
            // symbol, and the last one in the file counts.
            if (key == "title") title = value;
            else if (key == "sym") sym = value;
            else if (key == "shr") shr = value;
            else if (key == "pps") pps = value;
            else if (key == "add") add = value;
            else if (key == "typ") typ = value;
            else if (key == "tdc" || key == "cash") cash = value;
            else if (key == "cst") cst = value;
            else if (key == "last") last = value;
            else if (key == "chg") chg = value;
            else if (key == "name") name = value;
        }
        if (sym.empty()) continue;
        // The cash row is written as a pseudo symbol whose shares are the amount; it takes no
        // position row.
        if (FileLower(sym) == "-cash-") {
            if (!shr.empty()) cash = shr;
            continue;
        }
        // A refused symbol is only counted. The row number moves on for accepted lines alone, so
        // no gaps appear in the sheet.
        if (!pv::IsValidSymbol(sym)) {
            if (leftOut) ++*leftOut;
            continue;
        }
        CKestroConfig::MakeSymbolUpper(sym);
        m_grid.SetText(i, kColSymbol, sym);
        SetNumber(i, kColShares, shr.empty() ? 0 : Atof(shr), 13);
        SetNumber(i, kColAddtlCost, add.empty() ? 0 : Atof(add), 13);
        // Whichever cost is given is stored as a number and the other becomes a formula. Price 20,
        // 100 shares and 5 additional give a total of 20 * 100 + 5 = 2005; a given total of 2005
        // leads back to (2005 - 5) / 100 = 20, or 0 when there are no shares. With both given,
        // both stay numbers. The mode belongs to the whole sheet, so the last line with a cost
        // sets it.
        if (!pps.empty() && cst.empty()) {
            SetNumber(i, kColShrCost, Atof(pps), 13);
            SetFormula(i, kColTotalCost, "=(K%d*C%d)+L%d");
            m_wCostMode = 0;
        } else if (pps.empty() && !cst.empty()) {
            SetNumber(i, kColTotalCost, Atof(cst), 13);
            SetFormula(i, kColShrCost, "=IF(ABS(C%d)<=0,0,(M%d-L%d)/C%d)");
            m_wCostMode = 1;
        } else if (!pps.empty() && !cst.empty()) {
            SetNumber(i, kColShrCost, Atof(pps), 13);
            SetNumber(i, kColTotalCost, Atof(cst), 13);
            m_wCostMode = 2;
        }
        // Any other type text, or none, writes nothing to the Type cell here.
        const std::string type = FileLower(typ);
        if (type == "s" || type == "short") m_grid.SetText(i, kColType, "Short");
        if (type == "l" || type == "long") m_grid.SetText(i, kColType, "Long");
        SetNumber(i, kColLast, last.empty() ? 0 : Atof(last), 13);
        SetNumber(i, kColChange, chg.empty() ? 0 : Atof(chg), 13);
        if (!name.empty()) m_grid.SetText(i, kColName, name);
        SetupPositionRow(i);
        ++i;
    }
    // Written once, after all lines, because the amount can come from any of them; the cash row
    // holds it in the shares column.
    if (!cash.empty()) SetNumber(kCashRow, kColShares, Atof(cash), 13);
    if (!title.empty()) {
        m_strTitle = title;
        Notify(PMN_TITLECHANGED);
    }
    // Formulas are calculated before the rows are coloured, so the colours rest on current
    // results.
    m_grid.Recalc();
    ColorRows();
    // The imported positions no longer stand for the server list, so the tie is dropped and the
    // sheet counts as modified.
    m_bServerList = 0;
    m_ServerList.Reset();
    m_bModified = true;
    RedrawAll();
    return true;
}

} // namespace pv::portfolio
