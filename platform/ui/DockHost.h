#pragma once
// Docking bars and toolbars of a frame on wxAuiManager: bars with an id, a
// title, the sides they may dock at and an initial place; shown, hidden,
// toggled, floated and docked back; the whole layout saved as a list of
// short texts (one per bar and dock) so that a profile store that cuts long
// values can hold it.
#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class wxAuiToolBar;
class wxBitmap;

namespace pv::ui {

class DockHost;

// What the program adds to its toolbars' buttons: the tip and picture of a
// button made for a command, and the texts that keep each toolbar's buttons
// with the layout. One for the process (SetToolBarCustomiser).
class ToolBarCustomiser {
public:
    virtual ~ToolBarCustomiser() = default;
    // The tip and a picture `size` pixels square; false when the command
    // has no button.
    virtual bool DescribeTool(int command, int size, wxString& tip, wxBitmap& picture) = 0;
    virtual void SaveButtons(DockHost& host,
                             std::vector<std::pair<std::string, std::string>>& out) = 0;
    virtual void LoadButtons(DockHost& host,
                             const std::function<std::string(const std::string&)>& read) = 0;
};

// Sides a bar may dock at (bit mask).
enum DockSides : int {
    kDockNone = 0,
    kDockTop = 1,
    kDockBottom = 2,
    kDockLeft = 4,
    kDockRight = 8,
    kDockAny = 15,
};

struct BarPlace {
    enum Side { Top, Bottom, Left, Right, Floating };
    Side side = Top;
    int column = 0;       // order along the dock row
    int row = 0;          // dock row, 0 nearest the centre
    double share = 1.0;   // share of the row's length
    int thickness = 100;  // height of a top/bottom bar, width of a left/right bar
    wxPoint floatAt;      // screen point of a floating bar
    wxSize floatSize;     // size of a floating bar (default: best size)
    bool vertical = false;
};

// Before a window moves to another parent: every scrolled view in it shows
// plain scroll bars until it shows in its new place, then its overlay scroll
// indicators again. GTK's indicator of a view that is moved (taken off the
// screen and laid out again before it shows) is asked to show while it has
// no window of its own, when the view's position changes (criticals). A
// floating frame's pane is moved through here; a window moved by hand calls
// it first.
void ParkScrolledViews(wxWindow* window);

// The docking manager of a host. Its floating frames are windows of their
// own, without the managed frame's menu bar: a menu key (Alt and a letter)
// typed while one has the keyboard opens the frame's menu, as it does while
// the bar is docked.
class DockManager : public wxAuiManager {
public:
    wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;
};

class DockHost {
public:
    explicit DockHost(wxFrame* frame);
    ~DockHost();
    DockHost(const DockHost&) = delete;
    DockHost& operator=(const DockHost&) = delete;

    wxAuiManager& Manager() { return m_mgr; }
    // The window that fills the centre (the MDI client).
    void SetCentre(wxWindow* centre);

    void AddBar(int id, wxWindow* window, const wxString& title, int sides,
                const BarPlace& place, bool visible);
    // A toolbar docked at the top or bottom (rows count from the centre
    // outward) or at a side; `after` names the toolbar it follows on the
    // same row (0 = starts a row of its own).
    void AddToolBar(int id, wxAuiToolBar* bar, const wxString& title, int sides,
                    BarPlace::Side side, int after, bool visible);

    // Takes a bar out of the layout (its window is left alone).
    void RemoveBar(int id);
    bool HasBar(int id) const;
    wxWindow* GetBarWindow(int id) const;
    wxString GetBarTitle(int id) const;
    std::vector<int> BarIds() const;
    std::vector<int> ToolBarIds() const;
    bool IsBarVisible(int id) const;
    bool IsBarFloating(int id) const;
    void ShowBar(int id, bool show);
    void ToggleBar(int id) { ShowBar(id, !IsBarVisible(id)); }
    // Puts a bar back at the place it was added with, and shows it.
    void DockAtInitialPlace(int id);
    void FloatBar(int id, const wxPoint& at);
    // Puts the shown floating bars over the frame again: they belong above
    // it, and the frame shown or raised after them (at start-up, after a
    // layout that floats bars) would cover them.
    void RaiseFloatingBars();
    // Gives a bar the one window that fills it, laid out at once: a bar
    // floating since the start is shown before its contents come, and
    // nothing else sizes them until the user sizes the bar.
    void SetBarContents(int id, wxWindow* contents);
    wxAuiPaneInfo& Pane(int id);
    // Applies every change (the manager's Update).
    void Update() { m_mgr.Update(); }

    // The layout as key/value texts: "Count" and "Part1".."PartN", each part
    // at most a few hundred characters.
    std::vector<std::pair<std::string, std::string>> SaveLayout();
    // Restores a layout written by SaveLayout; `read` returns a key's value
    // (empty when absent). False when no layout was stored or it was
    // refused; the bars then keep their initial places.
    bool LoadLayout(const std::function<std::string(const std::string&)>& read);

    static std::string PaneName(int id);

    // Toolbar buttons as command ids, 0 for a separator: the ones a toolbar
    // was added with, and its current ones.
    std::vector<int> DefaultToolBarButtons(int id) const;
    std::vector<int> ToolBarButtons(int id) const;
    wxAuiToolBar* GetToolBar(int id) const;
    // Gives a toolbar these buttons. Buttons it held before keep their
    // picture and tip, and its controls are shown again or hidden (never
    // destroyed); other commands get a button from the customiser. Commands
    // without one are left out.
    void SetToolBarButtons(int id, const std::vector<int>& buttons);
    // The button position a point of the toolbar (its client coordinates)
    // stands before; the button count past the last one.
    int ToolBarIndexAt(int id, const wxPoint& at) const;

    static void SetToolBarCustomiser(ToolBarCustomiser* customiser);

private:
    void ApplyPlace(wxAuiPaneInfo& info, const BarPlace& place);

    wxFrame* m_frame;
    DockManager m_mgr;
    struct Bar {
        bool toolbar = false;
        BarPlace place;
        int sides = kDockAny;
        int after = 0;
        std::vector<int> defaults; // toolbar buttons as added
    };
    std::map<int, Bar> m_bars;
    std::vector<int> m_order;
};

} // namespace pv::ui
