#pragma once
// Three panes of the stock profile: the "Group" tab's industry peers
// (CGroupWnd), the "Lists" tab's list membership (CListSplit) and the
// "Inst. Holdings" grid (CInstHldWnd, filled by the bar as before); and the
// snap quote's double click on its SIC or industry row, which opens the
// industry configuration dialog. The rules are the cores' (profile/Peers.h,
// profile/ListMembership.h, profile/InstHoldings.h); the server and program
// services are the bar's.
#include <wx/font.h>
#include <wx/grid.h>
#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

class CKestroBlock;
class CISplitterWnd;
class CMainFrame;
class CStockProfile;
class wxListCtrl;
class wxListEvent;
struct STOCK_PROFILE_SERVICES;

class CGroupWnd : public wxPanel {
public:
    enum { kChart = 32956, kCopyToBrowseList = 32980, kClearAll = 34305, kClearSelected = 34306,
           kRefreshAlarms = 36911, kMenuId = 3556 };
    CGroupWnd(wxWindow* parent, STOCK_PROFILE_SERVICES& services);

    void Clear();
    void LoadPeers(const std::string& symbol, const std::string& sicCode, const std::string& industryCode,
                   long securityId, const std::string& header);
    // Copy To Browse List (32980): true when the active list was replaced.
    bool CopyToBrowseList();
    // KESTRO Chart (32956) on the first selected row.
    void ChartSelected();

    wxListCtrl* List() const { return m_list; }
    const std::string& Header() const { return m_header; }
    int TickerColumn() const { return m_tickerColumn; }
    int HeaderHeight() const { return m_headerHeight; }
    std::string TickerOf(long row) const;
    std::vector<int> SelectedRows() const;

private:
    void OnPaint(wxPaintEvent&);
    void OnSize(wxSizeEvent&);
    void OnKeyDown(wxKeyEvent& e);
    void ShowMenu(const wxPoint& client);

    STOCK_PROFILE_SERVICES& m_services;
    wxListCtrl* m_list = nullptr;
    wxFont m_font;
    std::string m_header;
    int m_tickerColumn = -1;
    int m_charWidth = 7, m_headerHeight = 20;
};

class CListSplit : public wxPanel {
public:
    CListSplit(wxWindow* parent, STOCK_PROFILE_SERVICES& services);

    void LoadLists(const std::string& symbol, long securityId, const CKestroBlock* record);
    void LoadHistory(long listId);
    // Both lists emptied, the history pane hidden (another tab is active).
    void ClearLists();

    wxListCtrl* Lists() const { return m_lists; }
    wxListCtrl* History() const { return m_history; }
    CISplitterWnd* Splitter() const { return m_splitter; }
    bool HistoryShown() const;

private:
    void OnListSelection(wxListEvent& e);
    void ShowHistoryPane(bool show);

    STOCK_PROFILE_SERVICES& m_services;
    CISplitterWnd* m_splitter = nullptr;
    wxListCtrl* m_lists = nullptr;
    wxListCtrl* m_history = nullptr;
    std::string m_symbol;
    long m_securityId = -1;
    const CKestroBlock* m_record = nullptr;
    std::vector<long> m_listIds;
    std::vector<short> m_historyFlags;
};

class CInstHldWnd : public wxGrid {
public:
    enum { kManagerHoldings = 38007, kCopy = 57634, kMenuId = 3741 };
    CInstHldWnd(wxWindow* parent, STOCK_PROFILE_SERVICES& services);
    // Manager Holdings (38007): true when a query table opened.
    bool ManagerHoldings();
    // The selection (or the current cell) as tab-separated lines on the clipboard.
    void CopySelection();
    // Every row that holds a selected cell; the current cell's row without a selection.
    std::vector<int> SelectedRowsOrCurrent() const;

private:
    void ShowMenu(const wxPoint& client);
    STOCK_PROFILE_SERVICES& m_services;
};

// The factories of the three tabs' panes.
CGroupWnd* MakeProfileGroupPage(wxWindow* tabs, STOCK_PROFILE_SERVICES& services);
CListSplit* MakeProfileListsPage(wxWindow* tabs, STOCK_PROFILE_SERVICES& services);
CInstHldWnd* MakeProfileHoldingsPage(wxWindow* tabs, STOCK_PROFILE_SERVICES& services);

// A double click on the snap quote's SIC or industry row opens the industry
// configuration dialog; after OK the symbol is loaded again.
void BindIndustryConfig(CStockProfile& profile);
// The program's openers of the security set-up dialog (the chart view's and
// the query table's "Setup Security") and of the query table that
// "Manager Holdings" fills.
void WireProfilePanes(CMainFrame& frame);
