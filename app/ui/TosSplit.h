#pragma once
// The time and sales pane (window text "Time & Sales"): the trades grid on
// the left and the per-minute summary grid on the right, in a splitter. The
// stock profile's "Time & Sales" tab is its place (app/ui/StockProfile.h).
// A host needs only Create, SetSymbol, Clear, SetQuoteFactory and
// ReleaseQuoteFactory.
#include "intraday/TimeSales.h"
#include "platform/base/Messages.h"

#include <wx/window.h>

#include <string>

class CISplitterWnd;
class CMainFrame;
class CTosGrid;

class CTosSplit : public wxWindow {
public:
    static constexpr int kPaneId = 3101;
    static constexpr int kSplitterId = 59648;
    static constexpr int kColumnWidth = 400;
    static constexpr int kMinimumColumn = 50;

    explicit CTosSplit(TOS_SERVICES services);
    bool Create(wxWindow* parent, int id = kPaneId);

    // Loads the symbol into the summary grid, then the trades grid.
    void SetSymbol(const std::string& symbol);
    void Clear();
    // The hub the trades grid subscribes at (the summary never subscribes).
    void SetQuoteFactory(pv::HWND hub);
    // The hub is about to stop: the trades grid leaves it and forgets its record.
    void ReleaseQuoteFactory();

    CTosGrid* GetTradesGrid() const { return m_trades; }
    CTosGrid* GetSummaryGrid() const { return m_summary; }

private:
    TOS_SERVICES m_services;
    CISplitterWnd* m_splitter = nullptr;
    CTosGrid* m_trades = nullptr;
    CTosGrid* m_summary = nullptr;
};

// The program's services to the grids: summary calls on the data server,
// the settings' price format, the session's (empty) tick history.
TOS_SERVICES MakeTosServices();

// ---- the pane in the "Stock Profile" docking bar (its "Time & Sales" tab)
// The pane; null before the profile is made.
CTosSplit* GetProfileTimeSales(const CMainFrame& frame);
// The quote hub announced itself: the trades grid subscribes there.
void ProfileTimeSalesHub(CMainFrame& frame, pv::HWND hub);
