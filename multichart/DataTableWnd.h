#pragma once
// The chart data table's window: an MDI child whose sheet tabs at the bottom
// ("Daily", "Weekly", "Monthly", "Minute") each hold a read-only grid filled
// once, when the window opens, from the topmost chart window; a progress box
// per sheet may cancel the filling.
#include "multichart/DataTable.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MdiClient.h"

#include <wx/grid.h>

#include <memory>
#include <string>

class wxNotebook;
class CChartData;

namespace multichart {

// The progress box of a sheet's filling; the main frame puts the program's
// progress box here (none: the sheets fill without one).
extern DataTableProgressFactory g_dataTableProgress;

class CDataTableView : public wxGrid {
public:
    CDataTableView(wxWindow* parent, int sheet);
    // Algorithm of the first update: the sheet's rows and columns from the document.
    void Fill(CDataTableDoc& doc);
    int Sheet() const { return m_sheet; }
    const DATA_SHEET& Data() const { return m_data; }
    // The selected block (else the current cell) as tab-separated lines.
    std::string SelectionText() const;

private:
    class Table;
    int m_sheet;
    DATA_SHEET m_data;
    Table* m_table = nullptr;
};

class CDataTableFrame : public pv::ui::MdiChildFrame, public pv::ui::CommandTarget {
public:
    CDataTableFrame(pv::ui::MdiClient* client, std::unique_ptr<CDataTableDoc> doc, const std::string& title);
    // The windows go before the document they show (as CCompareFrame's).
    ~CDataTableFrame() override { DestroyChildren(); }
    CDataTableDoc& Doc() { return *m_doc; }
    wxNotebook* Tabs() const { return m_tabs; }
    CDataTableView* View(int sheet) const;
    // Fills the sheets in order (Daily, Weekly, Monthly, Minute).
    void FillSheets();
    pv::ui::CommandTable& Commands() override { return m_commands; }

private:
    std::unique_ptr<CDataTableDoc> m_doc;
    wxNotebook* m_tabs = nullptr;
    CDataTableView* m_views[kDataTableSheets] = {};
    pv::ui::CommandTable m_commands;
};

// A new table of a chart's data (the topmost chart window's; null: a chart
// window without a document, empty sheets), the chart's weekly and monthly
// bars loaded first when it never showed them; or, with a path, an opened
// ".cdt" file (empty sheets).
CDataTableFrame* OpenDataTableWindow(pv::ui::MdiClient* client, const std::string& path, CChartData* chart,
                                     const std::string& symbol);

// The composite data table: a window with one empty, read-only grid. Its
// ".csv" file stores nothing, so an opened file shows the grid empty too.
class CCompView : public wxGrid {
public:
    explicit CCompView(wxWindow* parent);
};

class CCompFrame : public pv::ui::MdiChildFrame {
public:
    CCompFrame(pv::ui::MdiClient* client, const std::string& title);
    CCompView* View() const { return m_view; }

private:
    CCompView* m_view = nullptr;
};

// A new composite data table (empty path), or an opened ".csv" file, titled
// with the file's name.
CCompFrame* OpenCompositeDataTableWindow(pv::ui::MdiClient* client, const std::string& path);

} // namespace multichart
