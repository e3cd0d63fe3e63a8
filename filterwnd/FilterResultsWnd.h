#pragma once
// The "Filter Results" page of the stock profile: for the profile's
// security, the items of the user's server filters and whether it passes
// each, an item's history as a band on the topmost chart, and the filter
// alarms of the security and the user's alarm defaults; it prints itself.
// The decisions and calls are filterresults::CFilterResultsModel
// (filters/FilterResults.h), the printed pages filters/FilterResultsPrint.h.
#include "filters/FilterResults.h"
#include "filters/FilterResultsPrint.h"

#include "platform/ui/CommandRouter.h"

#include <wx/grid.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class wxMenu;

class CFilterResults : public wxGrid {
public:
    // Commands of the context menu (menu 3582).
    enum {
        kPassed = 33985,
        kAll = 33987,
        kAlarmFilters = 36921,
        kSaveToDefaults = 36922,
        kSetFromDefaults = 36923,
        kClearDefaults = 36924,
        kClearAlarms = 36925,
        kClearEverySymbol = 36926,
        kPrint = 57607,
    };

    // Colour wells are windows 100 + n; they report a new colour here.
    static constexpr int kFirstWellId = 100;

    CFilterResults(wxWindow* parent, wxWindowID id, filterresults::Query query, filterresults::Send send);
    ~CFilterResults() override;

    // Empties the display; the row count stays.
    void ResetGrid();
    void ShowSecurity(const std::string& symbol, int securityId, const std::string& name);
    // ResetGrid, then the kept security again.
    void RefreshResults();
    // The stock profile's security changed: the display empties, and shows
    // the new security once the page is on the screen.
    void SetProfileSecurity(const std::string& symbol, int securityId, const std::string& name);
    // A colour well's new colour (COLORREF).
    void OnWellColour(int wellId, std::uint32_t colour);
    // Runs a command of the context menu.
    void RunCommand(int id);
    // The context menu (the caller owns it); its states come from the
    // update pass as it opens.
    wxMenu* MakeMenu();

    filterresults::CFilterResultsModel& Model() { return m_model; }
    // The colour of history row n's well; 0 when it has none.
    std::uint32_t WellColour(int n) const;
    // Prints the pane (Print...): to the PDF file of m_printPdfPath or of
    // PALVENOR_PRINT_PDF when one is given, else through the print dialog.
    void OnPrint();
    // The pane as it prints.
    filterresults::PRINT_TABLE PrintTable() const;
    std::string m_printPdfPath;
    // Sets or clears the chart band of an item on the topmost chart (the
    // application's service).
    std::function<void(const std::string& symbol, int item, int show, std::uint32_t colour)> m_setChartBand;

private:
    void Fill(const filterresults::DISPLAY& d);
    void OnCellClick(wxGridEvent& e);
    void ToggleCheck(int row, int col);
    void ShowMenu(const wxPoint& at);
    void PickWellColour(int row);
    int SelectedRowCount() const;
    int ItemOfRow(int row) const;  // grid row 0-based
    filterresults::CFilterResultsModel m_model;
    // The renderers of the check boxes and colour wells, made once: each
    // cell that shows one holds a reference.
    wxGridCellRenderer* m_checkRenderer;
    wxGridCellRenderer* m_wellRenderer;
    pv::ui::CommandTable m_menuCommands;
    bool m_pending = false;
    std::string m_pendingSymbol, m_pendingName;
    int m_pendingId = -1;
    std::vector<std::uint32_t> m_wells;  // colour well n's colour
    std::vector<int> m_historyRows;      // grid row (0-based) of history row n
};

// The stock profile's "Filter Results" pane, made in the profile's tab
// window (the caller adds it as a tab); null without one.
CFilterResults* MakeProfileFilterResults(wxWindow* pages);
// The pane anywhere in the docking bar `bar`, null when there is none.
CFilterResults* GetProfileFilterResults(wxWindow* bar);
