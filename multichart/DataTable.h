#pragma once
// The chart data table: the numbers behind a chart window, one sheet per time
// frame (0 Daily, 1 Weekly, 2 Monthly, 3 the one-minute bars) with a date (or
// time) column and a column per price series and study of the chart. The
// document reads the chart only while its sheets are filled, right after it
// opens; each sheet keeps its own text afterwards. Nothing is stored in a
// ".cdt" file: opening one gives empty sheets.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChartData;
class CKestroDay;

inline constexpr int kDataTableSheets = 4;
// The sheet-tab window's id; a sheet's view has this id plus its index.
inline constexpr int kDataTableFirstSheetId = 0xE900;
// "No Active Chart Window Found" (string 3053).
inline constexpr const char* kNoActiveChartWindow = "No Active Chart Window Found";

// "Daily", "Weekly", "Monthly", "Minute"; empty outside 0-3.
const char* DataTableSheetName(int t);
// The progress box's caption of sheet t (strings 3001-3004).
const char* DataTableSheetCaption(int t);

class CDataTableDoc {
public:
    // The chart the table is made of (not owned) and its symbol; the title
    // becomes "Chart Data For " and the symbol. Null: the sheets stay empty.
    void Attach(const CChartData* chart, const std::string& symbol);

    int GetRowCount(int t) const;
    int GetColumnCount(int t) const;
    // "Date" for slot 0, else the name of the slot's series (empty: a blank column).
    std::string GetColumnTitle(int t, int slot) const;
    // The values of a slot; null for slot 0, without a chart or a buffer.
    const float* GetColumnValues(int t, int slot) const;
    CKestroDay GetBarDate(int t, int bar) const;
    int GetBarTime(int t, int bar) const;

    const CChartData* m_chart = nullptr;
    // Set when the user cancels the filling of a sheet; later sheets stay empty.
    int m_cancelled = 0;
    std::string m_title;
};

// One sheet's text: its headers and cells, row 0 the newest bar.
struct DATA_SHEET {
    int rows = 0;
    int cols = 0;
    std::vector<std::string> headers;            // cols entries
    std::vector<std::vector<std::string>> cells; // per column, rows entries (empty: an empty column)
    const std::string& Cell(int row, int col) const;
};

// What the filling of a sheet tells and asks: a progress box over 0..range
// that steps once a column and may be cancelled.
class IDataTableProgress {
public:
    virtual ~IDataTableProgress() = default;
    virtual bool Cancelled() = 0;
    virtual void Step() = 0;
};
using DataTableProgressFactory = std::function<std::unique_ptr<IDataTableProgress>(int t, int range)>;

// Fills sheet t from the document: the counts always; the cells unless the
// document was cancelled before; a cancel (asked before each value column)
// marks the document and leaves the remaining columns empty.
void FillDataSheet(CDataTableDoc& doc, int t, DATA_SHEET* sheet, const DataTableProgressFactory& progress);
