#pragma once
// The decisions of a chart frame, without a window toolkit: the arrangement
// of its one to four views by frame type and the pane sizes from the stored
// proportions, the chart template it starts from (a named one or the default
// of its frame type, from the settings object) and what each pane remembers,
// its live-quote subscription at the quote hub and the quotes it applies,
// and the auto-browse step. The frame window places its views where this
// says and forwards its messages here.
#include "shell/KestroConfig.h"
#include "platform/base/Messages.h"
#include "platform/gfx/GdiTypes.h"
#include "data/ChartData.h"
#include "quotes/QuoteRecords.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChartDoc;
class CChartViewCore;

// Frame types 0-7: "Simple", "1x1 v", "1x1 h", "1x2 v", "1x2 h", "2x1 v",
// "2x1 h", "2x2" (commands 36859-36866).
inline constexpr int kChartFrameTypes = 8;
inline constexpr int kFirstFrameTypeCommand = 36859;
inline constexpr int kFirstChartTemplateCommand = 36868;
// The frame's auto-browse timer id (on its message-layer handle).
inline constexpr int kAutoBrowseTimer = 1;
// Views of a frame type (1 to 4).
int ChartPaneCount(int frameType);
// Pane rectangles (pane 0 first) of a frame type in a client of w x h with
// the proportions p1 and p2: first column or row trunc(extent x p), the
// second the rest, as the frame sizes its splitters.
std::vector<pv::gfx::Rect> ChartPaneRects(int frameType, int w, int h, float p1, float p2);
// The proportions a splitter drag leaves: the first column width and first
// row height of the outer and inner splitters (0 where the type has none)
// over the client's extent. The unchanged value stays where an extent is 0.
void ChartProportionsAfterDrag(int frameType, int w, int h, int outerFirst, int innerFirst, float* p1, float* p2);
// Time frame and view index of a chart-macro view command (33025-33474);
// false outside the range.
bool MacroViewOfCommand(int id, int* tf, int* view);

class CChartFrameCore {
public:
    CChartFrameCore();
    ~CChartFrameCore();
    CChartFrameCore(const CChartFrameCore&) = delete;
    CChartFrameCore& operator=(const CChartFrameCore&) = delete;

    // The frame's handle in the message layer (quotes come to it).
    pv::HWND GetSafeHwnd() const;

    // Chooses the arrangement at creation: "Current Layout" (frame type),
    // or the named template "Current Layout Name" when one is found.
    void ChooseTemplate();
    // Changes the arrangement (commands 36859-36866 frame types, 36868-36899
    // named templates); false when the command changes nothing.
    bool ChangeArrangement(int command);
    // Gives each pane view its record (time frame and view, then range).
    void ApplyLayoutToViews(const std::vector<CChartViewCore*>& panes);
    // Function-key commands for the active view (pane index k, -1 for none).
    void SelectMacroView(int id, CChartViewCore* view, int pane);
    void SelectTimeRange(int id, CChartViewCore* view, int pane);
    // The stored proportions after the user dragged a splitter bar.
    void OnSplitterMoved(int w, int h, int outerFirst, int innerFirst);
    std::vector<pv::gfx::Rect> PaneRects(int w, int h) const {
        return ChartPaneRects(m_frameType, w, h, m_work[0], m_work[1]);
    }

    // ---- live quotes ----
    pv::BOOL SubscribeQuote(const std::string& symbol, int requestType, RTQUOTE* out);
    void Unsubscribe();
    // WM_QUOTE_CHANGE: merged into the last bar when it is the frame's own.
    void OnQuoteChange(pv::WPARAM tradeSize, const RTQUOTE* quote);
    // Change code 8: the latest polled quote into the last bar.
    void ApplyPolledQuote();
    // Change code 6: no DDE chart-quote source runs here; nothing happens.
    void ApplyDdeQuote() {}
    // The frame goes: the hub forgets it.
    void OnDestroy();
    // Auto-browse timer step: the next symbol of the active list.
    void OnAutoBrowseTimer();

    int m_frameType = 0;
    CHART_TEMPLATE m_tmpl;
    CHART_TEMPLATE::Pane m_simple;
    int m_fromNamed = 0;
    float m_work[2] = {0.5f, 0.5f};
    int m_setLastDate = 0;
    int m_lastDate = 0;
    int m_noPriceYet = 0;
    int m_subscribed = 0;
    std::string m_subscribedSymbol;
    RTQUOTE* m_quote = nullptr;
    int m_autoBrowse = 0;
    int m_autoBrowseReady = 1;

    CChartDoc* m_doc = nullptr;
    // Set by the window: the active view, and whether this frame is the
    // active chart window.
    std::function<CChartViewCore*()> activeView;
    std::function<bool()> isActive;
    // Set by the window: rebuild the panes after the arrangement changed.
    std::function<void()> onArrangementChanged;

private:
    void RememberPane(int pane, const CHART_TEMPLATE::Pane& values, bool view, bool range);
    void RepaintLastBars();
    class Target;
    std::unique_ptr<Target> m_target;
};
