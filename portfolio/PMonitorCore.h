#pragma once
// The position monitor without its window: a sheet of stock positions (one
// row per position under a TOTALS row and a CASH row) whose computed columns
// are formulas, with live prices from the quote hub, the symbol-to-rows map,
// row colours by gain, the editing commands, Add Trade, rebalancing, the
// position file (.pmn), the list and .TXT imports and the server portfolio
// lists. What it needs from the program (the hub, local prices, the server,
// messages, progress, the host) comes in through PositionServices, so it
// runs headless in tests; CPMonitor (PMonitorWnd.h) is its window.
//
// Layout: columns 1..16 = A..P, row 0 the headers, row 1 TOTALS, row 2 CASH,
// positions from row 3.
#include "portfolio/SheetGrid.h"
#include "quotes/QuoteRecords.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CResultSet;

namespace pv::portfolio {

// Columns.
enum PositionCol : int {
    kColSymbol = 1, kColName, kColShares, kColLast, kColChange, kColMktVal, kColNetChg, kColNetChgPct,
    kColNet1Dy, kColNet1DyPct, kColShrCost, kColAddtlCost, kColTotalCost, kColType, kColPctPort, kColPctSP
};
constexpr int kPositionCols = 16;
constexpr int kTotalsRow = 1;
constexpr int kCashRow = 2;
constexpr int kFirstPositionRow = 3;
constexpr int kNewSheetRows = 52;
// The map's placeholder key: a sheet whose map holds fewer than 2 keys has
// no symbol.
constexpr const char* kNoSymbolKey = "############";

// Host notifications (WM_NOTIFY codes).
constexpr unsigned PMN_TITLECHANGED = 1224;
constexpr unsigned PMN_FILECHANGED = 1225;

// Daily prices of a symbol from the local data.
struct DailyPrices {
    std::string name;
    double last = 0;
    double previous = 0;
};

// A colour class of a value.
enum class GainClass { Negative, Unchanged, Positive };
GainClass ClassOf(double value);

struct PositionServices {
    // The quote hub: a subscription gives the hub's record or null (no hub,
    // refused). Absent functions mean no hub.
    std::function<const RTQUOTE*(const std::string& symbol)> subscribe;
    std::function<void(const std::string& symbol)> unsubscribe;
    std::function<void()> unsubscribeAll;
    std::function<void()> beginBatch;
    std::function<void(int listId)> endBatch;
    // Local data.
    std::function<std::string(const std::string& symbol)> companyName;
    // The last two daily closes (false when the prices do not load).
    std::function<bool(const std::string& symbol, DailyPrices& out)> loadDaily;
    // The local database's last date as the sheet prints it ("MM/DD/YY").
    std::function<std::string()> lastDateText;
    // % of S&P: the reference total and whether a symbol is one of its keys.
    std::function<bool(double& value)> referenceValue;
    std::function<bool(const std::string& symbol)> isKnownKey;
    // Report print options 1 (date) and 3 (page number).
    std::function<bool(int option)> reportPrintOption;
    // Messages (icon: 0 information, 1 exclamation, 2 stop).
    std::function<void(const std::string& text, int icon)> message;
    // Progress box over a pass; cancelled() asks whether Cancel was pressed
    // (the box may let waiting messages through).
    std::function<void(const std::string& caption, int range)> progressBegin;
    std::function<void(int position)> progressPos;
    std::function<bool()> progressCancelled;
    std::function<void()> progressEnd;
    // Notifications to the host (PMN_*).
    std::function<void(unsigned code)> notify;
    // The server session: a query (null: none), an update (its result), and
    // whether the session is connected.
    std::function<std::unique_ptr<CResultSet>(const std::string& call)> query;
    std::function<int(const std::string& call)> update;
    std::function<bool()> connected;
    // The date suffix of a retried list name ("_%m%d%y").
    std::function<std::string()> dateSuffix;
};

// A node of the symbol map: a row holding the symbol and the hub's record.
struct SYMBOL_ROW {
    int row = 0;
    const RTQUOTE* quote = nullptr;
};

// The server portfolio list a monitor is bound to.
struct PositionServerList {
    int listId = 0;     // bound list id, 0 when none
    int instanceId = -1;
    std::string title, name;
    int access = 0, listType = 3, stopLoss = 0;
    bool history = false, sendTo = false;
    void Reset() { *this = PositionServerList(); }
};

// The values of the Add Position dialog.
struct TradeRequest {
    int transaction = 0;  // 0 Buy, 1 Sell, 2 Sell Short, 3 Buy to Cover
    std::string symbol;
    long shares = 0;
    std::string price, commission;
};

// The values of the Save List dialog for a new server list.
struct SaveListValues {
    int listId = 0;
    std::string title, name;
    int listType = 3, access = 0, stopLoss = 0;
    bool history = false, sendTo = false, shade = false, onlyWhenActive = false;
    int bandColour = 0;
};

class CPMonitorCore {
public:
    CPMonitorCore();
    virtual ~CPMonitorCore() = default;

    PositionServices m_services;

    // ---- members of the monitor
    SheetGrid m_grid;
    std::string m_strEditSymbol;
    int m_nEditRow = 0;
    std::string m_strTitle;
    std::string m_strFilePath;
    bool m_bModified = false;
    bool m_bDetached = false;
    int m_nMenuRow = -1;
    int m_nMenuCol = 0;
    unsigned short m_wCostMode = 1;
    unsigned short m_wColorBasis = 0;
    Colour m_clrPositiveBack = 0x008000, m_clrPositiveText = 0xFFFFFF;
    Colour m_clrNegativeBack = 0x000080, m_clrNegativeText = 0xFFFFFF;
    Colour m_clrUnchangedBack = 0xFFFFFF, m_clrUnchangedText = 0x000000;
    Colour m_clrTotalsBack = 0x800000, m_clrTotalsText = 0xFFFFFF;
    int m_bServerList = 0;
    PositionServerList m_ServerList;
    std::string m_strRoundShares = "100";

    // ---- the sheet
    // The set-up of a new sheet (creation).
    void CreateSheet();
    void SetupPositionRow(int row);
    void ClearPositions();
    void ResetSymbolMap();
    void RebuildSymbolMap();
    void RemoveRowFromSymbol(const std::string& symbol, int row);
    // The TOTALS formulas over the current row count.
    void WriteTotals();
    // The number formats of a position row range (C..M, O, P) and, with
    // `typeList`, the Type drop-down.
    void FormatRows(int first, int last, bool typeList);
    std::size_t SymbolKeyCount() const { return m_map.size(); }
    const std::vector<SYMBOL_ROW>* RowsOf(const std::string& symbol) const;
    bool IsEmptySheet() const { return m_map.size() < 2; }

    // ---- live prices
    // A quote arrived (a copy is taken). Returns whether a row changed.
    bool OnQuoteChange(const RTQUOTE* quote);
    void UpdateQuotes(bool resetBasis);
    void ColorRows();
    void ColorRow(int row);
    void ResubscribeAll();
    // The hub goes away: the sheet's subscriptions end and the rows let go
    // of its records.
    void ReleaseQuotes();
    // Whether `quote` is a record the sheet holds now (a change of any other
    // is dropped unread).
    bool HoldsQuote(const RTQUOTE* quote) const;
    double PercentOfSP(const RTQUOTE& q) const;

    // ---- editing (the grid's hooks and the menu commands)
    bool OnCellEditStart(int row, int col);
    bool OnCellValidate(int row, int col);
    void InsertRow();
    void RemoveRow();
    void SortPositions(bool ascending);
    void FixPastedRows();
    void ClearMonitor();
    // The cells top..bottom x left..right as the clipboard takes them: a
    // line per row (ended by CR LF), the cells parted by tabs, each its value
    // (a formula's computed value), never its shown form.
    std::string CopyText(int top, int left, int bottom, int right) const;
    // Writes such lines into the cells from (top, left) on (TOTALS is not
    // written), fills the rows in (FixPastedRows) and marks the sheet changed.
    void PasteText(int top, int left, std::string_view text);

    // ---- files and imports
    // Writes the position file bytes (header version 1003, then the grid).
    std::string PositionFileBytes() const;
    // Reads a position file into the sheet; false (the sheet unchanged)
    // when the bytes are damaged.
    bool ReadPositionBytes(std::string_view bytes);
    // Saves to m_strFilePath (or through the server list). False when it
    // could not: what went wrong goes to `problem` when one is given (the
    // close asks about it), else to a message; `askPath` chooses a path when
    // there is none (false: cancelled).
    bool SavePositions(const std::function<bool(std::string& path)>& askPath = nullptr,
                       std::string* problem = nullptr);
    // Loads a position file; a file that cannot be opened is ignored, a
    // damaged one is reported and leaves the sheet as it was. True when read.
    bool LoadPositions(const std::string& path, bool installLayout = true);
    // Save/File to `path`: false with a message when the extension is not
    // "pmn" or the file cannot be written.
    bool SaveFileAs(std::string path, int filterIndex);
    // The list branch (symbols of a .lst) and the .TXT import.
    void LoadSymbols(const std::vector<std::string>& symbols);
    void FillRowsFromSymbols();
    // A line whose symbol fails the symbol rule is left out and counted in
    // *leftOut; the file's import refuses bytes that are not text and tells
    // what it left out in one message naming the file.
    bool ImportText(std::string_view text, int* leftOut = nullptr);
    bool ImportTextFile(const std::string& path);
    void InstallPrintLayout();
    // "Last Update: " and the local data's last date; "" while no date is
    // known (the header prints no "Last Update:" without its date).
    std::string LastUpdateText() const;
    // Before a print: a header right that lacks its date takes the date
    // known now.
    void DateThePrintHeader();

    // ---- server portfolio lists
    void LoadFromServerList(const PositionServerList* source);
    // Writes the sheet into the bound list: every row is sent, a row the
    // server refuses is left out and the rest still go. False (the sheet
    // stays modified, the rows the list lacks named in `problem` or a
    // message) when the session is not connected, a row is not a number
    // (nothing sent then), the server refused a row or the connection failed
    // before every row was sent.
    bool SaveToServerList(std::string* problem = nullptr);
    // Save/To Server: `values` from the Save List dialog (null: cancelled)
    // when the monitor is not bound yet.
    bool SaveToServer(const std::function<bool(SaveListValues& values)>& askList);
    void ApplyCostMode();
    // The import call of one position row ("" when the row is refused).
    std::string ImportCall(int row, bool first) const;

    // ---- Add Trade, properties, rebalance
    void AddTrade(const TradeRequest& trade);
    void Rebalance(double cash, long roundShares);
    // Applies a changed row count (false when the grid refused it).
    bool ApplyRowCount(int rows);

    // A guard for passes whose progress box lets messages through: quotes
    // that arrive meanwhile wait until the pass ends.
    bool Busy() const { return m_busy > 0; }
    class PassGuard {
    public:
        explicit PassGuard(CPMonitorCore& m) : m_m(m) { ++m_m.m_busy; }
        ~PassGuard();
        PassGuard(const PassGuard&) = delete;
        PassGuard& operator=(const PassGuard&) = delete;

    private:
        CPMonitorCore& m_m;
    };

    // Redraw hooks for the window (rows changed, whole sheet).
    virtual void RedrawRow(int /*row*/) {}
    virtual void RedrawAll() {}
    // A pass with a progress box ended (the window may go now).
    virtual void PassEnded() {}

protected:
    std::string Symbol(int row) const { return m_grid.GetValue(row, kColSymbol); }
    bool IsShortRow(int row) const;
    void WriteRowFormulas(int row, bool isShort, bool textB, bool kShortTextAlways = false);
    void WriteCostFormula(int row, bool isShort, bool kShortText);
    void SetNumber(int row, int col, double v, int digits) { m_grid.SetNumberText(row, col, FormatG(v, digits)); }
    void SetFormula(int row, int col, const char* format);
    // Adds the row to the symbol's chain; subscribes a new symbol. The
    // chain's quote.
    const RTQUOTE* JoinSymbol(const std::string& symbol, int row);
    void ApplyColours(int row, GainClass basis, GainClass net1);
    void Message(const std::string& text, int icon) const;
    // A failed save's text into `problem`, or a message when there is none.
    void TellSaveProblem(const std::string& text, int icon, std::string* problem) const;
    void Notify(unsigned code) const;
    void ProgressBegin(int range) const;
    void ProgressPos(int pos) const;
    bool ProgressCancelled() const;
    void ProgressEnd() const;
    void UpdateRowFromQuote(int row, const RTQUOTE& q, bool resetBasis);

private:
    friend class PassGuard;
    void FlushWaitingQuotes();
    // A quote's values into the rows of its symbol; true when a row changed.
    bool ApplyQuote(const RTQUOTE& q);

    std::unordered_map<std::string, std::vector<SYMBOL_ROW>> m_map;
    // The quotes of the symbols at the last reset, for the next rebuild.
    std::unordered_map<std::string, const RTQUOTE*> m_kept;
    int m_busy = 0;
    std::vector<RTQUOTE> m_waiting;
    // The title a position file held (empty when none), for LoadPositions.
    std::string m_loadedTitle;
};

// "Loading Position Data" (string 122).
constexpr const char* kLoadingPositionData = "Loading Position Data";

// A strict number: the whole text (blanks around it) is one finite number.
bool ParseStrictNumber(std::string_view text, double& value);
// The fewest decimals (up to 6) that write `value` back exactly enough.
std::string PlainNumber(double value);
// "Last Update:" with no date after it (a layout written while no date was
// known), which is never printed.
bool IsUndatedLastUpdate(std::string_view text);

} // namespace pv::portfolio
