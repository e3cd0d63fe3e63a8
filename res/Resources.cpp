/*
 * Loads the XRC resources once and makes the program's small pictures in code: toolbar buttons,
 * the about and splash pictures, alert bells, and the strips for the document tree and list.
 * ToolPicture picks a button's picture by command id: a stock icon first, then a painter from the
 * Drawings table, then a lettered badge, so an id with no entry still gets something to show.
 * Painters draw in a square about 16 units across and never see the pixel size, which goes to
 * DrawnPicture alone. The painter table, the alert colours and the check-state bitmap are built on
 * first use and then shared by later calls.
 */
#include "res/Resources.h"

#include "platform/ui/ClassicIds.h"
#include "platform/ui/Pictures.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

// Declared at global scope on purpose: inside namespace res the same line would name a different
// function and the link would fail.
extern void InitPalvenorXrc();

#include "res/CheckStates.xpm"

namespace res {

using pv::ui::BadgePicture;
using pv::ui::DrawnPicture;
using pv::ui::StockPicture;

// Can be called repeatedly; calls after the first return at once. Anything that loads a window or
// menu from XRC needs this to have run before it.
void LoadResources() {
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the work starts, so a call made from within the loading returns instead of
    // registering the handlers a second time.
    loaded = true;
    pv::ui::AllowClassicCommandIds();
    // The handlers turn XRC nodes into controls and menus, so they must be registered before
    // anything is created from the resources that the next line adds.
    wxXmlResource::Get()->InitAllHandlers();
    InitPalvenorXrc();
}

namespace {

// The palette shared by the painters and badges below. These objects are built during static
// initialisation, so a static initialiser in another source file can't count on them being ready.
const wxColour kInk(40, 40, 48);
const wxColour kBlue(36, 96, 176);
const wxColour kGreen(30, 130, 60);
const wxColour kRed(190, 40, 40);
const wxColour kAmber(210, 140, 20);
const wxColour kTeal(20, 130, 140);
const wxColour kPurple(110, 60, 150);
const wxColour kGrey(110, 110, 120);

using Painter = std::function<void(wxGraphicsContext&)>;

// Strokes with whatever pen the context holds at that moment, so a painter has to set its pen
// before the first call.
void Line(wxGraphicsContext& gc, double x0, double y0, double x1, double y1) {
    gc.StrokeLine(x0, y0, x1, y1);
}

// A small price chart: bars rising to the right.
void Bars(wxGraphicsContext& gc, const wxColour& c) {
    // The pen stays set after the return. Painters that draw over the bars, such as the one for
    // 32983, therefore set their own pen afterwards.
    gc.SetPen(wxPen(c, 1));
    // The top of each bar. As y grows downward, the fall from 7 to 3 reads as a rise: the first
    // bar spans y 7 to 13 and the last 3 to 9.
    const double hs[] = {7, 5, 8, 4, 6, 3};
    for (int i = 0; i < 6; ++i) {
        // Six bars 2.3 apart stand at x 2.5, 4.8 and so on up to 14, which leaves room for the 0.8
        // wide ticks on both sides inside the 16 unit square.
        const double x = 2.5 + i * 2.3;
        Line(gc, x, hs[i], x, hs[i] + 6);
        // The left tick sits 2 below the top of the bar and the right one 4 below, like the open
        // and close marks of a price bar.
        Line(gc, x - 0.8, hs[i] + 2, x, hs[i] + 2);
        Line(gc, x, hs[i] + 4, x + 0.8, hs[i] + 4);
    }
}

// Draws a small window: a white body with a coloured title strip 2.5 high over its top edge. Later
// calls paint over earlier ones, which is how the cascade picture for 57650 gets its front window.
// The pen and brush stay changed on return.
void Window(wxGraphicsContext& gc, double x, double y, double w, double h, const wxColour& c) {
    // ChangeLightness below 100 darkens, so the frame is a deeper shade of the title colour.
    gc.SetPen(wxPen(c.ChangeLightness(60), 1));
    gc.SetBrush(wxBrush(*wxWHITE));
    gc.DrawRectangle(x, y, w, h);
    gc.SetBrush(wxBrush(c));
    gc.DrawRectangle(x, y, w, 2.5);
}

// A sign above 0 adds the upright stroke and makes a plus; 0 and negative values both leave just
// the horizontal stroke.
void Magnifier(wxGraphicsContext& gc, int sign) {
    gc.SetPen(wxPen(kInk, 2));
    gc.SetBrush(wxBrush(wxColour(220, 235, 250)));
    gc.DrawEllipse(1.5, 1.5, 9, 9);
    Line(gc, 9.5, 9.5, 14.5, 14.5);
    gc.SetPen(wxPen(kInk, 1));
    Line(gc, 3.5, 6, 8.5, 6);
    if (sign > 0)
        Line(gc, 6, 3.5, 6, 8.5);
}

// Maps a command id to its painter. The table is built on the first call and handed out by
// reference, so later lookups cost no rebuild. A repeated id in the list would be dropped without
// a word, since a map keeps the first entry for a key. An id absent here falls through to Badge.
std::map<int, Painter>& Drawings() {
    static std::map<int, Painter> d = {
        // Chart toolbar.
        {32944, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 2)); Line(gc, 1.5, 13.5, 14.5, 2.5);
                  gc.SetBrush(wxBrush(kRed)); gc.SetPen(wxPen(kRed, 1)); gc.DrawEllipse(0.5, 12, 3, 3); gc.DrawEllipse(13, 1, 3, 3); }},
        {32983, [](wxGraphicsContext& gc) { Bars(gc, kGrey); gc.SetPen(wxPen(kBlue, 2)); Line(gc, 0.5, 8, 15.5, 8); }},
        {32984, [](wxGraphicsContext& gc) { Bars(gc, kGrey); gc.SetPen(wxPen(kBlue, 2)); Line(gc, 8, 0.5, 8, 15.5); }},
        {32985, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.6)); Line(gc, 1, 10, 12, 1); Line(gc, 4, 15, 15, 6); }},
        {32945, [](wxGraphicsContext& gc) { Magnifier(gc, 1); }},
        {32943, [](wxGraphicsContext& gc) { Magnifier(gc, -1); }},
        {32940, [](wxGraphicsContext& gc) { wxPen p(kBlue, 1, wxPENSTYLE_SHORT_DASH); gc.SetPen(p); gc.SetBrush(*wxTRANSPARENT_BRUSH);
                  // The dashed box has the same bounds as the lens drawn after it, so the lens
                  // covers its middle and just the corners of the box stay visible.
                  gc.DrawRectangle(1.5, 1.5, 9, 9); Magnifier(gc, 1); }},
        {32911, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1.6)); gc.SetBrush(*wxTRANSPARENT_BRUSH);
                  gc.DrawRoundedRectangle(1, 5, 8, 6, 3); gc.DrawRoundedRectangle(7, 5, 8, 6, 3); }},
        {32881, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kGrey, 1)); Line(gc, 1.5, 1, 1.5, 15); Line(gc, 1, 14.5, 15, 14.5);
                  gc.SetPen(wxPen(kGreen, 1.6)); wxGraphicsPath p = gc.CreatePath(); p.MoveToPoint(2, 13);
                  // A logarithmic curve scaled to the axes: dividing by log 13 makes the last
                  // step, i = 12, end exactly at (14, 2). At i = 3 the ratio is about 0.54, so the
                  // point is (5, 7.05), already past half the height after a quarter of the width.
                  for (int i = 1; i <= 12; ++i) { p.AddLineToPoint(2 + i, 13 - 11 * std::log(1.0 + i) / std::log(13.0)); }
                  gc.StrokePath(p); }},
        {32938, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); Line(gc, 4.5, 1, 4.5, 15); Line(gc, 11.5, 2, 11.5, 14);
                  gc.SetBrush(wxBrush(kGreen)); gc.DrawRectangle(2.5, 4, 4, 7); gc.SetBrush(wxBrush(kRed)); gc.DrawRectangle(9.5, 5, 4, 6); }},
        {32951, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.4)); for (int i = 0; i < 3; ++i) { Line(gc, 1 + i * 5, 4 + i * 3, 4 + i * 5, 7 + i * 3); Line(gc, 4 + i * 5, 4 + i * 3, 1 + i * 5, 7 + i * 3); }
                  gc.SetPen(wxPen(kRed, 1.4)); gc.SetBrush(*wxTRANSPARENT_BRUSH); gc.DrawEllipse(6, 1, 3.5, 3.5); }},
        {32998, [](wxGraphicsContext& gc) { Window(gc, 1, 3, 14, 10, kTeal); gc.SetPen(wxPen(kInk, 1)); Line(gc, 3, 8, 13, 8); Line(gc, 3, 10.5, 10, 10.5); }},
        {33860, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.6)); Line(gc, 1, 13, 14, 3); gc.SetPen(wxPen(kRed, 2)); Line(gc, 8, 8, 15, 15); Line(gc, 15, 8, 8, 15); }},
        {36904, [](wxGraphicsContext& gc) { Bars(gc, kGrey); gc.SetPen(wxPen(kRed, 1.6, wxPENSTYLE_SHORT_DASH)); Line(gc, 0.5, 13, 15.5, 13); }},
        {34643, [](wxGraphicsContext& gc) { gc.SetBrush(wxBrush(kAmber)); gc.SetPen(*wxTRANSPARENT_PEN); const double w[] = {4, 8, 12, 7, 3};
                  // Rows are 3 apart and 2.2 high, which leaves a gap of 0.8; the fifth one ends
                  // at y 15.7, just inside the square.
                  for (int i = 0; i < 5; ++i) gc.DrawRectangle(1, 1.5 + i * 3, w[i], 2.2); }},
        // Window toolbar.
        {57651, [](wxGraphicsContext& gc) { Window(gc, 1, 1, 14, 6.5, kBlue); Window(gc, 1, 8.5, 14, 6.5, kBlue); }},
        {57652, [](wxGraphicsContext& gc) { Window(gc, 1, 1, 6.5, 14, kBlue); Window(gc, 8.5, 1, 6.5, 14, kBlue); }},
        {57650, [](wxGraphicsContext& gc) { Window(gc, 1, 1, 9, 8, kGrey); Window(gc, 3.5, 3.5, 9, 8, kGrey); Window(gc, 6, 6, 9, 8, kBlue); }},
        {32991, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1.6)); Line(gc, 1, 5, 1, 1); Line(gc, 1, 1, 5, 1); Line(gc, 11, 1, 15, 1); Line(gc, 15, 1, 15, 5);
                  Line(gc, 15, 11, 15, 15); Line(gc, 15, 15, 11, 15); Line(gc, 5, 15, 1, 15); Line(gc, 1, 15, 1, 11); }},
        {33757, [](wxGraphicsContext& gc) { gc.SetBrush(wxBrush(kGreen)); gc.SetPen(*wxTRANSPARENT_PEN); wxGraphicsPath p = gc.CreatePath();
                  p.MoveToPoint(3, 2); p.AddLineToPoint(13, 8); p.AddLineToPoint(3, 14); p.CloseSubpath(); gc.FillPath(p); }},
        {36858, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); gc.SetBrush(wxBrush(kGrey)); gc.DrawRoundedRectangle(1, 4, 14, 10, 1.5);
                  gc.DrawRectangle(5, 2, 5, 2.5); gc.SetBrush(wxBrush(wxColour(200, 220, 240))); gc.DrawEllipse(5, 6, 6, 6); }},
        {32907, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.8)); gc.SetBrush(*wxTRANSPARENT_BRUSH); wxGraphicsPath p = gc.CreatePath();
                  // Arc angles are in radians from the positive x axis, and clockwise on screen
                  // because y grows downward. Going from 0.6 to 5.8 leaves a gap of about 62
                  // degrees at the right, and the arc ends near (12.9, 5.4), under the arrowhead
                  // that follows.
                  p.AddArc(8, 8, 5.5, 0.6, 5.8, true); gc.StrokePath(p); gc.SetBrush(wxBrush(kBlue)); wxGraphicsPath a = gc.CreatePath();
                  a.MoveToPoint(15, 3); a.AddLineToPoint(15, 8); a.AddLineToPoint(10, 6); a.CloseSubpath(); gc.FillPath(a); }},
        // Standard toolbar.
        {32877, [](wxGraphicsContext& gc) { Window(gc, 1, 1, 14, 14, kBlue); Bars(gc, kGreen); }},
        {32922, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.5)); Line(gc, 1, 12, 5, 8); Line(gc, 5, 8, 9, 10); Line(gc, 9, 10, 15, 3);
                  gc.SetPen(wxPen(kRed, 1.5)); Line(gc, 1, 8, 6, 11); Line(gc, 6, 11, 10, 6); Line(gc, 10, 6, 15, 9); }},
        {32924, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kGreen, 1.5)); Line(gc, 1, 13, 15, 3); gc.SetPen(wxPen(kAmber, 1.5)); Line(gc, 1, 10, 15, 8);
                  gc.SetPen(wxPen(kGrey, 1)); Line(gc, 0.5, 15.5, 15.5, 15.5); }},
        {32901, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(*wxWHITE, 1)); gc.SetBrush(wxBrush(kBlue)); wxGraphicsPath p = gc.CreatePath(); p.MoveToPoint(8, 8);
                  // Starting the path at the centre makes the arc join to it with a straight edge,
                  // and closing the path adds the other edge of the slice. This slice runs from 0
                  // to 4.2 radians, about two thirds of the circle; the amber one takes up at 4.2
                  // and goes on to 6.283, a full turn.
                  p.AddArc(8, 8, 7, 0, 4.2, true); p.CloseSubpath(); gc.DrawPath(p); gc.SetBrush(wxBrush(kAmber)); wxGraphicsPath q = gc.CreatePath();
                  q.MoveToPoint(8, 8); q.AddArc(8, 8, 7, 4.2, 6.283, true); q.CloseSubpath(); gc.DrawPath(q); }},
        {33606, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kPurple, 1.6)); Line(gc, 1, 12, 6, 6); Line(gc, 6, 6, 10, 9); Line(gc, 10, 9, 15, 2);
                  gc.SetPen(wxPen(kGrey, 1, wxPENSTYLE_SHORT_DASH)); Line(gc, 1, 14, 15, 5); }},
        {32912, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kGrey, 1)); gc.SetBrush(wxBrush(*wxWHITE)); gc.DrawRectangle(1.5, 1.5, 13, 13);
                  // The grid is 13 high, so steps of 3.25 divide it into four equal rows with
                  // lines at y 4.75, 8 and 11.25.
                  for (int i = 1; i < 4; ++i) { Line(gc, 1.5, 1.5 + i * 3.25, 14.5, 1.5 + i * 3.25); }
                  Line(gc, 6, 1.5, 6, 14.5); Line(gc, 10.5, 1.5, 10.5, 14.5); }},
        {32897, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kGrey, 1)); gc.SetBrush(wxBrush(*wxWHITE)); gc.DrawRectangle(2.5, 1.5, 11, 13);
                  gc.SetPen(wxPen(kBlue, 1)); for (int i = 0; i < 5; ++i) Line(gc, 4.5, 4 + i * 2.2, 11.5, 4 + i * 2.2); }},
        {32885, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); gc.SetBrush(wxBrush(kTeal)); wxGraphicsPath p = gc.CreatePath();
                  // The same funnel outline is written out again for 32884 and 33611. A change to
                  // its shape has to be made in all three for the buttons to keep matching.
                  p.MoveToPoint(1, 2); p.AddLineToPoint(15, 2); p.AddLineToPoint(9.5, 8); p.AddLineToPoint(9.5, 14); p.AddLineToPoint(6.5, 12); p.AddLineToPoint(6.5, 8); p.CloseSubpath(); gc.DrawPath(p);
                  gc.SetPen(wxPen(kAmber, 1.6)); Line(gc, 10, 15, 15, 10); }},
        {32884, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); gc.SetBrush(wxBrush(kTeal)); wxGraphicsPath p = gc.CreatePath();
                  p.MoveToPoint(1, 2); p.AddLineToPoint(15, 2); p.AddLineToPoint(9.5, 8); p.AddLineToPoint(9.5, 14); p.AddLineToPoint(6.5, 12); p.AddLineToPoint(6.5, 8); p.CloseSubpath(); gc.DrawPath(p); }},
        {33611, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); gc.SetBrush(wxBrush(kAmber)); wxGraphicsPath p = gc.CreatePath();
                  p.MoveToPoint(1, 2); p.AddLineToPoint(15, 2); p.AddLineToPoint(9.5, 8); p.AddLineToPoint(9.5, 14); p.AddLineToPoint(6.5, 12); p.AddLineToPoint(6.5, 8); p.CloseSubpath(); gc.DrawPath(p);
                  gc.SetPen(wxPen(kBlue, 1.6)); Line(gc, 10, 15, 15, 10); }},
        {32878, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kGreen, 2)); for (int i = 0; i < 3; ++i) { Line(gc, 1.5, 3.5 + i * 4.5, 3, 5 + i * 4.5); Line(gc, 3, 5 + i * 4.5, 5.5, 2 + i * 4.5); }
                  gc.SetPen(wxPen(kInk, 1)); for (int i = 0; i < 3; ++i) Line(gc, 7, 3.5 + i * 4.5, 15, 3.5 + i * 4.5); }},
        {32886, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); for (int i = 0; i < 4; ++i) Line(gc, 1, 3 + i * 3.3, 10, 3 + i * 3.3);
                  gc.SetPen(wxPen(kAmber, 2.2)); Line(gc, 9, 14, 15, 8); }},
        {32928, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kGrey, 1)); gc.SetBrush(wxBrush(wxColour(20, 30, 40))); gc.DrawRectangle(1, 2, 14, 10);
                  gc.SetPen(wxPen(wxColour(90, 220, 110), 1)); Line(gc, 3, 5, 9, 5); Line(gc, 3, 8, 12, 8); gc.SetPen(wxPen(kGrey, 1.5)); Line(gc, 8, 12, 8, 15); Line(gc, 4, 15, 12, 15); }},
        {32926, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kGrey, 1)); gc.SetBrush(wxBrush(*wxWHITE)); gc.DrawRectangle(1.5, 1.5, 13, 13);
                  gc.SetBrush(wxBrush(kBlue)); gc.DrawEllipse(3, 3, 4, 4); gc.SetPen(wxPen(kInk, 1)); Line(gc, 8.5, 4, 13, 4); Line(gc, 3, 9.5, 13, 9.5); Line(gc, 3, 12, 11, 12); }},
        {32927, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1.4)); gc.SetBrush(wxBrush(*wxWHITE)); gc.DrawEllipse(1.5, 1.5, 13, 13);
                  Line(gc, 8, 8, 8, 4); Line(gc, 8, 8, 11, 9.5); }},
        {33872, [](wxGraphicsContext& gc) { Magnifier(gc, 0); }},
        {34447, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kAmber.ChangeLightness(70), 1)); gc.SetBrush(wxBrush(kAmber)); wxGraphicsPath p = gc.CreatePath();
                  p.MoveToPoint(1, 4); p.AddLineToPoint(6, 4); p.AddLineToPoint(7.5, 2.5); p.AddLineToPoint(15, 2.5); p.AddLineToPoint(15, 13.5); p.AddLineToPoint(1, 13.5); p.CloseSubpath(); gc.DrawPath(p);
                  gc.SetPen(wxPen(*wxWHITE, 1)); Line(gc, 3, 8, 13, 8); }},
        // Worklist toolbar.
        {32904, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); for (int i = 0; i < 3; ++i) Line(gc, 1, 3 + i * 4, 8, 3 + i * 4);
                  gc.SetPen(wxPen(kGreen, 2)); Line(gc, 11.5, 5, 11.5, 14); Line(gc, 7, 9.5, 16, 9.5); }},
        {32906, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); for (int i = 0; i < 3; ++i) Line(gc, 1, 3 + i * 4, 8, 3 + i * 4);
                  gc.SetPen(wxPen(kBlue, 2)); Line(gc, 9, 8, 15, 8); Line(gc, 12, 5, 15, 8); Line(gc, 12, 11, 15, 8); }},
        {32903, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); for (int i = 0; i < 3; ++i) Line(gc, 1, 3 + i * 4, 8, 3 + i * 4);
                  gc.SetPen(wxPen(kRed, 2)); Line(gc, 9, 5, 15, 11); Line(gc, 15, 5, 9, 11); }},
        {32905, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); for (int i = 0; i < 3; ++i) Line(gc, 1, 3 + i * 4, 8, 3 + i * 4);
                  gc.SetPen(wxPen(kRed, 2)); Line(gc, 9, 9.5, 15, 9.5); }},
        // Markup toolbar.
        {34421, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.5)); gc.SetBrush(*wxTRANSPARENT_BRUSH); gc.DrawRectangle(2, 3, 12, 10); }},
        {34431, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.5)); gc.SetBrush(*wxTRANSPARENT_BRUSH); gc.DrawRoundedRectangle(2, 3, 12, 10, 3); }},
        {34423, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.5)); gc.SetBrush(*wxTRANSPARENT_BRUSH); gc.DrawEllipse(1.5, 3, 13, 10); }},
        {34652, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.5)); gc.SetBrush(*wxTRANSPARENT_BRUSH); wxGraphicsPath p = gc.CreatePath();
                  // With y growing downward, angles between about 3.14 and 6.28 lie above the
                  // centre, so this arc bulges upward, with its top at y 5.5.
                  p.AddArc(8, 12, 6.5, 3.3, 6.1, true); gc.StrokePath(p); }},
        {34432, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.6)); Line(gc, 2, 14, 14, 2); }},
        {34662, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.6)); Line(gc, 1, 10, 10, 1); Line(gc, 6, 15, 15, 6); }},
        {34645, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kBlue, 1.6)); Line(gc, 2, 14, 13, 3); gc.SetBrush(wxBrush(kBlue)); wxGraphicsPath p = gc.CreatePath();
                  // The shaft stops at (13, 3), inside this triangle, so its blunt end is hidden
                  // and the tip at (15, 1) stays sharp.
                  p.MoveToPoint(15, 1); p.AddLineToPoint(13.5, 7); p.AddLineToPoint(9, 2.5); p.CloseSubpath(); gc.FillPath(p); }},
        {34648, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); gc.SetBrush(wxBrush(wxColour(240, 150, 170))); wxGraphicsPath p = gc.CreatePath();
                  p.MoveToPoint(2, 10); p.AddLineToPoint(9, 3); p.AddLineToPoint(14, 8); p.AddLineToPoint(8, 14); p.AddLineToPoint(5, 14); p.CloseSubpath(); gc.DrawPath(p); }},
        {34649, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1)); gc.SetBrush(wxBrush(kBlue)); gc.DrawRectangle(1.5, 1.5, 13, 13);
                  gc.SetBrush(wxBrush(*wxWHITE)); gc.DrawRectangle(4, 1.5, 8, 5); gc.DrawRectangle(4, 9, 8, 5.5); }},
        {36733, [](wxGraphicsContext& gc) { gc.SetPen(wxPen(kInk, 1.2)); gc.SetBrush(wxBrush(*wxWHITE)); wxGraphicsPath p = gc.CreatePath();
                  // Each quadratic curve reaches just halfway to its control point, so the lids
                  // pass through y 4.5 and 11.5 at the middle. That leaves one unit above and
                  // below the pupil, which spans 5.5 to 10.5.
                  p.MoveToPoint(1, 8); p.AddQuadCurveToPoint(8, 1, 15, 8); p.AddQuadCurveToPoint(8, 15, 1, 8); gc.DrawPath(p); gc.SetBrush(wxBrush(kBlue)); gc.DrawEllipse(5.5, 5.5, 5, 5); }},
    };
    return d;
}

// The last resort of ToolPicture. The id ranges and the single cases don't overlap, so the order
// of the tests doesn't matter; a new range must keep clear of the others. The labels count from
// the start of each range: 32890 gives "4", since 32890 - 32887 + 1 is 4.
wxBitmap Badge(int id, int size) {
    // Numbered and lettered buttons.
    if (id >= 32887 && id <= 32895)
        return BadgePicture(size, wxString::Format("%d", id - 32887 + 1), kTeal);
    if (id >= 33025 && id <= 33032)
        return BadgePicture(size, wxString::Format("F%d", id - 33025 + 1), kGrey);
    // Continues the function key labels in a separate id range: 32871 gives F9 and 32874 gives
    // F12, while the range above covers F1 to F8.
    if (id >= 32871 && id <= 32874)
        return BadgePicture(size, wxString::Format("F%d", id - 32871 + 9), kPurple);
    // Digits 1 to 8 again, as in the first range, so the badge colour is what tells the two sets
    // of buttons apart.
    if (id >= 36859 && id <= 36866)
        return BadgePicture(size, wxString::Format("%d", id - 36859 + 1), kBlue);
    switch (id) {
    case 34424: return BadgePicture(size, "A", *wxWHITE, kBlue);
    case 34650: return BadgePicture(size, "1", *wxWHITE, kBlue);
    case 34651: return BadgePicture(size, "a", *wxWHITE, kBlue);
    case 32875: return BadgePicture(size, ">", kGreen);
    case 32876: return BadgePicture(size, "<", kGreen);
    case 34227: return BadgePicture(size, "+", kGreen);
    case 33739: return BadgePicture(size, "-", kRed);
    case 32989: return BadgePicture(size, "Ab", kAmber);
    case 34613: return BadgePicture(size, "LB", kTeal);
    case 34216: return BadgePicture(size, "EPS", kPurple);
    case 34292: return BadgePicture(size, "T", kGrey);
    case 36970: return BadgePicture(size, "US", kRed);
    // An id nobody has drawn shows as a question mark, which makes a missing entry easy to spot on
    // a toolbar.
    default: return BadgePicture(size, "?", kGrey);
    }
}

} // namespace

// To give a new command a picture, add a painter to Drawings or a case to Badge; a stock icon
// found here wins over both.
wxBitmap ToolPicture(int id, int size) {
    // The desktop's own icons where one fits.
    const char* stock = nullptr;
    switch (id) {
    case 57601: stock = wxART_FILE_OPEN; break;
    case 57634: stock = wxART_COPY; break;
    case 57637: stock = wxART_PASTE; break;
    case 57607: stock = wxART_PRINT; break;
    case 57664: stock = wxART_INFORMATION; break;
    }
    if (stock) {
        wxBitmap b = StockPicture(stock, size);
        // The desktop theme may lack the icon, so an invalid bitmap falls through to the other
        // sources. The five stock ids have no painter and no badge of their own, so for them that
        // ends in the question mark.
        if (b.IsOk())
            return b;
    }
    auto& d = Drawings();
    auto it = d.find(id);
    if (it != d.end())
        return DrawnPicture(size, it->second);
    return Badge(id, size);
}

wxBitmap AboutPicture(int size) {
    return DrawnPicture(size, [](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(kBlue.ChangeLightness(60), 0.5));
        // The gradient runs straight down from a lighter blue, as values above 100 lighten, to the
        // plain blue at y 16.
        gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, 0, 16, kBlue.ChangeLightness(140), kBlue));
        gc.DrawRoundedRectangle(0.5, 0.5, 15, 15, 3);
        gc.SetPen(wxPen(*wxWHITE, 1.2));
        Line(gc, 2.5, 12, 6, 7.5);
        Line(gc, 6, 7.5, 9, 9.5);
        Line(gc, 9, 9.5, 13.5, 3.5);
    });
}

wxBitmap SplashPicture() {
    const int w = 440, h = 260;
    wxImage image(w, h);
    // Drawing goes into an image in memory. If no context can be made, the picture is still
    // returned at its full size, just without any drawing.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (gc) {
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, w, h, wxColour(18, 40, 78), wxColour(36, 96, 176)));
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->DrawRectangle(0, 0, w, h);
        // A faint chart across the picture.
        gc->SetPen(wxPen(wxColour(255, 255, 255, 60), 2));
        wxGraphicsPath p = gc->CreatePath();
        p.MoveToPoint(0, h - 40);
        // Points 40 pixels apart, with smaller y meaning higher, so the line climbs from 220 at
        // the left edge. The eleventh point falls on x 440, the right edge, and the twelfth on
        // 480, so the line runs out of the picture instead of stopping short.
        const double ys[] = {200, 185, 192, 160, 170, 140, 150, 118, 126, 96, 104, 80};
        for (int i = 0; i < 12; ++i)
            p.AddLineToPoint(40.0 * (i + 1), ys[i]);
        gc->StrokePath(p);
        wxFont big(wxFontInfo(30).Family(wxFONTFAMILY_SWISS).Bold());
        gc->SetFont(big, *wxWHITE);
        gc->DrawText("KESTRO", 49, 140);
        wxFont small(wxFontInfo(11).Family(wxFONTFAMILY_SWISS));
        gc->SetFont(small, wxColour(210, 225, 245));
        gc->DrawText("Technical analysis of stocks", 52, 190);
    }
    // The context writes its drawing back to the image at the latest when it is destroyed, so it
    // must go before the image is converted to a bitmap.
    gc.reset();
    return wxBitmap(image);
}

wxBitmap AlertPicture(int state, int size) {
    // Built on the first call, by which time the palette constants it copies are normally ready.
    static const wxColour colours[4] = {wxColour(150, 150, 150), kGreen, kAmber, kRed};
    // The mask folds any value into the four colours, so the index can't leave the array: 4 gives
    // grey again and -1 gives red.
    const wxColour c = colours[state & 3];
    return DrawnPicture(size, [c](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(c.ChangeLightness(60), 1));
        gc.SetBrush(wxBrush(c));
        wxGraphicsPath p = gc.CreatePath();
        p.MoveToPoint(8, 1.5);
        p.AddQuadCurveToPoint(3, 2, 3.5, 9);
        p.AddLineToPoint(2, 12);
        p.AddLineToPoint(14, 12);
        p.AddLineToPoint(12.5, 9);
        p.AddQuadCurveToPoint(13, 2, 8, 1.5);
        gc.DrawPath(p);
        // The clapper, drawn last with the same pen and brush, hangs from the rim at y 12.
        gc.DrawEllipse(6.5, 12, 3, 3);
    });
}

namespace {

// A strip of `count` pictures `size` pixels square on magenta (its mask),
// each drawn by `draw` into its square.
wxBitmap PictureStrip(int count, int size, const std::function<void(wxDC&, int, const wxRect&)>& draw) {
    // One row of equal squares, the layout an image list can cut up by index. The painter gets
    // strip coordinates, so it must add the square's x and y to every point, and nothing clips it:
    // a stroke past the square lands in the neighbour's picture.
    wxBitmap strip(count * size, size, 24);
    {
        wxMemoryDC dc(strip);
        dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
        dc.Clear();
        for (int i = 0; i < count; ++i)
            draw(dc, i, wxRect(i * size, 0, size, size));
    }
    // The mask is made after the block above has closed, because a bitmap should not be selected
    // into a DC while its mask is set. The bitmap takes ownership of the mask. Pure magenta
    // becomes transparent, so no picture may use it as a drawing colour.
    strip.SetMask(new wxMask(strip, wxColour(255, 0, 255)));
    return strip;
}

} // namespace

// The order of the cases is the order of the squares in the strip, so code that picks a picture by
// index depends on it. A sixth picture needs both a new case and a higher count, as the default
// takes every index from 4 up.
wxBitmap DocumentTreePictures() {
    return PictureStrip(5, 16, [](wxDC& dc, int i, const wxRect& r) {
        const wxColour ink(64, 64, 64), paper(*wxWHITE), folder(232, 200, 96), funnel(70, 110, 190);
        // The pen is set afresh for each picture and each case sets its own brush, since the DC
        // carries both over from the square before.
        dc.SetPen(wxPen(ink));
        switch (i) {
        case 0: // a document sheet with lines of text
            dc.SetBrush(wxBrush(paper));
            dc.DrawRectangle(r.x + 3, r.y + 1, 10, 14);
            for (int y = 4; y < 13; y += 3)
                dc.DrawLine(r.x + 5, r.y + y, r.x + 11, r.y + y);
            break;
        case 1: // a clipboard with a list
            dc.SetBrush(wxBrush(wxColour(180, 140, 90)));
            dc.DrawRectangle(r.x + 2, r.y + 2, 12, 14);
            dc.SetBrush(wxBrush(paper));
            dc.DrawRectangle(r.x + 4, r.y + 4, 8, 10);
            dc.SetBrush(wxBrush(ink));
            dc.DrawRectangle(r.x + 6, r.y + 1, 4, 3);
            for (int y = 6; y < 13; y += 2)
                dc.DrawLine(r.x + 5, r.y + y, r.x + 11, r.y + y);
            break;
        case 2: // a closed folder
            dc.SetBrush(wxBrush(folder));
            dc.DrawRectangle(r.x + 1, r.y + 3, 6, 3);
            dc.DrawRectangle(r.x + 1, r.y + 5, 14, 9);
            break;
        case 3: { // an open folder
            dc.SetBrush(wxBrush(folder.ChangeLightness(85)));
            dc.DrawRectangle(r.x + 1, r.y + 3, 6, 3);
            dc.DrawRectangle(r.x + 1, r.y + 5, 13, 9);
            dc.SetBrush(wxBrush(folder));
            // The slanted front is drawn over the darker back, which makes the folder look open.
            // The braces round this case are required: without them the jump to the default label
            // would cross the initialisation of this array.
            const wxPoint flap[] = {
                {r.x + 3, r.y + 8}, {r.x + 15, r.y + 8}, {r.x + 13, r.y + 13}, {r.x + 1, r.y + 13}};
            dc.DrawPolygon(4, flap);
            break;
        }
        default: { // a filter funnel
            dc.SetBrush(wxBrush(funnel));
            const wxPoint shape[] = {{r.x + 1, r.y + 2},  {r.x + 14, r.y + 2}, {r.x + 9, r.y + 8},
                                     {r.x + 9, r.y + 14}, {r.x + 6, r.y + 12}, {r.x + 6, r.y + 8}};
            dc.DrawPolygon(6, shape);
            break;
        }
        }
    });
}

wxBitmap DocumentListPictures() {
    return PictureStrip(2, 14, [](wxDC& dc, int i, const wxRect& r) {
        // Nothing is drawn, so the square stays magenta and the mask makes it fully transparent;
        // it still keeps its place, which puts the chart at index 1.
        if (i == 0) return; // blank
        // a small chart: an axis and a rising line
        dc.SetPen(wxPen(wxColour(64, 64, 64)));
        dc.DrawLine(r.x + 1, r.y + 1, r.x + 1, r.y + 12);
        dc.DrawLine(r.x + 1, r.y + 12, r.x + 13, r.y + 12);
        dc.SetPen(wxPen(wxColour(0, 128, 0), 2));
        const wxPoint line[] = {
            {r.x + 3, r.y + 10}, {r.x + 6, r.y + 6}, {r.x + 8, r.y + 8}, {r.x + 12, r.y + 3}};
        dc.DrawLines(4, line);
    });
}

// Callers share this one bitmap through the reference, so it should be treated as read only.
const wxBitmap& CheckStatePictures() {
    // Made once, on first use (the toolkit is up then), and kept to the end:
    // a bitmap must not outlive the toolkit's shutdown in a static's destructor.
    static const wxBitmap* pictures = new wxBitmap(check_states_xpm);
    return *pictures;
}

} // namespace res
