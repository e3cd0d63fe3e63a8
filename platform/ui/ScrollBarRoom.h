#pragma once
// The least room of a window with scroll bars. GTK lays a scroll bar out in
// no less than its steppers, its slider's least length and its trough's
// borders; a window with scroll bars (a list, a grid, a tree, a multi-line
// text, a scrolled panel) sized smaller than that gives its scroll bars less
// than they need, which GTK reports as criticals
// (gtk_box_gadget_distribute "size >= 0" in GtkScrollbar). A page or pane
// whose room is computed from its parent's size (a parent made small, a bar
// dragged short) is placed through here.
#include <wx/gdicmn.h>
#include <wx/sizer.h>

class wxWindow;

namespace pv::ui {

// Each side of a window with scroll bars is at least this long (the
// toolkit's theme lays both scroll bars out in 46 pixels; a little more).
inline constexpr int kLeastScrolledSide = 50;

// The size `size` grown, where it is smaller, to the least room of scroll bars.
wxSize ScrollBarRoom(const wxSize& size);
// Places `window` at `rect`, each side at least the least room of scroll
// bars: a parent with less room clips it.
void PlaceWithScrollBarRoom(wxWindow* window, const wxRect& rect);
// The least size the toolkit lays `window` out in (a tab strip, a scroll
// bar, a label); (0, 0) for a window without a widget of its own.
wxSize ToolkitLeastSize(wxWindow* window);

// The height of the horizontal scroll bar that GTK lays over the bottom of
// the window's contents (its overlay indicator, which takes the pointer
// there: a chart's lowest list band under it showed no tip), as wide as it
// grows when the pointer nears it; 0 for a window without one. The widened
// height is measured once the toolkit has styled the first indicator asked
// about, which is then told its size again.
int OverlayScrollBarHeight(wxWindow* window);

// A box sizer that lays its windows out in no less than its least size (what
// their own least sizes add up to): in a window made smaller than that they
// are clipped, where a plain box sizer squeezes them below what they need (a
// scroll bar of its own, given a pixel). Use it only where each window's
// least size is set: a window's least size defaults to its best one.
class LeastSizeBoxSizer : public wxBoxSizer {
public:
    using wxBoxSizer::wxBoxSizer;

protected:
    void RepositionChildren(const wxSize& minSize) override;
};

} // namespace pv::ui
