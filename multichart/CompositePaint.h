#pragma once
// The composite trend chart's picture: two panes over one date axis (pane 0
// the price bars, pane 1 the current series with its overlays), each with its
// value scale and grid at the right. One routine paints the screen, the
// clipboard copy, image export and the printed page; only the layout differs.
#include "platform/gfx/Canvas.h"

#include <cstdint>
#include <string>

class CCompositeDoc;

struct COMPOSITE_COLOURS {
    std::uint32_t background = 0x000000;
    std::uint32_t text = 0xFFFFFF;
    std::uint32_t grid = 0x008000;
    std::uint32_t line = 0xFFFFFF;
    std::uint32_t average = 0x0000FF;
};

struct COMPOSITE_SCALE {
    int valid = 0;
    double step = 0.0;
    int labels = 0;
    float low = 0.0f;
    float high = 0.0f;
};

struct COMPOSITE_LAYOUT {
    pv::gfx::Rect pane[2];
    pv::gfx::LogFont font;
    COMPOSITE_COLOURS colours;
    double ppb = 1.0;
    int labelWidth = 0;
    int textHeight = 0;
    int charWidth = 0;
    int firstBar = 0;
    int lastBar = 249;
    int visibleCount = 250;
    COMPOSITE_SCALE scale[2];
    int fixedScale = 1;
    bool printing = false;
    // The markers of a tracking on the screen (drawn while `tracking`).
    bool tracking = false;
    pv::gfx::Rect marker[2];
};

// Arial of 8 points for the canvas's resolution, selected, and the label
// width ("100000"), text height and average character width measured with it.
void MeasureCompositeFont(pv::gfx::Canvas& dc, COMPOSITE_LAYOUT* layout);
// The screen layout for a client area of cx by cy.
void CompositeScreenLayout(COMPOSITE_LAYOUT* layout, int cx, int cy);
// A printed page's layout on `printer` (its font measured there), the visible
// bars of the screen, every colour black.
COMPOSITE_LAYOUT CompositePrintLayout(const COMPOSITE_LAYOUT& screen, pv::gfx::Canvas& printer);

int CompositeBarToX(const COMPOSITE_LAYOUT& layout, int bar);
int CompositeBarToLeftX(const COMPOSITE_LAYOUT& layout, int bar);
int CompositeXToBar(const COMPOSITE_LAYOUT& layout, int x);

// The extremes a pane is drawn with (the document's stored ones with the
// fixed scale, else those of the visible bars). A flat pane (low = high) is
// widened around its value and an empty one becomes 0 to 10, so mapping never
// divides by zero.
void CompositePaneExtremes(const CCompositeDoc& doc, const COMPOSITE_LAYOUT& layout, int pane, float* low,
                           float* high);
// The value scale of a pane (step search over the 1-2-5 steps).
COMPOSITE_SCALE CompositeScale(float low, float high, int paneHeight, int textHeight);
// The y of a value in a pane: over the pane's rounded scale when it is valid
// (the labels and grid use the same), else over the extremes.
int CompositeValueY(const COMPOSITE_LAYOUT& layout, int pane, float low, float high, double value);
// The text of a value label for a scale.
std::string CompositeLabelText(const COMPOSITE_SCALE& scale, double value);

// The whole picture (the caller filled the background).
void DrawCompositeChart(pv::gfx::Canvas& dc, const CCompositeDoc& doc, COMPOSITE_LAYOUT& layout);
