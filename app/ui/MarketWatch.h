#pragma once
// The "Market Watch" bar: a tab window over the leader board, the news
// categories, the ticker tape ("Select Ticker", id 3102), the vertical stock
// ticker ("Stock Tickers", id 3106), the monitors' alarms and the indices
// board ("Index / ETF"). The bar sets their options from the settings
// ("Select Ticker", "Stock Ticker") around their creation, is their notify
// window (their TKN_ and STN_ codes and the characters they forward), writes
// their options back when the user changes them, hands the tape to the
// quote hub, gives the stock ticker the hub and its saved rows when the hub
// announces itself, and writes the rows at exit (SaveTickers).
#include "app/ui/AlarmSplit.h"
#include "app/ui/NewsCatWnd.h"
#include "platform/ui/MessageWindow.h"

#include <wx/panel.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CITabLazyPage;
class CITabWnd;
class CIndicesWnd;
class CMainFrame;
class CStockTicker;
class CTickerWnd;
class CTopTenWnd;

class CMarketWatch : public wxPanel {
public:
    static constexpr int kTabWndId = 59648;
    static constexpr long kTabStyle = 0x12;
    static constexpr int kTapeId = 3102;
    static constexpr int kStockTickerId = 3106;
    static constexpr int kNewsId = 3105, kAlarmsId = 3107, kLeaderBoardId = 3108, kIndicesId = 3109;
    // The tabs, in order.
    enum { kTabLeaderBoard, kTabNews, kTabSelectTicker, kTabStockTickers, kTabAlarms, kTabIndices };

    explicit CMarketWatch(wxWindow* parent);
    ~CMarketWatch() override;

    CTickerWnd* GetTape() const { return m_tape; }
    CStockTicker* GetStockTicker() const { return m_stockTicker; }
    CITabWnd* GetTabWnd() const { return m_tabs; }
    CTopTenWnd* GetLeaderBoard() const { return m_leaders; }
    // The news, alarms and indices tabs' panes are made when their tab is
    // first selected, or here, when first asked for.
    CIndicesWnd* GetIndices() const;
    CNewsCatWnd* GetNewsPane() const;
    CAlarmSplit* GetAlarmsPane() const;
    // A quote monitor's name in the alarms pane's tree (kept for the pane
    // until it is made).
    void UpdateMonitorName(const void* monitor, const std::string& name);
    // A tab was selected: the indices board connects to the hub the first
    // time its tab shows after the hub exists.
    void OnTabSelected(int index);
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }

    // The hub announced itself: the tape becomes its ticker window (with the
    // bid/ask switch), the stock ticker gets the hub and its saved rows.
    void HubReady(pv::HWND hub);
    // The hub is about to stop: the tape is no longer its ticker window and
    // the stock ticker lets go of its records.
    void HubStopping();
    // "Ticker Count" and "Symbol %d" from the stock ticker's rows.
    void SaveTickers();

    // The quote monitors that feed the tape (the monitor bar fills these
    // when it is part of the program): the tab titles with their ticker
    // sources, a source switched, and the tape's "source list" command.
    std::function<void(std::vector<std::string>& names, std::vector<int>& checks)> monitorTabs;
    std::function<void(int index, int state)> setTickerSource;
    std::function<void()> clearTickerLinks;

private:
    void CreateTape();
    void CreateStockTicker();
    void SetHubBidAsk();
    pv::LRESULT OnNotify(const pv::NMHDR* header);
    void SaveTapeOptions();
    void SaveStockTickerOptions();

    pv::ui::MessageWindow m_msg;
    CITabWnd* m_tabs = nullptr;
    CTickerWnd* m_tape = nullptr;
    CStockTicker* m_stockTicker = nullptr;
    CTopTenWnd* m_leaders = nullptr;
    CIndicesWnd* m_indices = nullptr;
    // The news categories with their headlines, and the quote monitors' alerts.
    CNewsCatWnd* m_news = nullptr;
    CAlarmSplit* m_alarms = nullptr;
    // The tabs' pages that hold these three until they are made.
    CITabLazyPage* m_newsPage = nullptr;
    CITabLazyPage* m_alarmsPage = nullptr;
    CITabLazyPage* m_indicesPage = nullptr;
    // The monitors' names, in the order they came, until the alarms pane is made.
    std::vector<std::pair<const void*, std::string>> m_monitorNames;
};

// The bar inside the main frame's "Market Watch" docking bar (made once).
void MakeMarketWatchBar(CMainFrame& frame);
CMarketWatch* GetMarketWatch(const CMainFrame& frame);
