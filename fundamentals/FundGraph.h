#pragma once
// The fundamental bar chart without its window: the graph (a title, data
// groups of values with a label per index and a bar style per index of
// group 0, and the list of components that lay it out) and the chart's
// layout and painting onto a Canvas. A single layout is a title strip over
// one display; the compound layout is a title strip over a display of two
// parts, group 0 against the left scale and group 1 against the right.
#include "platform/gfx/Canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace fund {
inline constexpr pv::gfx::COLORREF kChartGrey = pv::gfx::RGB(192, 192, 192);
inline constexpr pv::gfx::COLORREF kNavy = pv::gfx::RGB(0, 0, 128);
// One colour (fill kind 2) or a shading from the first to the second (3).
inline constexpr int kFillOne = 2;
inline constexpr int kFillTwo = 3;
} // namespace fund

struct FUND_BAR_STYLE {
    pv::gfx::COLORREF first = fund::kNavy;
    pv::gfx::COLORREF second = fund::kNavy;
    int fill = fund::kFillOne;
    friend bool operator==(const FUND_BAR_STYLE&, const FUND_BAR_STYLE&) = default;
};

// One component of the graph's layout; -1 in a rectangle side means the
// window's full extent on that side.
struct FUND_COMPONENT {
    enum Kind { Title, Display, Compound } kind = Title;
    int left = -1, top = 0, right = -1, bottom = -1;
    pv::gfx::COLORREF background = fund::kChartGrey;
    unsigned style = 0;           // the display's graph style code (upper half of the style word)
    int group = -1;               // a display limited to one data group; -1 all
    // Compound: the two parts' scales (selector 0 and 1) and displays.
    std::vector<FUND_COMPONENT> parts;
    int scale = -1;
};

class CFundGraph {
public:
    std::string m_title;
    std::vector<FUND_COMPONENT> m_components;

    // Deletes the data (values, labels, styles, title); the layout stays.
    void Empty();
    // Deletes the data and every component.
    void Reset();
    void SetValue(int group, int index, std::optional<double> value);
    std::optional<double> Value(int group, int index) const;
    void SetLabel(int index, const std::string& label);
    std::string Label(int index) const;
    void SetStyle(int index, const FUND_BAR_STYLE& style);
    FUND_BAR_STYLE Style(int index) const;
    int Groups() const { return static_cast<int>(m_values.size()); }
    // The indexes of the longest group (the bars of a display).
    int Indexes() const;

private:
    std::vector<std::vector<std::optional<double>>> m_values;
    std::vector<std::string> m_labels;
    std::vector<FUND_BAR_STYLE> m_styles;
};

// The chart window's state: the graph, three strings owners may write, the
// compound flag and the title height.
class CFChartCore {
public:
    CFundGraph m_graph;
    std::string m_strings[3];
    int m_compound = 0;
    int m_titleHeight = 20;

    // The layout of a new window: the graph is reset, then gets the title
    // strip (`measuredTitle` pixels high, 20 without a measure) and the
    // single or compound display.
    void Create(std::optional<int> measuredTitle);
    // The window went: the graph is reset.
    void Destroy() { m_graph.Reset(); }
    // The title font: "Times New Roman", 10 points at the canvas's resolution.
    static pv::gfx::LogFont TitleFont(const pv::gfx::Canvas& dc);
    // Measures the title font on a canvas (its text height), nothing when
    // the canvas gives no height.
    static std::optional<int> MeasureTitle(pv::gfx::Canvas& dc);
    // Draws the component list into width x height.
    void Paint(pv::gfx::Canvas& dc, int width, int height) const;
    // The bar rectangles of the last paint of a display (for tests).
    mutable std::vector<pv::gfx::Rect> m_bars;
};
