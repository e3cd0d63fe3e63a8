/*
 * Builds a tab window of three fixed charts followed by pairs of a minute and a tick chart, the
 * pairs first read from the configuration. A chart subscribes when its tab is first shown or
 * selected, except that a pair added by the user subscribes at once. Tab position, pair index and
 * configuration index must stay in step: tab kFixedCharts + i shows m_pairs[i], which is saved as
 * tick chart i. Adding and removing therefore change the tabs, the list and the configuration
 * together.
 */
#include "app/ui/InterDayBar.h"

#include "shell/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/TickSplit.h"
#include "controls/SharedDialogsWnd.h"
#include "intraday/InterChartWnd.h"
#include "intraday/IntraPropDlgWnd.h"
#include "intraday/TickChartWnd.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>

namespace {

struct FixedChart {
    const char* label;
    const char* symbol;  // also the feed symbol
    const char* text;
    int id;
};

// The order is that of the tabs and must match the member list in the constructor and the cases in
// GetFixedChart.
constexpr FixedChart kFixed[CInterDayBar::kFixedCharts] = {
    {"Dow", "I:DJI", "DOW", 3101},
    {"I:SPX", "I:SPX", "I:SPX", 3102},
    {"QQQ", "QQQ", "QQQ", 3103},
};

} // namespace

CInterDayBar::CInterDayBar(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    m_tabs = new CITabWnd(this, kTabWndId, kTabStyle);
    CInterChart** fixed[kFixedCharts] = {&m_dow, &m_spx, &m_qqq};
    for (int i = 0; i < kFixedCharts; ++i) {
        auto* chart = new CInterChart;
        chart->SetSymbol(kFixed[i].symbol);
        chart->SetFeedSymbol(kFixed[i].symbol);
        chart->Create(m_tabs, kFixed[i].id, kFixed[i].text);
        HookChart(chart);
        *fixed[i] = chart;
    }
    for (int i = 0; i < g_config.GetTickChartCount(); ++i)
        m_pairs.push_back(MakePair(g_config.GetTickChartSymbol(i), g_config.GetTickChartInterval(i), kFirstPairId + i));
    // Fixed charts go in first and the pairs in list order, which is what makes subtracting
    // kFixedCharts from a tab position give the pair index.
    for (int i = 0; i < kFixedCharts; ++i) m_tabs->AddTab(*fixed[i], kFixed[i].label);
    for (CTickSplit* pair : m_pairs) m_tabs->AddTab(pair, pv::ui::FromCp(pair->GetSymbol()));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 1, wxEXPAND);
    SetSizer(sizer);
    // A click on a tab selects it; its charts subscribe once the tab window
    // has shown it.
    m_tabs->GetTabControl()->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        event.Skip();
        // This handler runs before the strip's own, which Skip lets follow. Reading the active tab
        // directly would give the old one, so the work is deferred until the click has been
        // handled.
        CallAfter([this] {
            const int p = GetActiveTab();
            if (p >= 0) OnTabSelected(p);
        });
    });
    parent->Bind(wxEVT_SHOW, &CInterDayBar::OnShowBar, this);
}

CInterDayBar::~CInterDayBar() {
    // The handler sits on the parent, which can outlive the bar; left bound, it would call into a
    // destroyed object.
    GetParent()->Unbind(wxEVT_SHOW, &CInterDayBar::OnShowBar, this);
}

CTickSplit* CInterDayBar::MakePair(const std::string& symbol, int ticks, int id) {
    auto* pair = new CTickSplit(symbol, g_config.GetFeedSymbol(symbol), ticks);
    pair->Create(m_tabs, id);
    HookChart(pair->GetMinuteChart());
    CTickChart* tick = pair->GetTickChart();
    tick->onAddChart = [this] { AskAddChart(); };
    tick->onRemoveChart = [this] { RemoveTickChart(); };
    // Returns false and leaves the value untouched unless the dialog is confirmed.
    tick->onProperties = [this](int& value) {
        IntraPropDlg dlg(this);
        dlg.m_ticks = value;
        if (dlg.ShowModal() != wxID_OK) return false;
        value = dlg.m_ticks;
        return true;
    };
    // saved at once when the active tab is a tick chart's
    tick->onPreferredTicksChanged = [this](int value) {
        const int p = GetActiveTab();
        if (p >= kFixedCharts) g_config.SetTickChartInterval(p - kFixedCharts, value, 1);
    };
    return pair;
}

void CInterDayBar::HookChart(CInterChart* chart) {
    chart->onAddChart = [this] { AskAddChart(); };
    chart->onRemoveChart = [this] { RemoveTickChart(); };
}

int CInterDayBar::GetActiveTab() const { return m_tabs->GetTabControl()->GetCurrent(); }

CInterChart* CInterDayBar::GetFixedChart(int i) const {
    switch (i) {
    case 0: return m_dow;
    case 1: return m_spx;
    case 2: return m_qqq;
    default: return nullptr;
    }
}

CTickSplit* CInterDayBar::GetTickPair(int i) const {
    return i >= 0 && i < GetTickPairCount() ? m_pairs[static_cast<std::size_t>(i)] : nullptr;
}

// Works once; later calls return at the flag and leave the user's tab as it is.
void CInterDayBar::ActivateTabs() {
    if (m_tabsActivated) return;
    m_tabsActivated = 1;
    m_tabs->ActivateTab(0);
    OnTabSelected(0);
}

// Safe to repeat for the same tab, since charts already subscribed are passed over. Positions
// below 0 or past the last pair do nothing.
void CInterDayBar::OnTabSelected(int position) {
    if (position < 0) return;
    if (position < kFixedCharts) {
        CInterChart* chart = GetFixedChart(position);
        if (!chart->IsSubscribed()) chart->SubscribeQuote();
        return;
    }
    CTickSplit* pair = GetTickPair(position - kFixedCharts);
    if (!pair) return;
    if (!pair->GetMinuteChart()->IsSubscribed()) pair->GetMinuteChart()->SubscribeQuote();
    if (!pair->GetTickChart()->IsSubscribed()) pair->GetTickChart()->SubscribeQuote();
}

// Goes through the charts of hidden tabs too, as they may have subscribed when they were shown
// earlier.
void CInterDayBar::HubStopping() {
    for (CInterChart* chart : {m_dow, m_spx, m_qqq})
        if (chart) chart->ReleaseHub();
    for (CTickSplit* pair : m_pairs) {
        pair->GetMinuteChart()->ReleaseHub();
        pair->GetTickChart()->ReleaseHub();
    }
}

void CInterDayBar::OnShowBar(wxShowEvent& event) {
    event.Skip();
    if (event.IsShown() && GetActiveTab() >= 0) OnTabSelected(GetActiveTab());
}

void CInterDayBar::AskAddChart() {
    std::string symbol;
    // When set, this callback takes the place of the dialog; false from it cancels, like leaving
    // the dialog without OK. An empty symbol adds nothing either way.
    if (askSymbol) {
        if (!askSymbol(symbol)) return;
    } else {
        CEnterSymbolDlg dlg(this);
        if (dlg.ShowModal() != wxID_OK) return;
        symbol = dlg.m_symbol;
    }
    if (!symbol.empty()) AddTickChart(symbol.c_str(), kAddedTicks);
}

void CInterDayBar::AddTickChart(const char* symbol, int ticks) {
    if (!symbol || !*symbol) return;
    CTickSplit* pair = MakePair(symbol, ticks, kAddedPairId + GetTickPairCount());
    // Appended to the list and to the tabs alike, so the new pair is last in both.
    m_pairs.push_back(pair);
    m_tabs->AddTab(pair, pv::ui::FromCp(symbol));
    pair->GetMinuteChart()->SubscribeQuote();
    pair->GetTickChart()->SubscribeQuote();
    g_config.AddTickChart(symbol, ticks, 1);
}

void CInterDayBar::RemoveTickChart() {
    const int p = GetActiveTab();
    if (p < kFixedCharts) return;  // none, or a fixed chart
    CTickSplit* pair = GetTickPair(p - kFixedCharts);
    if (!pair) return;
    // The list and the configuration use the pair index, the tab window the full position: with
    // three fixed charts, tab 4 is pair 1. The position is read once at the top, so the three
    // removals agree even if the current tab changes.
    m_pairs.erase(m_pairs.begin() + (p - kFixedCharts));
    g_config.RemoveTickChart(p - kFixedCharts, 1);
    m_tabs->RemoveTab(p);
    // The command may come from one of the pair's own charts: the pair goes
    // once that has returned.
    pair->Hide();
    CallAfter([pair] { pair->Destroy(); });
}
