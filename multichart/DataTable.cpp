/*
 * Presents a chart's bars and studies as tables of text, one sheet per time frame. The document
 * maps a sheet column to a chart slot: column 0 is the date, then come the base slots, then the
 * studies. FillDataSheet asks it for counts, titles, dates and values and writes them newest bar
 * first. A cancel is remembered in the document, so it also stops sheets filled later.
 */
#include "multichart/DataTable.h"

#include "data/ChartData.h"
#include "server/KestroDay.h"

#include <cstdio>

namespace {

// Base slots shown per frame: seven for daily (the bands too), five otherwise.
int DataTableBaseSlots(int t) { return t == TF_DAILY ? 7 : 5; }

// Columns count from 1 here, since 0 is the date. Daily columns 1 to 7 are chart slots 0 to 6, and
// column 8 is study 0; in the other frames study 0 is column 6. Returns null for the date column
// and past the last study.
const PLOT_SLOT* DataTableSlotOf(const CChartData* chart, int t, int slot) {
    if (!chart || slot < 1 || t < 0 || t >= kDataTableSheets) return nullptr;
    const int base = DataTableBaseSlots(t);
    if (slot <= base) return chart->GetSlot(t, slot - 1);
    const int study = slot - base - 1;
    if (study >= chart->GetStudyCount(t)) return nullptr;
    return chart->GetSlot(t, kStudyKeyBase + study);
}

} // namespace

const char* DataTableSheetName(int t) {
    static const char* const names[kDataTableSheets] = {"Daily", "Weekly", "Monthly", "Minute"};
    return t >= 0 && t < kDataTableSheets ? names[t] : "";
}

const char* DataTableSheetCaption(int t) {
    static const char* const captions[kDataTableSheets] = {"Loading Daily Data", "Loading Weekly Data",
                                                           "Loading Monthly Data", "Initializing Interval Data"};
    return t >= 0 && t < kDataTableSheets ? captions[t] : "";
}

// Keeps only the pointer, so the chart must outlive its use here. A null chart detaches and leaves
// the title as it was.
void CDataTableDoc::Attach(const CChartData* chart, const std::string& symbol) {
    m_chart = chart;
    if (chart) m_title = "Chart Data For " + symbol;
}

int CDataTableDoc::GetRowCount(int t) const {
    // A frame the chart never loaded (the minute bars of a chart without
    // intraday data) has no rows.
    if (!m_chart || t < 0 || t >= kDataTableSheets || !m_chart->m_loaded[t]) return 0;
    return m_chart->GetBarCount(t);
}

int CDataTableDoc::GetColumnCount(int t) const {
    if (!m_chart || t < 0 || t >= kDataTableSheets) return 1;
    // The 1 is the date column: a daily frame with two studies has 2 + 7 + 1 = 10 columns,
    // numbered 0 to 9. Without a chart only the date column counts.
    return m_chart->GetStudyCount(t) + DataTableBaseSlots(t) + 1;
}

std::string CDataTableDoc::GetColumnTitle(int t, int slot) const {
    if (!m_chart) return {};
    if (slot == 0) return "Date";
    const PLOT_SLOT* s = DataTableSlotOf(m_chart, t, slot);
    return s ? s->name : std::string();
}

const float* CDataTableDoc::GetColumnValues(int t, int slot) const {
    const PLOT_SLOT* s = DataTableSlotOf(m_chart, t, slot);
    // A slot with fewer values than the frame has bars is refused, so a caller may read any index
    // below GetRowCount.
    if (!s || static_cast<int>(s->values.size()) < GetRowCount(t)) return nullptr;
    return s->Values();
}

CKestroDay CDataTableDoc::GetBarDate(int t, int bar) const {
    return m_chart ? m_chart->GetBarDate(t, bar) : CKestroDay();
}

int CDataTableDoc::GetBarTime(int t, int bar) const { return m_chart ? m_chart->GetBarTime(t, bar) : 0; }

const std::string& DATA_SHEET::Cell(int row, int col) const {
    // Static, so that a reference to it can be returned for a cell outside the sheet or in a
    // column left unfilled.
    static const std::string empty;
    if (col < 0 || col >= static_cast<int>(cells.size())) return empty;
    const std::vector<std::string>& c = cells[static_cast<std::size_t>(col)];
    return row >= 0 && row < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(row)] : empty;
}

void FillDataSheet(CDataTableDoc& doc, int t, DATA_SHEET* sheet, const DataTableProgressFactory& progress) {
    *sheet = DATA_SHEET();
    const int n = doc.GetRowCount(t);
    const int c = doc.GetColumnCount(t);
    if (n <= 0 || c <= 0) return;
    sheet->rows = n;
    sheet->cols = c;
    sheet->headers.assign(static_cast<std::size_t>(c), std::string());
    sheet->cells.assign(static_cast<std::size_t>(c), std::vector<std::string>());
    // Checked after sizing, so a sheet reached after a cancel has its rows and columns but blank
    // cells.
    if (doc.m_cancelled) return;
    // The date column: row r shows bar n - 1 - r, the newest bar first.
    sheet->headers[0] = "Date";
    std::vector<std::string>& dates = sheet->cells[0];
    dates.resize(static_cast<std::size_t>(n));
    char text[64];
    for (int r = 0; r < n; ++r) {
        const int bar = n - 1 - r;
        if (t == TF_MIN1) {
            const int hhmm = doc.GetBarTime(t, bar);
            // The time is an hhmm number: 935 is split into 9 and 35 and shown as "09:35".
            std::snprintf(text, sizeof text, "%02d:%02d", hhmm / 100, hhmm % 100);
            dates[static_cast<std::size_t>(r)] = text;
        } else {
            dates[static_cast<std::size_t>(r)] = doc.GetBarDate(t, bar).Format();
        }
    }
    // The factory may be empty or return null; the fill then runs without progress and cannot be
    // cancelled.
    std::unique_ptr<IDataTableProgress> box = progress ? progress(t, c) : nullptr;
    for (int i = 1; i < c; ++i) {
        // Cancel is polled once per column. Columns already written stay, and the rest remain
        // blank.
        if (box && box->Cancelled()) {
            doc.m_cancelled = 1;
            return;
        }
        const std::string title = doc.GetColumnTitle(t, i);
        if (!title.empty()) {
            sheet->headers[static_cast<std::size_t>(i)] = title;
            // A slot with too few values keeps its header but gets no cells.
            if (const float* values = doc.GetColumnValues(t, i)) {
                std::vector<std::string>& col = sheet->cells[static_cast<std::size_t>(i)];
                col.resize(static_cast<std::size_t>(n));
                for (int r = 0; r < n; ++r) {
                    // Uses the same reversal as the dates, so each value sits beside its own bar:
                    // with 5 bars, row 0 shows bar 4. "%f" prints six decimals, and even the
                    // largest float fits the 64-byte buffer.
                    std::snprintf(text, sizeof text, "%f", static_cast<double>(values[n - 1 - r]));
                    col[static_cast<std::size_t>(r)] = text;
                }
            }
        }
        // Also counts columns without a title, so a full run makes c - 1 steps.
        if (box) box->Step();
    }
}
