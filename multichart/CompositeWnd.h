#pragma once
// The composite trend chart's window: an MDI child over one view that shows
// the view core's picture, takes the series keys (F1-F8, Shift+F1-F12), the
// zoom keys (F9-F12), the context menu (3519: Copy, Print, the "Composite
// Series", Add Overlay, Properties), Copy, Export, Print and Zoom Area, and
// the mouse: the tracking markers with the read-out in the "Chart Quote" bar,
// or, in zoom-area mode, the dragged band.
#include "multichart/CompositeView.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MouseCapture.h"

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>

class wxMenu;

namespace multichart {

// What the window needs of the main frame's "Chart Quote" bar (the main
// frame fills them): the read-out of the bar under the mouse (only while the
// bar shows when onlyIfVisible), the bar shown or hidden, whether it shows,
// and moved to a screen point.
struct COMPOSITE_SERVICES {
    std::function<void(const COMPOSITE_READOUT& readOut, int onlyIfVisible)> setPopupQuote;
    std::function<void(bool show)> showChartQuote;
    std::function<bool()> isChartQuoteVisible;
    std::function<void(int screenX, int screenY)> moveChartQuote;
};
extern COMPOSITE_SERVICES g_compositeServices;

// Where Export writes: the path and the chosen filter (1-5); "" when
// cancelled. The save-file dialog unless a test puts its own.
extern std::function<std::string(wxWindow* parent, int* filterIndex)> g_compositeExportChooser;
// The list and series dialog (CSelectItemDlg); tests put their answers.
extern std::function<bool(wxWindow* parent, SELECT_ITEM_CHOICE& choice)> g_compositeChooser;
// The properties dialog (3586): true on OK with the new colours.
extern std::function<bool(wxWindow* parent, COMPOSITE_COLOURS& colours)> g_compositeProperties;

class CCompositeView : public wxWindow, public pv::ui::CommandTarget {
public:
    CCompositeView(wxWindow* parent, CCompositeDoc* doc);
    ~CCompositeView() override;

    pv::ui::CommandTable& Commands() override { return m_commands; }
    CCompositeViewCore& Core() { return m_core; }
    // The context menu as it shows (tests read it).
    std::unique_ptr<wxMenu> MakeContextMenu();
    // Paints once (the first update) and tells whether it has.
    bool Painted() const { return m_painted; }
    // What the window shows.
    wxBitmap Picture();
    int Repaints() const { return m_repaints; }
    // A view asked to paint shows something new: its picture is drawn again.
    // A paint the toolkit starts by itself (the view uncovered) shows the
    // picture the view kept.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    bool PopupShown() const { return m_popupShown; }

private:
    void Repaint();
    void OnPaint();
    void OnLeftDown(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    void OnPopupTimer();
    void StopTracking();
    void OnCaptureLost();
    void SendReadOut(const wxPoint& at, int onlyIfVisible);
    void AddOverlay();
    void Properties();
    void Copy();
    void Export();
    void Print(bool preview);

    CCompositeViewCore m_core;
    pv::ui::CommandTable m_commands;
    wxTimer m_popupTimer;
    bool m_popupPending = false;
    bool m_popupShown = false;
    wxPoint m_clickPoint;  // screen
    bool m_buttonDown = false;
    bool m_dragging = false;
    wxPoint m_dragStart, m_dragCurrent;
    bool m_painted = false;
    bool m_initialised = false;
    int m_repaints = 0;
    // The pointer from a press (a zoom span or the tracked bar) to its
    // release; losing it ends either.
    pv::ui::MouseCapture m_capture{this, [this] { OnCaptureLost(); }};
};

class CCompositeFrame : public pv::ui::MdiChildFrame, public pv::ui::CommandTarget {
public:
    CCompositeFrame(pv::ui::MdiClient* client, std::unique_ptr<CCompositeDoc> doc);
    // The windows go before the document they show (as CCompareFrame's).
    ~CCompositeFrame() override { DestroyChildren(); }
    CCompositeDoc& Doc() { return *m_doc; }
    CCompositeView* View() const { return m_view; }
    pv::ui::CommandTable& Commands() override { return m_view->Commands(); }

private:
    std::unique_ptr<CCompositeDoc> m_doc;
    CCompositeView* m_view = nullptr;
};

// A new composite chart (empty path: the list dialog, then the server; null
// when cancelled) or an opened ".cmp" file (an empty chart titled by it).
CCompositeFrame* OpenCompositeWindow(pv::ui::MdiClient* client, const std::string& path);

} // namespace multichart
