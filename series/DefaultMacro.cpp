/*
 * Builds the content of the built-in default macro and writes it to a file where none exists yet.
 * Small helpers turn plain numbers into arrays, plot items, panes and views, and BuildDefault
 * assembles these per time frame. Items and array inputs name an array as 500 plus its position in
 * the same frame's list, so the order of the array lists is part of the data. The fallback view
 * made here also serves the stream reader, for frames that come without views.
 */
#include "series/DefaultMacro.h"

#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "platform/base/Paths.h"
#include "series/ChartMacro.h"

#include <sys/stat.h>

namespace {

// Red sits in the lowest byte, then green, then blue: 0x0000FF is red and 0xFF0000 is blue, the
// reverse of web colour notation.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kCyan = 0xFFFF00;
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kSilver = 0xC0C0C0;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kTeal = 0x808000;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kMaroon = 0x000080;
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;

// Takes ints so the tables below stay free of casts, and narrows them to the model's 16-bit
// fields; values must fit. The third input keeps its CArraySpec default.
CArraySpec Array(const char* name, int kind, int p1, int p2, int p3, int in1, int in2) {
    CArraySpec a;
    a.m_name = name;
    a.m_kind = static_cast<int16_t>(kind);
    a.m_period1 = static_cast<int16_t>(p1);
    a.m_period2 = static_cast<int16_t>(p2);
    a.m_period3 = static_cast<int16_t>(p3);
    a.m_input1 = static_cast<int16_t>(in1);
    a.m_input2 = static_cast<int16_t>(in2);
    return a;
}

// Base of all the item helpers. Fields not set here or by the calling helper keep the PLOT_ITEM
// defaults.
PLOT_ITEM Item(int style, int source1, uint32_t color) {
    PLOT_ITEM it;
    it.style = static_cast<int16_t>(style);
    it.source1 = static_cast<int16_t>(source1);
    it.color = color;
    return it;
}

PLOT_ITEM Line(int source, uint32_t color) { return Item(kPlotLine, source, color); }

// The one helper that sets a second source, so ViewDependsOn finds this item under key 2 as well
// as key 3.
PLOT_ITEM Ohlc() {
    PLOT_ITEM it = Item(kPlotOhlc, 2, kYellow);
    it.source2 = 3;
    return it;
}

PLOT_ITEM Bands(uint32_t color) { return Item(kPlotTradingBands, 0, color); }

PLOT_ITEM Departure(int source, uint32_t color, uint32_t negative, uint32_t border) {
    PLOT_ITEM it = Item(kPlotDeparture, source, color);
    it.negColor = negative;
    it.borderColor = border;
    return it;
}

// Carries a level instead of an array key. Source 0 lies below the array keys, so ViewDependsOn
// follows no array from it.
PLOT_ITEM Hash(float level, uint32_t color) {
    PLOT_ITEM it = Item(kPlotHashLine, 0, color);
    it.level = level;
    return it;
}

PLOT_ITEM VolumeBars() {
    PLOT_ITEM it = Item(kPlotBars, 4, kCyan);
    it.negColor = kBlack;
    it.borderColor = kNoBorder;
    return it;
}

// Top and bottom are positions on a scale where the default views run from 0 to 1000. Panes of one
// view may overlap, and several below do so.
CPlotSpec Pane(const char* name, int top, int bottom, bool grid, bool labels,
               std::vector<PLOT_ITEM> items) {
    CPlotSpec p;
    p.m_name = name;
    p.m_top = static_cast<int16_t>(top);
    p.m_bottom = static_cast<int16_t>(bottom);
    p.m_hGrid = grid ? 1 : 0;
    p.m_gridLabels = labels ? 1 : 0;
    p.m_items = std::move(items);
    return p;
}

CMacroSpec View(const char* name, std::vector<CPlotSpec> panes) {
    CMacroSpec v;
    v.m_name = name;
    v.m_panes = std::move(panes);
    return v;
}

// Gives the view no panes here; the m_pnf flag is what sets it apart from the other views.
CMacroSpec PnFView() {
    CMacroSpec v;
    v.m_name = "Point & Figure";
    v.m_pnf = 1;
    return v;
}

// Usable for the daily frame only: 500 to 502 are its 200, 50 and 21 averages, while the same keys
// mean other periods in the weekly list.
CPlotSpec DailyPrice() {
    return Pane("Price", 0, 500, true, true,
                {Bands(kSilver), Line(502, kMagenta), Line(501, kCyan), Line(500, kRed), Ohlc()});
}

CPlotSpec MFlowPct(bool labels) {
    return Pane("MFlow Pct", 500, 750, false, labels, {Departure(504, kGreen, kMaroon, kNoBorder)});
}

CPlotSpec CumMFlow() { return Pane("Cum MFlow", 417, 750, false, false, {Line(503, kCyan)}); }

} // namespace

// The weekly default changes the first pane of this view by index, so the price pane has to stay
// in front.
CMacroSpec CChartMacro::MakeFallbackView() {
    return View("Price & Volume", {Pane("Price", 0, 750, true, true, {Ohlc()}),
                                   Pane("Volume", 750, 1000, false, false, {VolumeBars()})});
}

// Needs empty view lists, because the views are appended while the two array lists are assigned.
// The constructor and ResetContents both see to that.
void CChartMacro::BuildDefault() {
    std::vector<CArraySpec>& d = m_arrays[0];
    // Position decides the key: entry 0 is 500 and entry 19 is 519. "PctAvg Vol 3/50" reads 505,
    // the entry just above it, and "RS MA 20" reads 511, "Relative Strength". Inserting or moving
    // an entry means renumbering these inputs and the items in the daily views; adding at the end
    // does not.
    d = {
        Array("MvgAvg 200", 0, 200, 0, 0, 0, 0),
        Array("MvgAvg 50", 0, 50, 0, 0, 0, 0),
        Array("MvgAvg 21", 0, 21, 0, 0, 0, 0),
        Array("Cum MFlow", 1, 21, 0, 0, 0, 0),
        Array("MFlow Pct", 2, 21, 0, 0, 0, 0),
        Array("PctAvg Vol 50", 6, 50, 0, 0, 4, 0),
        Array("PctAvg Vol 3/50", 0, 3, 0, 0, 505, 0),
        Array("On Balance Vol", 7, 21, 0, 0, 0, 0),
        Array("OBOS 13", 8, 13, 0, 0, 0, 500),
        Array("OBOS 45", 8, 45, 0, 0, 0, 500),
        Array("MACD", 5, 5, 34, 0, 0, 0),
        Array("Relative Strength", 3, 21, 0, 0, 0, 0),
        Array("RS MA 20", 0, 20, 0, 0, 511, 0),
        Array("RS MA 150", 0, 150, 0, 0, 511, 0),
        Array("Slow Stoch 14", 9, 14, 3, 3, 0, 0),
        Array("Fast Stoch 14", 10, 14, 3, 0, 0, 0),
        Array("RSI", 11, 14, 0, 0, 0, 0),
        Array("Group RS", 4, 21, 0, 0, 0, 0),
        Array("Grp RS MA 20", 0, 20, 0, 0, 517, 0),
        Array("Grp RS MA 150", 0, 150, 0, 0, 517, 0),
    };
    // Keys start again at 500 for each frame, so here 500, 501 and 502 are the 50, 30 and 10
    // averages. Frames 2 to 6 get no arrays, and their views use no key from 500 up.
    m_arrays[1] = {
        Array("MvgAvg 50", 0, 50, 0, 0, 0, 0),
        Array("MvgAvg 30", 0, 30, 0, 0, 0, 0),
        Array("MvgAvg 10", 0, 10, 0, 0, 0, 0),
    };

    std::vector<CMacroSpec>& dv = m_views[0];
    // The panes share space: "Cum MFlow" at 417-750 covers the lower edge of the price pane and
    // all of "MFlow Pct", and "Volume" at 833-1000 lies within "Pct Avg Vol".
    dv.push_back(View("Price, MFlow & Volume",
                      {DailyPrice(), MFlowPct(false), CumMFlow(),
                       Pane("Pct Avg Vol", 667, 1000, false, true,
                            {Hash(100, kGreen), Hash(200, kGreen),
                             Departure(506, kBlue, kBlack, kMagenta)}),
                       Pane("Volume", 833, 1000, false, false, {VolumeBars()})}));
    dv.push_back(View("On-Balance Volume",
                      {DailyPrice(), MFlowPct(false), CumMFlow(),
                       Pane("On-Balance Volume", 417, 750, false, false, {Line(507, kTeal)}),
                       Pane("OBOS", 750, 1000, false, false,
                            {Hash(100, kGreen), Hash(-100, kGreen), Line(509, kSilver),
                             Line(508, kTeal)})}));
    // Shows the two OBOS arrays in separate panes with the colours the other way round from the
    // view above, so GetSourceColor gives a different answer for 508 in each.
    dv.push_back(View("Overbought/Oversold",
                      {DailyPrice(),
                       Pane("OBOS Short Term", 500, 750, false, true,
                            {Hash(100, kGreen), Hash(-100, kGreen), Line(508, kSilver)}),
                       Pane("OBOS Long Term", 750, 1000, false, true,
                            {Hash(100, kGreen), Hash(-100, kGreen), Line(509, kTeal)})}));
    // Plots 517 together with 518 and 519, the two averages computed from it; the next view does
    // the same with 511 to 513.
    dv.push_back(View("Group Relative Strength",
                      {DailyPrice(),
                       Pane("Group Relative Strength", 500, 1000, false, false,
                            {Line(519, kSilver), Line(518, kSilver), Line(517, kRed)})}));
    dv.push_back(View("Relative Strength",
                      {DailyPrice(),
                       Pane("Relative Strength", 500, 1000, false, false,
                            {Line(513, kSilver), Line(512, kSilver), Line(511, kRed)})}));
    dv.push_back(View("Divergence",
                      {DailyPrice(), MFlowPct(true),
                       Pane("MACD", 750, 1000, false, true,
                            {Hash(10, kGreen), Hash(-10, kGreen),
                             Departure(510, kBlue, kTeal, kNoBorder)})}));
    // Spells out its price pane because it ends at 458, not 500, and lists the bands in grey after
    // the averages, which DailyPrice does not offer.
    dv.push_back(View(
        "Custom",
        {Pane("Price", 0, 458, true, true,
              {Line(502, kMagenta), Line(501, kCyan), Line(500, kRed), Bands(kGrey), Ohlc()}),
         Pane("MACD", 417, 542, false, false, {Departure(510, kBlue, kTeal, kNoBorder)}),
         Pane("MFlow Pct", 542, 625, false, false, {Departure(504, kGreen, kMaroon, kNoBorder)}),
         Pane("Cum MFlow", 292, 750, false, false, {Line(503, kCyan)}),
         Pane("Pct Avg Vol", 750, 1000, false, false,
              {Hash(100, kMaroon), Hash(200, kMaroon), Departure(506, kBlue, kBlack, kMagenta)}),
         Pane("Volume", 917, 1000, false, false, {VolumeBars()}),
         Pane("Relative Strength", 625, 1000, false, false,
              {Line(511, kRed), Line(512, kWhite), Line(513, kWhite)})}));
    dv.push_back(PnFView());

    CMacroSpec weekly = MakeFallbackView();
    // Inserted at the front so the averages come before the price item, as in the daily panes. The
    // keys now refer to the weekly list, so 502 is the 10 average.
    weekly.m_panes[0].m_items.insert(weekly.m_panes[0].m_items.begin(),
                                     {Line(502, kMagenta), Line(501, kCyan), Line(500, kRed)});
    m_views[1].push_back(std::move(weekly));
    m_views[1].push_back(PnFView());

    // Monthly and intraday price views are the reader's fallback view.
    m_views[2].push_back(MakeFallbackView());
    m_views[2].push_back(PnFView());
    // Frames 3 to 6 get this single view and no point and figure view, so every frame of the
    // default has at least one view.
    for (int tf = 3; tf < kMacroTimeFrames; ++tf)
        m_views[tf].push_back(MakeFallbackView());
}

// Returns true when the file is there at the end, whether found or just written.
bool EnsureDefaultMacroFile(const std::string& folder) {
    const std::string path = pv::JoinPath(folder, kDefaultMacroFileName);
    struct stat st;
    // Only existence is tested, not content, so a file the user has changed is left as it is. A
    // stat that fails for whatever reason leads on to the write.
    if (::stat(path.c_str(), &st) == 0)
        return true;
    // An empty folder name has no directory to create, so that step is skipped.
    if (!folder.empty() && !pv::MakeDirs(folder))
        return false;
    // A fresh macro holds the default content, whereas g_chartMacro may already hold something the
    // user loaded.
    const CChartMacro macro;
    pv::ArchiveWriter ar;
    // Write is called directly because it is const and, unlike SaveFile, brings up no message box;
    // a failure reaches the caller as false.
    macro.Write(ar);
    return pv::SaveFileAtomic(path, ar.Data());
}
