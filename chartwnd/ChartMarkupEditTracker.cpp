/*
 * Picks the look of the tracker round a chart's text box: a resize or move cursor for the part
 * under the mouse, and black or white to stand out from the view's background.
 */
#include "chartwnd/ChartMarkupEditTracker.h"

#include "chartwnd/ChartTools.h"
#include "chartwnd/ChartViewCore.h"

int TrackerCursor(int hit) {
    using namespace chart_cursor;
    switch (hit) {
    case CIRectTracker::hitTopLeft:
    case CIRectTracker::hitBottomRight: return kSizeNWSE;
    case CIRectTracker::hitTopRight:
    case CIRectTracker::hitBottomLeft: return kSizeNESW;
    case CIRectTracker::hitTop:
    case CIRectTracker::hitBottom: return kSizeNS;
    case CIRectTracker::hitLeft:
    case CIRectTracker::hitRight: return kSizeWE;
    case CIRectTracker::hitMiddle: return kSizeAll;
    default: return kDefault;
    }
}

pv::gfx::COLORREF TrackerColour(const CChartViewCore& view) {
    const pv::gfx::COLORREF v = view.m_layout.GetViewColor();
    // Integer division drops the fraction: 200, 190 and 179 average to 189, which gives white on a
    // colour view, while 200, 190 and 180 give 190 and black.
    const int average = (static_cast<int>(v & 0xFF) + static_cast<int>((v >> 8) & 0xFF) +
                         static_cast<int>((v >> 16) & 0xFF)) / 3;
    return view.m_color && average < 190 ? pv::gfx::kWhite : pv::gfx::kBlack;
}
