#pragma once
// The rectangle tracker round the chart view's in-place markup text box
// (controls/RectTracker.h: a hatched border with eight resize handles outside
// the box, drawn on the view's back buffer). A press on a handle resizes the
// box, a press on the border moves it; the view's mouse tools drive the drag
// (chartwnd/ChartTools.h) and the edit box follows the tracker.
#include "controls/RectTracker.h"

class CChartViewCore;

// Cursor of a tracker hit (chart_cursor ids; the default one for hitNothing).
int TrackerCursor(int hit);

// The tracker's colour over a view: white on a colour view whose background
// averages below 190 in red, green and blue; black otherwise.
pv::gfx::COLORREF TrackerColour(const CChartViewCore& view);
