// The chart view's mouse tools over synthetic event sequences: what each mode
// makes on release, the thresholds, one-shot and repeat modes, Escape and a
// lost capture, leaving the plot, the range drag, the rubber figures as XOR
// passes that leave the back buffer as it was (also across a repaint in the
// middle of a drag), the markup editor's tracker, the hover search and the
// address rules of the web links.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartTools.h"
#include "chartwnd/ChartViewCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using chartwnd_test::ChartWndScope;
using pv::gfx::Point;
using pv::gfx::Rect;

using chartwnd_test::SameRgb;

namespace {

// Stands in for the window behind the tools. It does nothing real: each call is written to a plain
// public field, and the tests read those fields or set refuse to steer the next answer.
class FakeHost : public IChartToolHost {
public:
    // The toolkit gives the pointer unless told to refuse it.
    bool TakeCapture() override {
        // Counted before the answer is worked out, so a refused request counts too. The refusal
        // test relies on this when it expects exactly one take from a whole drag.
        ++takes;
        captured = !refuse;
        return captured;
    }
    void ReleaseCapture() override { captured = false; }
    bool HasCapture() const override { return captured; }
    void MarkupEditorMoved() override { ++editorMoves; }
    void OpenUrl(const std::string& url) override { opened.push_back(url); }
    void ShowMenu(int menu, Point) override { menus.push_back(menu); }
    // Keeps the last delay asked for, with 0 meaning stopped. No clock runs here, so a test that
    // wants the timer to fire calls OnPopupTimer itself.
    void StartPopupTimer(int ms) override { timer = ms; }
    void StopPopupTimer() override { timer = 0; }
    bool captured = false;
    bool refuse = false;
    int takes = 0;
    std::vector<std::string> tips;
    // -2 means no tip is up; the m_hideNote callback puts it back to that value. The tips list is
    // not shortened on a hide, so tips.back() is the last tip shown even when none is visible now.
    int tipId = -2;
    bool tipLink = false;
    std::vector<std::string> opened;
    std::vector<int> menus;
    int timer = 0;
    int editorMoves = 0;
};

// What the finished figures asked for, as text ("line 100,150-300,120").
struct Outcomes {
    std::vector<std::string> made;
    // The callbacks hold this pointer, so the object must stay where it is once installed.
    // Callbacks that are not set here, such as closeEditor, are left to the test that needs them.
    void Install(CChartTools& t) {
        ChartToolOutcomes& o = t.Outcomes();
        // Both prefixes are five characters long, so a test can take the first five to tell a stop
        // line from a plain one. The coordinates follow in the order start, end.
        o.addTrendline = [this](int x1, int y1, int x2, int y2, bool stop) {
            made.push_back((stop ? "stop " : "line ") + std::to_string(x1) + "," + std::to_string(y1) + "-" +
                           std::to_string(x2) + "," + std::to_string(y2));
        };
        o.addParallelPair = [this](bool markup) { made.push_back(markup ? "pair markup" : "pair"); };
        o.addMarkup = [this](int mode, const Rect&, Point, Point) { made.push_back("markup " + std::to_string(mode)); };
        o.beginTextBox = [this](const Rect&) { made.push_back("text box"); };
        o.stopLoss = [this](int x1, int x2) {
            made.push_back("stoploss " + std::to_string(x1) + "-" + std::to_string(x2));
            return true;
        };
        o.zoomIn = [this] { made.push_back("zoom in"); };
        o.zoomOut = [this] { made.push_back("zoom out"); };
        o.zoomToSpan = [this](int, int) { made.push_back("zoom span"); };
        o.areaStats = [this](const Rect&, Point, bool first) { made.push_back(first ? "area first" : "area"); };
        o.gannDays = [this](Point) { made.push_back("gann"); };
        // Counted apart from made, because plain mouse moves over the plot ask for this as well.
        // Entries for them in made would upset the tests that expect a single outcome.
        o.popupQuote = [this](Point, int, const CHART_BAR_VALUES&) { ++feeds; };
        o.showChartQuote = [this](bool show) { made.push_back(show ? "quote shown" : "quote hidden"); };
        o.isChartQuoteVisible = [] { return false; };
        o.moveChartQuote = [](Point) {};
    }
    int feeds = 0;
};


// A loaded chart in one 640 x 400 view whose tools run on a fake window.
struct ToolChart {
    // Declared before the view, which is built with its address: members are constructed in this
    // order and destroyed in the reverse one, so the document outlives the view that points to it.
    CChartDoc doc;
    CChartViewCore view{&doc};
    FakeHost host;
    Outcomes out;
    int wholeBlits = 0;
    int partBlits = 0;
    explicit ToolChart(int mode) {
        // A null rectangle means the whole view was copied to the screen, any other one just a
        // part. Set before the first paint, which is why the counters are cleared at the end of
        // the constructor.
        view.m_onBlit = [this](const Rect* r) { r ? ++partBlits : ++wholeBlits; };
        view.OnCreate();
        view.Resize(640, 400);
        // EXPECT and not ASSERT, since a fatal assertion returns from the function and gtest does
        // not allow that in a constructor. After a failed load the test therefore runs on.
        EXPECT_TRUE(doc.LoadSymbol("ZEL", -1));
        // Puts the chart on the back buffer before a tool can draw, so a snapshot taken right
        // after construction shows the chart without a rubber figure.
        view.Paint();
        view.Tools().SetHost(&host);
        view.m_showNote = [this](int id, const std::string& text, int, int, int, bool link) {
            host.tips.push_back(text);
            host.tipId = id;
            host.tipLink = link;
        };
        view.m_hideNote = [this] { host.tipId = -2; };
        out.Install(view.Tools());
        // The choice ends up in g_config, which is global. When a test has two of these charts
        // alive, the one built later sets the tool number for both, so finish with the first
        // before building the second or select its tool again.
        view.Tools().SetTool(mode);
        wholeBlits = partBlits = 0;
    }
    // Puts the global tool number back to none, so that the mode of this chart does not carry over
    // into the next test.
    ~ToolChart() { g_config.SetChartTool(0); }
    CChartTools& T() { return view.Tools(); }
    const CChartLayout& L() const { return view.m_layout; }
    // Returned by value, so the result is a snapshot that later drawing does not change. The tests
    // keep one from before a gesture and compare it with the buffer afterwards.
    pv::gfx::Bitmap Pixels() const { return *view.Buffer(); }
    // Press at a, moves in `steps` steps to b, release at b.
    void Drag(Point a, Point b, int steps = 4, bool release = true) {
        T().OnLButtonDown(a);
        // Multiplies before dividing, so rounding does not add up and the last step lands exactly
        // on b. A distance of 80 in 4 steps gives 20, 40, 60, 80; a distance of 2 gives 0, 1, 1,
        // 2.
        for (int i = 1; i <= steps; ++i)
            T().OnMouseMove({a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps}, true);
        // Without the release the figure stays on the buffer and the gesture stays open, for tests
        // that look at the middle of a drag or end it in another way.
        if (release) T().OnLButtonUp(b);
    }
    Point Mid() const { return {(L().m_plotLeft + L().m_plotRight) / 2, (L().m_plotTop + L().m_plotBottom) / 2}; }
    // The buffer is what a fresh paint of the view gives (nothing left over).
    bool Clean() {
        // The snapshot has to come first, because Paint writes to the same buffer. A figure that
        // is still active is drawn again by Paint, so it does not count as a leftover; the call
        // also leaves the view freshly painted.
        const pv::gfx::Bitmap now = Pixels();
        view.Paint();
        return SameRgb(now, Pixels());
    }
};

} // namespace

TEST(ChartTools, EveryDragModeMakesItsOutcomeAndLeavesTheBufferAsItWas) {
    ChartWndScope scope;
    struct Case {
        int mode;
        int dx, dy;
        const char* made;  // what the release made ("" nothing)
    };
    // Several modes appear on both sides of their threshold. Mode 14 needs width, so 2 by 40 makes
    // nothing, while mode 13 needs height, so 40 by 2 makes nothing. A width of 9 is still too
    // small for the text box of mode 16. Mode 11 makes nothing at any distance.
    const Case cases[] = {
        {1, 80, -30, "line"},       {1, 2, 2, ""},           {1, -80, 20, ""},         // right to left: nothing
        {15, 60, 20, "markup 15"},  {18, 60, -20, "markup 18"}, {14, 50, 40, "markup 14"},
        {14, 2, 40, ""},            {13, 40, 30, "markup 13"}, {13, 40, 2, ""},        {12, 40, 30, "markup 12"},
        {19, 60, 30, "markup 19"},  {19, 60, -30, "markup 19"}, {16, 60, 30, "text box"}, {16, 9, 30, ""},
        {4, 60, 0, "zoom span"},    {4, 3, 10, ""},          {23, 60, 0, "stoploss"},  {23, 3, 0, ""},
        {9, 60, 40, "area first"},  {11, 30, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " by " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        ToolChart chart(c.mode);
        const pv::gfx::Bitmap before = chart.Pixels();
        const Point a = chart.Mid();
        const Point b{a.x + c.dx, a.y + c.dy};
        chart.Drag(a, b, 4, false);
        // Leaves out the two tiny drags, mode 1 by 2,2 and mode 23 by 3,0. The comparison is
        // signed, so the leftward drag of mode 1 by -80,20 gets in through its dy of 20.
        if (c.dx > 3 || c.dy > 3 || c.mode == 11) {
            EXPECT_FALSE(SameRgb(chart.Pixels(), before)) << "no rubber figure on the buffer";
            EXPECT_TRUE(chart.host.captured);
        }
        chart.T().OnLButtonUp(b);
        EXPECT_FALSE(chart.host.captured);
        // This can hold even for a drag that made something, because the callbacks just note text:
        // no line or markup is added to the chart, so the buffer must return to the plain chart.
        EXPECT_TRUE(SameRgb(chart.Pixels(), before)) << "the second XOR pass left pixels behind";
        EXPECT_EQ(chart.wholeBlits, 0) << "a move repainted the whole view";
        const std::string made = chart.out.made.empty() ? "" : chart.out.made.front();
        // Compares just the start of the text, so the table can say "line" without its
        // coordinates.
        EXPECT_EQ(made.substr(0, std::string(c.made).size()), c.made);
        // For an empty expectation the prefix check above compares two empty strings and cannot
        // fail, so an unwanted outcome has to be caught here.
        if (!*c.made) {
            EXPECT_TRUE(chart.out.made.empty());
        }
    }
}

TEST(ChartTools, TrendlineEndsAtTheReleaseWithinThePlotAndTheOneShotReturnsToNoTool) {
    ChartWndScope scope;
    ToolChart chart(1);
    chart.T().SetOneShotTrendline();
    const Point a = chart.Mid();
    // Ends 40 pixels past the right edge of the plot. The expected end has its x pulled back to
    // the edge while its y stays at the release height of a.y - 10; the slope is not worked out
    // again for the shorter line.
    chart.Drag(a, {chart.L().m_plotRight + 40, a.y - 10});
    ASSERT_EQ(chart.out.made.size(), 1u);
    EXPECT_EQ(chart.out.made[0], "line " + std::to_string(a.x) + "," + std::to_string(a.y) + "-" +
                                     std::to_string(chart.L().m_plotRight) + "," + std::to_string(a.y - 10));
    EXPECT_EQ(g_config.GetChartTool(), 0);
    // a press outside the plot arms nothing
    chart.T().SetTool(1);
    chart.T().OnLButtonDown({chart.L().m_plotLeft - 5, a.y});
    EXPECT_FALSE(chart.T().m_lineArmed);
}

TEST(ChartTools, HorizontalLineFollowsTheCursorInsideThePlotAndRepeatsWithTheSwitch) {
    ChartWndScope scope;
    ToolChart chart(5);
    const pv::gfx::Bitmap before = chart.Pixels();
    const Point a = chart.Mid();
    chart.T().OnMouseMove(a, false);
    EXPECT_FALSE(chart.host.captured) << "no button is down: the pointer stays free";
    EXPECT_FALSE(SameRgb(chart.Pixels(), before));
    // leaving the plot erases the line, and so does leaving the view
    chart.T().OnMouseMove({a.x, chart.L().m_plotBottom + 10}, false);
    EXPECT_TRUE(SameRgb(chart.Pixels(), before));
    chart.T().OnMouseMove(a, false);
    EXPECT_FALSE(SameRgb(chart.Pixels(), before));
    chart.T().OnMouseLeave();
    EXPECT_TRUE(SameRgb(chart.Pixels(), before));
    EXPECT_FALSE(chart.T().m_lineArmed);
    chart.T().OnMouseMove(a, false);
    // This tool works on the press: the outcome is there before any release. The line runs from
    // the pressed x to the right edge of the plot at the pressed height.
    chart.T().OnLButtonDown(a);
    ASSERT_EQ(chart.out.made.size(), 1u);
    EXPECT_EQ(chart.out.made[0], "line " + std::to_string(a.x) + "," + std::to_string(a.y) + "-" +
                                     std::to_string(chart.L().m_plotRight) + "," + std::to_string(a.y));
    EXPECT_EQ(g_config.GetChartTool(), 0) << "without the repeat switch the tool ends";
    EXPECT_TRUE(SameRgb(chart.Pixels(), before));

    // with the repeat switch the tool stays, and the line does not come back on that y
    chart.T().ToggleTool(5, true);
    EXPECT_EQ(g_config.GetChartToolRepeat(), 1);
    chart.T().OnMouseMove(a, false);
    chart.T().OnLButtonDown(a);
    EXPECT_EQ(g_config.GetChartTool(), 5);
    // Remembers the row of the line just made. A move along that row draws nothing; the move to
    // a.y + 3 further down draws the line again and sets the field back to 0, which stands for no
    // blocked row.
    EXPECT_EQ(chart.T().m_repeatY, a.y);
    chart.T().OnMouseMove({a.x + 5, a.y}, false);
    EXPECT_TRUE(SameRgb(chart.Pixels(), before));
    chart.T().OnMouseMove({a.x + 5, a.y + 3}, false);
    EXPECT_FALSE(SameRgb(chart.Pixels(), before));
    EXPECT_EQ(chart.T().m_repeatY, 0);
    // any other tool clears the switch
    chart.T().ToggleTool(1, false);
    EXPECT_EQ(g_config.GetChartToolRepeat(), 0);

    // Shares the point a with the first chart, which works because both views have the same size
    // and symbol. From here on the global tool is 24, so the first chart is not used again.
    ToolChart stop(24);
    stop.T().OnMouseMove(a, false);
    stop.T().OnLButtonDown(a);
    ASSERT_EQ(stop.out.made.size(), 1u);
    EXPECT_EQ(stop.out.made[0].substr(0, 5), "stop ");
    EXPECT_EQ(g_config.GetChartTool(), 0);
}

TEST(ChartTools, ParallelToolsFixTheBaseLineThenMakeThePairOnTheSecondPress) {
    ChartWndScope scope;
    for (int mode : {6, 22}) {
        ToolChart chart(mode);
        const pv::gfx::Bitmap before = chart.Pixels();
        const Point a = chart.Mid();
        // The release at the end of this drag does not finish the tool. It fixes the base line and
        // starts a copy that follows the cursor until the next press.
        chart.Drag(a, {a.x + 80, a.y - 40});
        EXPECT_TRUE(chart.T().m_baseFixed);
        EXPECT_TRUE(chart.T().m_copyDrag);
        EXPECT_FALSE(chart.host.captured)
            << "the copy follows the mouse with the button up, the pointer free";
        const int y = chart.T().m_copy[3];
        // The cursor goes 7 pixels below the release point at a.y - 40, and the y values of the
        // copy, held at indexes 1 and 3, must move by the same 7.
        chart.T().OnMouseMove({a.x + 90, a.y - 40 + 7}, false);
        EXPECT_EQ(chart.T().m_copy[3], y + 7);
        // Equal height differences at the ends are what keeps the copy parallel to the base line
        // wherever the cursor takes it.
        EXPECT_EQ(chart.T().m_copy[1] - chart.T().m_copy[3], chart.T().m_base[1] - chart.T().m_base[3]);
        // a.y - 33 is the height of the last move, a.y - 40 + 7, so the press confirms the copy
        // where it already lies.
        chart.T().OnLButtonDown({a.x + 90, a.y - 33});
        ASSERT_EQ(chart.out.made.size(), 1u);
        EXPECT_EQ(chart.out.made[0], mode == 22 ? "pair markup" : "pair");
        EXPECT_FALSE(chart.T().m_baseFixed);
        EXPECT_TRUE(SameRgb(chart.Pixels(), before));
    }
}

TEST(ChartTools, EscapeAndALostCaptureDropTheFigure) {
    ChartWndScope scope;
    ToolChart chart(1);
    const pv::gfx::Bitmap before = chart.Pixels();
    const Point a = chart.Mid();
    chart.Drag(a, {a.x + 50, a.y + 20}, 3, false);
    EXPECT_TRUE(chart.T().OnEscape());
    EXPECT_TRUE(SameRgb(chart.Pixels(), before));
    // The button is still down when Escape is pressed, so its release comes afterwards. It must
    // find nothing armed and make nothing.
    chart.T().OnLButtonUp({a.x + 50, a.y + 20});
    EXPECT_TRUE(chart.out.made.empty());
    EXPECT_FALSE(chart.T().OnEscape()) << "with nothing drawn Escape is the symbol key";

    ToolChart rect(14);
    rect.Drag(a, {a.x + 50, a.y + 20}, 3, false);
    rect.T().OnCaptureLost();
    // The snapshot is from the first chart. It serves here too because both charts show the same
    // symbol at the same size.
    EXPECT_TRUE(SameRgb(rect.Pixels(), before));
    rect.T().OnLButtonUp({a.x + 50, a.y + 20});
    EXPECT_TRUE(rect.out.made.empty());
}

TEST(ChartTools, FibonacciLevelsAndCrosshairLieWhereTheyShould) {
    ChartWndScope scope;
    ToolChart chart(7);
    const pv::gfx::Bitmap before = chart.Pixels();
    const int x = chart.Mid().x;
    chart.Drag({x - 40, 100}, {x + 40, 200});
    const pv::gfx::Bitmap after = chart.Pixels();
    // Looks at 60 pixels well inside the 80 wide drag, and one changed pixel is enough for the row
    // to count.
    auto rowChanged = [&](int y) {
        for (int i = x - 30; i < x + 30; ++i)
            if (after.GetPixel(i, y) != before.GetPixel(i, y)) return true;
        return false;
    };
    // The drag covers 100 rows from 100 to 200. The shares 0, 38.2, 50, 61.8 and 100 percent fall
    // on 100, 138.2, 150, 161.8 and 200, and the fractions are cut off rather than rounded, which
    // gives 138 and 161.
    for (int y : {100, 150, 200, 161, 138}) EXPECT_TRUE(rowChanged(y)) << "no level line at y " << y;
    // Row 120 lies between two levels. A slanted line joining the ends of the drag would cross it
    // at x - 24, inside the scanned pixels, so this also shows that no such line remains.
    EXPECT_FALSE(rowChanged(120));
    // the levels stay on the screen after the release; no record is made
    EXPECT_TRUE(chart.out.made.empty());

    ToolChart cross(11);
    const Point m = cross.Mid();
    const pv::gfx::Bitmap clean = cross.Pixels();
    cross.T().OnLButtonDown(m);
    const pv::gfx::Bitmap drawn = cross.Pixels();
    // Passes when at least one of the two pixels, 14 to the left and 14 to the right of the
    // centre, has changed. Together with the check below this places the start of the arms between
    // 12 and 14 pixels out.
    EXPECT_FALSE(drawn.GetPixel(m.x - 14, m.y) == clean.GetPixel(m.x - 14, m.y) &&
                 drawn.GetPixel(m.x + 14, m.y) == clean.GetPixel(m.x + 14, m.y));
    // the centre stays open
    for (int d = -12; d <= 12; ++d) EXPECT_EQ(drawn.GetPixel(m.x + d, m.y), clean.GetPixel(m.x + d, m.y));
    cross.T().OnMouseMove({m.x + 500, m.y}, true);
    EXPECT_EQ(cross.T().m_current.x, cross.L().m_plotRight) << "the crosshair stays in the plot";
    cross.T().OnLButtonUp({m.x + 500, m.y});
    EXPECT_TRUE(SameRgb(cross.Pixels(), clean));
}

TEST(ChartTools, ZoomPressesSwitchModeAtTheirLimitsAndMarkupToolsWaitForBarFrames) {
    ChartWndScope scope;
    ToolChart chart(2);
    chart.T().OnLButtonDown(chart.Mid());
    EXPECT_EQ(chart.out.made, std::vector<std::string>{"zoom in"});
    EXPECT_EQ(g_config.GetChartTool(), 2);
    // Leaves 16 bars in view, counting both ends, which is below the limit of 20. The next press
    // must then turn zoom in, mode 2, into zoom out, mode 3.
    chart.view.m_layout.m_firstBar = chart.view.m_layout.m_lastBar - 15;
    chart.T().OnLButtonDown(chart.Mid());
    EXPECT_EQ(g_config.GetChartTool(), 3) << "fewer than 20 bars left";

    // letters and numbers open their menus on daily charts
    ToolChart letters(20);
    letters.T().OnLButtonDown(letters.Mid());
    EXPECT_EQ(letters.host.menus, std::vector<int>{kMarkupLetterMenu});
    // on an intraday frame a markup press only arms the pop-up quote
    ToolChart intraday(14);
    // Set straight in the layout, without loading other data: the tools take the frame from there
    // when they decide what a press may do.
    intraday.view.m_layout.m_timeFrame = 4;
    intraday.T().OnLButtonDown(intraday.Mid());
    EXPECT_FALSE(intraday.T().m_shapeArmed);
    EXPECT_EQ(intraday.host.timer, 500);
    EXPECT_TRUE(intraday.T().m_popupArmed);
    // Plays the part of the timer running out while the button is still down. The quote comes up
    // now and goes away on the release.
    intraday.T().OnPopupTimer();
    EXPECT_EQ(intraday.out.made, std::vector<std::string>{"quote shown"});
    intraday.T().OnLButtonUp(intraday.Mid());
    EXPECT_EQ(intraday.out.made.back(), "quote hidden");
    EXPECT_FALSE(intraday.T().IsToolEnabled(23)) << "stop/loss is for bar frames";
}

TEST(ChartTools, RangeDragScrollsOnlyPastItsThresholdAndStopsAtTheEnds) {
    ChartWndScope scope;
    ToolChart chart(0);
    // A reference into the view, so the checks below see each change of the range without fetching
    // the layout again.
    CChartLayout& l = chart.view.m_layout;
    const int n = chart.doc.m_chart.GetBarCount(0);
    // 100 bars with hidden ones on both sides, so there is something to drag in. The drag is
    // allowed because the range does not cover the whole chart.
    chart.T().SetVisibleRange(100, 199);
    chart.wholeBlits = 0;
    EXPECT_TRUE(chart.T().m_dragAllowed);
    EXPECT_EQ(chart.T().CursorFor(), chart_cursor::kOpenHand);
    const Point a = chart.Mid();
    chart.T().OnLButtonDown(a);
    EXPECT_TRUE(chart.T().m_dragging);
    EXPECT_EQ(chart.T().CursorFor(), chart_cursor::kGrabbingHand);
    chart.T().OnMouseMove({a.x - 3, a.y}, true);
    EXPECT_EQ(l.m_lastBar, 199) << "within the threshold nothing moves";
    chart.T().OnMouseMove({a.x - 60, a.y}, true);
    EXPECT_GT(l.m_lastBar, 199) << "dragging to the left brings later bars in";
    // Scrolling moves both ends together. The difference stays at the 99 it had for bars 100 to
    // 199.
    EXPECT_EQ(l.m_lastBar - l.m_firstBar, 99);
    // Far more than the chart has bars for. The range must stop with its last bar on n - 1 and not
    // run past the data.
    chart.T().OnMouseMove({a.x - 5000, a.y}, true);
    EXPECT_EQ(l.m_lastBar, n - 1);
    chart.T().OnLButtonUp({a.x - 5000, a.y});
    EXPECT_FALSE(chart.T().m_dragging);
    EXPECT_FALSE(chart.host.captured);
    // everything shown: no drag, the arrow
    chart.T().SetVisibleRange(0, n - 1);
    EXPECT_FALSE(chart.T().m_dragAllowed);
    EXPECT_EQ(chart.T().CursorFor(), chart_cursor::kArrow);
    // a reversed range or a count below one keeps one bar, never a negative width
    chart.T().SetVisibleRange(300, 200);
    EXPECT_EQ(l.m_firstBar, 300);
    EXPECT_EQ(l.m_lastBar, 300);
    chart.T().ShowLastBars(0);
    EXPECT_EQ(l.m_lastBar - l.m_firstBar, 0);
}

TEST(ChartTools, CursorsFollowTheModeAndTheHover) {
    ChartWndScope scope;
    ToolChart chart(0);
    const Point m = chart.Mid();
    const struct {
        int mode, cursor;
    } table[] = {{1, chart_cursor::kPencil},      {2, chart_cursor::kZoomIn},        {3, chart_cursor::kZoomOut},
                 {4, chart_cursor::kBrackets},    {5, chart_cursor::kDotArrow},      {6, chart_cursor::kParallelPencil},
                 {7, chart_cursor::kLevels},      {8, chart_cursor::kCircleCross},   {9, chart_cursor::kThinCross},
                 {10, chart_cursor::kGannDays},   {11, chart_cursor::kHollowCross},  {16, chart_cursor::kHollowCross},
                 {23, chart_cursor::kBrackets},   {24, chart_cursor::kDefault}};
    for (const auto& t : table) {
        chart.T().SetTool(t.mode);
        // The cursor depends on the pointer being inside the plot, so choosing the tool is not
        // enough; a move has to tell the tools where the pointer is.
        chart.T().OnMouseMove(m, false);
        EXPECT_EQ(chart.T().CursorFor(), t.cursor) << "mode " << t.mode;
        // Leaves the plot before the next mode is set, which takes off a line that follows the
        // cursor without a button, as in mode 5.
        chart.T().OnMouseMove({chart.L().m_plotRight + 20, m.y}, false);
    }
    chart.T().SetTool(1);
    chart.T().OnMouseMove({chart.L().m_plotRight + 20, m.y}, false);
    EXPECT_EQ(chart.T().CursorFor(), chart_cursor::kArrow) << "the pencil only inside the plot";
}

TEST(ChartTools, HoverFindsTrendlinesAndIndicatorsAndLetsGoWhenLeft) {
    ChartWndScope scope;
    ToolChart chart(0);
    CKestroChart& c = chart.doc.m_chart;
    const CChartLayout& l = chart.L();
    // a horizontal trendline through the middle of the plot with a note
    auto t = std::make_unique<CTrendline>();
    CKestroDay d1, d2;
    // The line starts and ends five bars in from the edges of the view, so the middle of the plot,
    // where the test points, lies well between its ends.
    c.GetBarDate(d1, 0, l.m_firstBar + 5);
    c.GetBarDate(d2, 0, l.m_lastBar - 5);
    const int y = chart.Mid().y;
    t->m_startDay = d1;
    t->m_endDay = d2;
    t->m_startPrice = t->m_endPrice = static_cast<float>(l.YToValue(y));
    t->m_note = "support";
    c.m_data.m_trendlines.push_back(std::move(t));
    chart.view.Paint();
    // The height is worked out again from the stored price. The way from pixel to float price and
    // back may round, so the y used to build the line is not taken for granted.
    const Point on{chart.Mid().x, l.ValueToY(c.GetTrendline(0)->m_startPrice)};
    EXPECT_EQ(chart.T().HitTestTrendline(on), 0);
    // A miss gives -1, since 0 is a real index, here that of the one trendline added above. Four
    // pixels off the line is already a miss.
    EXPECT_EQ(chart.T().HitTestTrendline({on.x, on.y + 4}), -1);
    chart.T().OnMouseMove(on, false);
    EXPECT_TRUE(chart.T().m_trendHovered);
    EXPECT_FALSE(chart.host.captured) << "a hover leaves the pointer free";
    EXPECT_EQ(chart.host.tips.back(), "support");
    EXPECT_EQ(chart.T().CursorFor(), chart_cursor::kArrow);
    // a press on a hovered trendline starts nothing
    chart.T().SetTool(1);
    chart.T().OnLButtonDown(on);
    EXPECT_FALSE(chart.T().m_lineArmed);
    chart.T().SetTool(0);
    chart.T().OnMouseMove({on.x, on.y + 6}, false);
    EXPECT_FALSE(chart.T().m_trendHovered);
    EXPECT_FALSE(chart.host.captured);
    EXPECT_EQ(chart.host.tipId, -2) << "the tip is hidden";
    // the pointer leaving the view ends the hover too
    chart.T().OnMouseMove(on, false);
    ASSERT_TRUE(chart.T().m_trendHovered);
    chart.T().OnMouseLeave();
    EXPECT_FALSE(chart.T().m_trendHovered);
    EXPECT_EQ(chart.host.tipId, -2);
    // a semi-log view does not hit a linear line
    chart.view.m_layout.m_semiLog = 1;
    chart.view.Paint();
    // Setting the option does not by itself prove that the pane uses a log scale, so the layout is
    // asked first and the check is skipped if it does not.
    if (chart.view.m_layout.IsPaneLogScale()) {
        EXPECT_EQ(chart.T().HitTestTrendline(on), -1);
    }
    chart.view.m_layout.m_semiLog = 0;

    // indicators only with "Show Indicator Popups"
    chart.view.Paint();
    const int bar = l.XToBar(chart.Mid().x);
    const float* high = c.GetSeries(0, 2);
    const float* low = c.GetSeries(0, 3);
    // Halfway between the high and the low of the bar under the cursor, a point that lies on the
    // drawn price bar whatever the data are.
    const Point priceBar{chart.Mid().x, l.ValueToY((high[bar] + low[bar]) / 2)};
    std::string name;
    g_chartSettings.chartOptions[10] = 0;
    EXPECT_EQ(chart.T().HitTestPlotItem(priceBar, &name), -1);
    g_chartSettings.chartOptions[10] = 1;
    EXPECT_GE(chart.T().HitTestPlotItem(priceBar, &name), 0);
    EXPECT_FALSE(name.empty());
    // The settings are global, so the option is switched off again for the tests that follow.
    g_chartSettings.chartOptions[10] = 0;
}

// A press whose pointer the toolkit refuses (the view is being moved to the
// front) starts nothing: no range drag, no armed line or shape, the
// crosshair taken off again, nothing made. Each press asks once.
TEST(ChartTools, APressWhosePointerIsRefusedStartsNothing) {
    ChartWndScope scope;
    for (int mode : {0, 1, 7, 11, 14, 23}) {
        SCOPED_TRACE(mode);
        ToolChart chart(mode);
        chart.T().SetVisibleRange(100, 199); // a range to drag without a tool
        // Taken after the range was set, so it shows the chart with bars 100 to 199 and any
        // difference later comes from the refused press.
        const pv::gfx::Bitmap before = chart.Pixels();
        chart.host.refuse = true;
        const Point a = chart.Mid();
        chart.Drag(a, {a.x + 60, a.y + 30});
        // The drag goes on with four moves and a release after the refused press, and none of them
        // may ask for the pointer again.
        EXPECT_EQ(chart.host.takes, 1);
        const CChartTools& t = chart.T();
        EXPECT_FALSE(t.m_dragging || t.m_lineArmed || t.m_shapeArmed);
        EXPECT_EQ(chart.L().m_firstBar, 100);
        EXPECT_TRUE(chart.out.made.empty());
        EXPECT_TRUE(SameRgb(chart.Pixels(), before));
    }
}

TEST(ChartTools, TheDataWindowIsFedOnEveryMoveOverThePlot) {
    ChartWndScope scope;
    ToolChart chart(0);
    chart.T().OnMouseMove(chart.Mid(), false);
    chart.T().OnMouseMove({chart.Mid().x + 3, chart.Mid().y}, false);
    EXPECT_EQ(chart.out.feeds, 2);
    chart.T().OnMouseMove({chart.L().m_plotLeft - 2, chart.Mid().y}, false);
    EXPECT_EQ(chart.out.feeds, 2);
    // Feeds once without a mouse move, even though the last move was outside the plot and fed
    // nothing.
    chart.T().RefreshDataWindow();
    EXPECT_EQ(chart.out.feeds, 3);
}

TEST(ChartTools, OnlyWebAddressesOpen) {
    const struct {
        const char* text;
        const char* opened;
    } table[] = {
        {"http://example.com/a", "http://example.com/a"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"www.example.com", "http://www.example.com"},
        {"  www.example.com/x ", "http://www.example.com/x"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"mailto:a@b.c", ""},
        {"/usr/bin/xterm", ""},
        {"http://", ""},
        {"http:///path", ""},
        {"http://a b", ""},
        {"example.com", ""},
        {"", ""},
    };
    for (const auto& t : table) EXPECT_EQ(ChartSafeUrl(t.text), t.opened) << t.text;
    EXPECT_EQ(ChartLinkTarget("Results {http://example.com/r} today"), "http://example.com/r");
    // Empty braces hold no address, so the whole text comes back unchanged, just as it does for a
    // text without braces.
    EXPECT_EQ(ChartLinkTarget("no link {} here"), "no link {} here");
    EXPECT_EQ(ChartLinkTarget("www.example.com"), "www.example.com");
}

TEST(ChartTools, APressOnTheWebAddressOpensOnlyAWebAddressAndTheTipSaysWhenItDoesNot) {
    ChartWndScope scope;
    const struct {
        const char* address;
        const char* opened;
    } table[] = {{"www.example.com/zel", "http://www.example.com/zel"}, {"file:///etc/passwd", ""}};
    for (const auto& t : table) {
        ToolChart chart(1);
        chart.doc.m_chart.m_data.m_webAddress = t.address;
        chart.view.m_layout.m_webShown = 1;
        // Placed by hand, so the test does not depend on where a paint would put the address. The
        // point 20,15 used below lies inside it. No repaint follows that could lay it out anew.
        chart.view.m_layout.m_webRect = {10, 10, 100, 24};
        chart.T().OnMouseMove({20, 15}, false);
        ASSERT_TRUE(chart.T().m_webHovered) << t.address;
        EXPECT_EQ(chart.T().CursorFor(), chart_cursor::kPointingHand);
        chart.T().OnLButtonDown({20, 15});
        EXPECT_FALSE(chart.T().m_lineArmed) << "the press on the address starts no tool";
        if (*t.opened) {
            EXPECT_EQ(chart.host.opened, std::vector<std::string>{t.opened});
        } else {
            // A refused address must not fail silently: nothing is opened, and the last tip has to
            // contain the words "Not opened".
            EXPECT_TRUE(chart.host.opened.empty());
            ASSERT_FALSE(chart.host.tips.empty());
            EXPECT_NE(chart.host.tips.back().find("Not opened"), std::string::npos);
        }
    }
}

// A repaint in the middle of a drag (a live trade making a new high, a part
// repainted under the figure) draws the rubber figure again, so the drag's
// next XOR pass takes it off: no ghost and no line missing afterwards.
TEST(ChartTools, ARepaintInTheMiddleOfADragKeepsTheRubberFigure) {
    ChartWndScope scope;
    for (int mode : {1, 15, 18, 14, 16, 13, 12, 19, 4, 23, 9, 11, 7}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ToolChart chart(mode);
        const pv::gfx::Bitmap before = chart.Pixels();
        const Point a = chart.Mid();
        chart.T().OnLButtonDown(a);
        chart.T().OnMouseMove({a.x + 30, a.y + 15}, true);
        const pv::gfx::Bitmap drawn = chart.Pixels();
        ASSERT_FALSE(SameRgb(drawn, before));
        chart.view.Paint();
        EXPECT_TRUE(SameRgb(chart.Pixels(), drawn)) << "the whole repaint lost the figure";
        // The part covers x from 5 to 20 of a figure that reaches from 0 to 30, so it cuts through
        // it. The figure must be redrawn inside the part alone: an XOR pass over the rest would
        // erase what is still there.
        chart.view.PaintRect({a.x + 5, a.y - 5, a.x + 20, a.y + 40});
        EXPECT_TRUE(SameRgb(chart.Pixels(), drawn)) << "a repaint of a part lost the figure there";
        // Move, repaint, move again: each further pass has to take off the figure at the place
        // where the repaint put it, or pixels would stay behind.
        chart.T().OnMouseMove({a.x + 50, a.y + 25}, true);
        chart.view.Paint();
        chart.T().OnMouseMove({a.x + 60, a.y + 30}, true);
        if (mode == 7) chart.T().OnEscape();  // the levels stay after a release
        else chart.T().OnLButtonUp({a.x + 60, a.y + 30});
        EXPECT_TRUE(SameRgb(chart.Pixels(), before)) << "a figure was left on the buffer";
    }

    // the bars move under a rubber line (a new bar comes in): the line goes
    // where it was drawn
    ToolChart line(1);
    const Point a = line.Mid();
    line.Drag(a, {a.x + 60, a.y - 20}, 3, false);
    // Shifts the view by three bars without telling the tool, which still holds a line it drew
    // over the old picture.
    line.view.m_layout.m_firstBar -= 3;
    line.view.m_layout.m_lastBar -= 3;
    line.view.Paint();
    line.T().OnMouseMove({a.x + 70, a.y - 25}, true);
    line.T().OnLButtonUp({a.x + 70, a.y - 25});
    // The bars are no longer where they were at the start, so no earlier snapshot fits; the buffer
    // is compared with a fresh paint instead.
    EXPECT_TRUE(line.Clean());

    // a horizontal line following the cursor and a parallel pair's base line
    // and copy survive a repaint too
    ToolChart horizontal(5);
    const pv::gfx::Bitmap plain = horizontal.Pixels();
    horizontal.T().OnMouseMove(a, false);
    horizontal.view.Paint();
    horizontal.T().OnMouseMove({a.x, a.y + 10}, false);
    // Escape also reports a dropped figure when no button is down and the line merely follows the
    // cursor.
    EXPECT_TRUE(horizontal.T().OnEscape());
    EXPECT_TRUE(SameRgb(horizontal.Pixels(), plain));

    ToolChart pair(6);
    const pv::gfx::Bitmap pairBefore = pair.Pixels();
    pair.Drag(a, {a.x + 80, a.y - 40});
    ASSERT_TRUE(pair.T().m_copyDrag);
    // Holds both the base line and its copy, so the comparison after the repaint fails if either
    // of them is lost or drawn twice.
    const pv::gfx::Bitmap fixed = pair.Pixels();
    pair.view.Paint();
    EXPECT_TRUE(SameRgb(pair.Pixels(), fixed)) << "the repaint lost the base line or its copy";
    pair.T().OnMouseMove({a.x + 90, a.y - 30}, false);
    pair.T().OnLButtonDown({a.x + 90, a.y - 30});
    EXPECT_EQ(pair.out.made.size(), 1u);
    EXPECT_TRUE(SameRgb(pair.Pixels(), pairBefore));
}

TEST(ChartTools, TrackerHandlesGrabAndDragWithinBounds) {
    const Rect box{100, 100, 200, 150};
    const Rect bounds{0, 0, 640, 400};
    using T = CIRectTracker;
    struct Case {
        Point at;
        int hit;
    };
    // The handles sit outside the box: 3 pixels above a corner or the middle of a side hits one.
    // The point 120,97 is on the border between two handles and moves the box, as the inside does.
    // At 7 pixels out, as with 93,125, nothing is hit.
    const Case hits[] = {
        {{97, 97}, T::hitTopLeft},      {{202, 97}, T::hitTopRight}, {{202, 152}, T::hitBottomRight},
        {{97, 152}, T::hitBottomLeft},  {{150, 97}, T::hitTop},      {{202, 125}, T::hitRight},
        {{150, 152}, T::hitBottom},     {{97, 125}, T::hitLeft},     {{120, 97}, T::hitMiddle},
        {{150, 125}, T::hitMiddle},     {{93, 125}, T::hitNothing},  {{150, 157}, T::hitNothing},
    };
    for (const Case& c : hits) EXPECT_EQ(T::HitTest(box, c.at), c.hit) << c.at.x << "," << c.at.y;
    struct Drag {
        int hit;
        int dx, dy;
        Rect after;
    };
    // The box is 100 by 50. Moved by -500 it stops at left 0 and keeps its width. The top left
    // handle moved by 95,45 would leave 5 by 5, so it stops at 188,138, which keeps 12 by 12. The
    // bottom handle moved by 900 stops at the bound of 400.
    const Drag drags[] = {
        {T::hitMiddle, 30, -20, {130, 80, 230, 130}},
        {T::hitMiddle, -500, 0, {0, 100, 100, 150}},        // stays inside the view
        {T::hitBottomRight, 40, 10, {100, 100, 240, 160}},
        {T::hitTopLeft, 95, 45, {188, 138, 200, 150}},      // no smaller than the least size
        {T::hitLeft, -20, 99, {80, 100, 200, 150}},         // a side handle moves only its side
        {T::hitBottom, 0, 900, {100, 100, 200, 400}},
    };
    for (const Drag& d : drags) {
        // Track gets the box as it was at the start and the whole distance from the press point,
        // not the last small step.
        const Rect r = T::Track(box, d.hit, {0, 0}, {d.dx, d.dy}, bounds);
        EXPECT_EQ(r, d.after) << "hit " << d.hit;
    }
    EXPECT_EQ(TrackerCursor(T::hitTopLeft), chart_cursor::kSizeNWSE);
    EXPECT_EQ(TrackerCursor(T::hitTopRight), chart_cursor::kSizeNESW);
    EXPECT_EQ(TrackerCursor(T::hitMiddle), chart_cursor::kSizeAll);
}

// The markup text box with its tracker: a press on the border moves the box,
// a handle resizes it, Escape puts it back, the markup stored on Enter takes
// the moved box, and a press elsewhere drops the edit; the tracker is drawn
// white over a dark chart and black in black and white.
TEST(ChartTools, TheTrackerMovesAndResizesTheMarkupBox) {
    ChartWndScope scope;
    ToolChart chart(0);
    // Install leaves this callback unset. The press beside the box near the end of this test needs
    // it, because that press closes the edit through it.
    chart.T().Outcomes().closeEditor = [&chart] { CancelMarkupTextEdit(chart.view); };
    const pv::gfx::Bitmap before = chart.Pixels();
    const Point m = chart.Mid();
    const Rect box{m.x - 60, m.y - 20, m.x + 60, m.y + 20};
    OpenMarkupTextEditor(chart.view, box);
    const Rect handle = CIRectTracker::HandleRect(box, CIRectTracker::hitBottomRight);
    EXPECT_EQ(chart.view.BufferCanvas()->GetPixel(handle.left + 2, handle.top + 2), pv::gfx::kWhite);

    // move by the border
    const Point grab{box.left + 20, box.top - 3};
    chart.T().OnMouseMove(grab, false);
    EXPECT_EQ(chart.T().CursorFor(), chart_cursor::kSizeAll);
    chart.T().OnLButtonDown(grab);
    EXPECT_TRUE(chart.T().IsTracking());
    EXPECT_TRUE(chart.host.captured);
    // Four steps of 10,5 add up to the 40,20 by which the box is expected to have moved.
    for (int i = 1; i <= 4; ++i) chart.T().OnMouseMove({grab.x + 10 * i, grab.y + 5 * i}, true);
    chart.T().OnLButtonUp({grab.x + 40, grab.y + 20});
    EXPECT_FALSE(chart.host.captured);
    Rect moved = box;
    moved.Offset(40, 20);
    EXPECT_EQ(RecordState(chart.view).editorRect, moved);
    EXPECT_GE(chart.host.editorMoves, 4) << "the edit box follows every step";
    EXPECT_TRUE(chart.Clean()) << "the tracker left its old place behind";

    // resize by a handle; Escape in the middle puts the box back
    const Rect h = CIRectTracker::HandleRect(moved, CIRectTracker::hitBottomRight);
    chart.T().OnLButtonDown({h.left + 1, h.top + 1});
    // 30 right and 10 down from the press point, which was one pixel inside the handle. The box
    // grows by the distance moved, not to the cursor position.
    chart.T().OnMouseMove({h.left + 31, h.top + 11}, true);
    EXPECT_EQ(RecordState(chart.view).editorRect, (Rect{moved.left, moved.top, moved.right + 30, moved.bottom + 10}));
    EXPECT_TRUE(chart.T().OnEscape());
    // Escape goes back to the box as it was when this drag began, not to the one first opened. The
    // edit itself stays open, so the same handle can be taken again below.
    EXPECT_EQ(RecordState(chart.view).editorRect, moved);
    EXPECT_FALSE(chart.T().IsTracking());
    chart.T().OnLButtonDown({h.left + 1, h.top + 1});
    chart.T().OnMouseMove({h.left + 21, h.top + 1}, true);
    chart.T().OnLButtonUp({h.left + 21, h.top + 1});
    const Rect last{moved.left, moved.top, moved.right + 20, moved.bottom};
    EXPECT_EQ(RecordState(chart.view).editorRect, last);

    // Enter: the markup takes the days and prices of the box where it is now
    const int i = EndMarkupTextEdit(chart.view, 13, "Moved note");
    ASSERT_GE(i, 0);
    const CTrendline& mk = *chart.doc.m_chart.m_markups[static_cast<size_t>(i)];
    CKestroDay left, right;
    // The expected days and prices are worked out from the last box through the view's own
    // conversions, so the check does not depend on the loaded data.
    chart.doc.m_chart.GetBarDate(left, chart.L().m_timeFrame, BarAtX(chart.view, last.left));
    chart.doc.m_chart.GetBarDate(right, chart.L().m_timeFrame, BarAtX(chart.view, last.right));
    EXPECT_EQ(mk.m_startDay.GetYmd(), left.GetYmd());
    EXPECT_EQ(mk.m_endDay.GetYmd(), right.GetYmd());
    EXPECT_FLOAT_EQ(mk.m_startPrice, static_cast<float>(PriceAtY(chart.view, last.top)));
    EXPECT_FLOAT_EQ(mk.m_endPrice, static_cast<float>(PriceAtY(chart.view, last.bottom)));
    EXPECT_TRUE(chart.Clean()) << "the tracker stayed after Enter";

    // a press away from the tracker drops the edit and takes the tracker off
    chart.doc.m_chart.m_markups.clear();
    chart.view.Paint();
    OpenMarkupTextEditor(chart.view, box);
    chart.T().OnLButtonDown({box.right + 40, box.bottom + 40});
    EXPECT_FALSE(RecordState(chart.view).editorOpen);
    EXPECT_FALSE(chart.T().IsTracking());
    chart.T().OnLButtonUp({box.right + 40, box.bottom + 40});
    EXPECT_TRUE(SameRgb(chart.Pixels(), before));

    // black and white: a black tracker
    chart.doc.m_blackWhite = 1;
    // The same box as at the start, so the handle rectangle worked out there still tells where to
    // look for the black pixel.
    OpenMarkupTextEditor(chart.view, box);
    EXPECT_EQ(chart.view.BufferCanvas()->GetPixel(handle.left + 2, handle.top + 2), pv::gfx::kBlack);
    CancelMarkupTextEdit(chart.view);
}
