#pragma once
// The "Intra-day Charts" bar: a tabbed window with three fixed minute charts
// of the market's indices ("Dow", "I:SPX", "QQQ") and one tab per tick chart
// pair the user added (kept in the settings' "Tick Charts"). Charts subscribe
// at the quote hub when their tab is first shown.
#include <wx/dialog.h>
#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

class CITabWnd;
class CInterChart;
class CTickSplit;

class CInterDayBar : public wxPanel {
public:
    static constexpr int kTabWndId = 59648;
    static constexpr long kTabStyle = 0x12;
    static constexpr int kFixedCharts = 3;
    static constexpr int kFirstPairId = 3106;  // pairs read from the settings
    static constexpr int kAddedPairId = 3104;  // + the pairs so far, for added ones
    static constexpr int kAddedTicks = 100;

    // Creates the bar in `parent` (the docking bar's window): the tab window,
    // the fixed charts and the saved tick chart pairs.
    explicit CInterDayBar(wxWindow* parent);
    ~CInterDayBar() override;

    // The first time only: activates tab 0 and brings it into view.
    void ActivateTabs();
    // A new tick chart pair for `symbol` with `ticks` preferred: a tab at the
    // end, both charts subscribed, the entry stored in the settings.
    void AddTickChart(const char* symbol, int ticks);
    // Removes the active tab's pair and its settings entry; nothing for a
    // fixed chart's tab.
    void RemoveTickChart();
    // The i-th pair, null outside 0..count-1.
    CTickSplit* GetTickPair(int i) const;
    int GetTickPairCount() const { return static_cast<int>(m_pairs.size()); }

    // A tab was selected (the tab window's notification): its charts
    // subscribe unless they are.
    void OnTabSelected(int position);
    // The quote hub is about to stop: every chart of the bar leaves it and
    // forgets its record.
    void HubStopping();

    CInterChart* GetDowChart() const { return m_dow; }
    CInterChart* GetFixedChart(int i) const;
    CITabWnd* GetTabWnd() const { return m_tabs; }
    int GetActiveTab() const;

    // "Add Chart...": asks for a symbol and adds its pair. The test display
    // replaces the question.
    void AskAddChart();
    std::function<bool(std::string& symbol)> askSymbol;

private:
    CTickSplit* MakePair(const std::string& symbol, int ticks, int id);
    void HookChart(CInterChart* chart);
    void OnShowBar(wxShowEvent& event);

    CInterChart* m_dow = nullptr;
    CInterChart* m_spx = nullptr;
    CInterChart* m_qqq = nullptr;
    std::vector<CTickSplit*> m_pairs;  // in tab order (tab position - 3)
    CITabWnd* m_tabs = nullptr;
    int m_tabsActivated = 0;
};
