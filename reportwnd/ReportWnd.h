#pragma once
// The "IReport" window: an MDI child whose sheet tabs are the report's
// visible views, each a grid over its tab's report (reports/ReportDoc.h).
// A tab's grid reaches the server when the tab is first shown; its popup menu
// charts, sorts, copies, exports and changes the view's columns.
#include "reports/ReportDoc.h"

#include "platform/ui/MdiClient.h"

#include <wx/grid.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxNotebook;
class wxControl;
namespace pv::ui {
class CommandTable;
}

namespace reportwnd {

inline constexpr int kCreateReport = 32897;
inline constexpr int kLoadReport = 32932;
// The popup's commands.
inline constexpr int kChart = 32956, kSortAscending = 32958, kSortDescending = 32959, kGroupPie = 34404,
                     kFont = 33477, kAddColumn = 34584, kRemoveColumn = 34585, kEditFilter = 34594,
                     kSetDefault = 34587, kNewView = 34588, kHideView = 34579, kAllVisible = 34590,
                     kSaveView = 34586, kCopy = 57634, kCopyToList = 32980, kCopyHtml = 36900, kDeleteRow = 33752,
                     kSelectAll = 57642, kExport = 33756, kPrint = 57607, kSortMenu = 32957, kViewMenu = 34591;

// Where the export goes: asks for a path ("" when cancelled). The program's
// own asks with the save-file dialog; tests put theirs.
extern std::function<std::string(wxWindow* parent)> g_exportPathChooser;
// "Group Pie Chart": a group window over the report's result instance (0:
// the active list); empty where the program has no group windows.
extern std::function<void(int resultInstance)> g_openGroupPie;

class CReportFrame;

class CReportView : public wxGrid {
public:
    CReportView(wxWindow* parent, CReportFrame* frame, CISReportDoc* doc, int index);
    ~CReportView() override;

    // Loads the grid once (the first showing of the tab).
    void LoadView();
    CReportTab& Tab() { return m_tab; }
    // Puts the model's rows and columns on the grid (after a fill or a
    // change), the key column last and hidden, each column sized to fit its
    // texts.
    void Sync();
    // The same after a change that is no new fill (columns moved or
    // removed, rows deleted): each column keeps the width it had before,
    // `widths` as ColumnWidths read them then; a column it lacks is fitted.
    using ColumnWidthList = std::vector<std::pair<std::string, int>>;
    void Sync(ColumnWidthList widths);
    ColumnWidthList ColumnWidths() const;
    // The popup menu for a clicked data row and column (0 = header or row
    // labels), as shown at the point.
    std::unique_ptr<wxMenu> MakePopup(int row, int col);
    void RunCommand(int id);
    // After the grid moved columns from..to so that the block starts at
    // column `dest` (0-based): the model and the server follow.
    void MoveColumns(int from, int to, int dest);
    int ClickedRow() const { return m_clickedRow; }
    int ClickedColumn() const { return m_clickedCol; }

private:
    std::vector<int> SelectedRowsOrCurrent() const;
    std::vector<int> SelectedColumnsOrCurrent() const;
    void ChartRow(int row);
    void CopyToBrowseList();
    void Export();
    void CopyHtml();
    // To the printer, or to the PDF file PALVENOR_PRINT_PDF names.
    void Print();
    void AddColumns();
    void EditFilter();
    void SaveView();
    void FitColumns();
    void OnRightClick(int row, int col, const wxPoint& at);
    // Loads the current row into the open charts when it is not the one
    // charted last (after the user's click or key on the grid).
    void BrowseCurrentRow();

    CReportFrame* m_frame;
    CReportTab m_tab;
    class Table;
    Table* m_table = nullptr;
    int m_clickedRow = 0;  // 1-based data row, 0 none/header
    int m_clickedCol = 0;  // 1-based column, 0 none/row labels
    int m_chartedRow = -1;
    // The grid's current row as it last moved with one row or none selected.
    int m_currentRow = -1;
    bool m_busy = false;
    // A press or key that began on the grid: only its release browses.
    bool m_pressed = false;
    bool m_keyDown = false;
    // The states of the popup that shows, for its update passes.
    std::map<int, bool> m_popupStates;
    std::shared_ptr<bool> m_life = std::make_shared<bool>(true);
};

class CReportFrame : public pv::ui::MdiChildFrame {
public:
    CReportFrame(pv::ui::MdiClient* client, std::unique_ptr<CISReportDoc> doc);
    ~CReportFrame() override;

    CISReportDoc& Doc() { return *m_doc; }
    wxNotebook* Tabs() const { return m_tabs; }
    CReportView* View(int index) const;
    int ViewCount() const { return static_cast<int>(m_views.size()); }
    CReportView* ActiveView() const;
    // Adds a tab for a new view (Create New View), changed and loaded.
    void AddView(int index, const std::string& name);
    void RemoveView(CReportView* view);
    // The save question for every changed tab, in tab order.
    void AskToSaveViews();
    void SetTabName(CReportView* view, const std::string& name);
    // A tab's fill lets messages through while its progress box shows: a
    // close asked for meanwhile waits until the fill is done.
    void BeginFill() { ++m_filling; }
    void EndFill();

private:
    void OnPageChanged();
    std::unique_ptr<CISReportDoc> m_doc;
    wxNotebook* m_tabs = nullptr;
    std::vector<CReportView*> m_views;
    int m_filling = 0;
    bool m_closeAfterFill = false;
};

// Replaces the active list's symbols (after the save question) and refreshes
// its count and captions; nothing for no symbols.
void ReplaceActiveList(std::vector<std::string>* symbols);
// Opens a report window for the descriptor and pending request (g_report,
// g_reportRequest); null when the client is missing.
CReportFrame* OpenReportWindow(pv::ui::MdiClient* client);
// Create > Report (32897): the server's default report over the active list.
void RegisterReportCommands(pv::ui::CommandTable& table, pv::ui::MdiClient* client);
// The "Load Report" combo of a toolbar.
wxControl* MakeReportCombo(wxWindow* bar, int id, int width, pv::ui::MdiClient* client);

} // namespace reportwnd
