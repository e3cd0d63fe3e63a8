// The chart view's mouse: presses, moves, releases, the pointer leaving,
// a lost capture and Escape go to the view core's tools; the tools reach the
// window through a host (capture, cursor, menus, the desktop's URL opener,
// the pop-up quote timer).
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartScaleBarWnd.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewWnd.h"

#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MouseCapture.h"

#include <wx/cursor.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace {

// Menus of the letter and number markup tools: command ids and texts.
wxMenu* MarkupMenu(int menu) {
    auto* m = new wxMenu;
    if (menu == kMarkupNumberMenu) {
        for (int i = 0; i < 9; ++i) m->Append(34653 + i, wxString::Format("%d", i + 1));
    } else {
        const char* const letters[] = {"A", "B", "C", "D", "E", "F", "X", "a", "b", "c", "d", "e", "f", "x"};
        for (int i = 0; i < 14; ++i) m->Append(34663 + i, letters[i]);
    }
    return m;
}

class ViewToolHost : public IChartToolHost {
public:
    explicit ViewToolHost(CChartView& view)
        : m_view(view), m_capture(&view, [&view] { view.Tools().OnCaptureLost(); }) {}

    bool TakeCapture() override { return m_capture.Take(); }
    void ReleaseCapture() override { m_capture.Release(); }
    bool HasCapture() const override { return m_capture.Held(); }
    void RefreshCursor() override { m_view.SetCursor(CursorOf(m_view.Tools().CursorFor())); }
    pv::gfx::Point ClientToScreen(pv::gfx::Point p) const override {
        const wxPoint s = m_view.ClientToScreen(wxPoint(p.x, p.y));
        return {s.x, s.y};
    }
    void OpenUrl(const std::string& url) override {
        // the desktop's opener, never a shell: the address is one argument
        pv::ui::OpenWebAddress(pv::ui::FromCp(url));
    }
    void ShowMenu(int menu, pv::gfx::Point p) override {
        std::unique_ptr<wxMenu> m(MarkupMenu(menu));
        const int id = m_view.GetPopupMenuSelectionFromUser(*m, wxPoint(p.x, p.y));
        if (id != wxID_NONE) m_view.Commands().Execute(id);
    }
    void StartPopupTimer(int ms) override {
        if (m_view.m_popupTimer) m_view.m_popupTimer->StartOnce(ms);
    }
    void StopPopupTimer() override {
        if (m_view.m_popupTimer) m_view.m_popupTimer->Stop();
    }
    // A range drag moved the view: the frame's scaling bar follows at once.
    void UpdateScalingBar() override {
        CChartFrame* frame = m_view.GetParentFrame();
        if (CChartScaleBarWnd* bar = frame ? frame->ScaleBar() : nullptr) bar->UpdateBar(false);
    }
    void OpenMarkupEditor(const pv::gfx::Rect& rect) override { m_view.OpenMarkupEditor(rect); }
    void CloseMarkupEditor() override {
        if (m_view.IsMarkupEditorOpen()) m_view.CloseMarkupEditor(0);
    }
    // The tracker moved or resized the box: the edit control follows.
    void MarkupEditorMoved() override { m_view.SyncMarkupEditor(); }

    // The program's cursors by their numbers (platform/ui/Cursors.h): drawn
    // pictures, or the desktop's where one shows the same thing.
    static wxCursor CursorOf(int id) {
        if (id == chart_cursor::kDefault) return wxNullCursor;
        if (id == chart_cursor::kArrow) return wxCursor(wxCURSOR_ARROW);
        return pv::ui::ProgramCursor(id);
    }

private:
    CChartView& m_view;
    pv::ui::MouseCapture m_capture;
};

pv::gfx::Point At(const wxMouseEvent& e) { return {e.GetX(), e.GetY()}; }

} // namespace

void CChartView::BindMouseTools() {
    m_toolHost = std::make_unique<ViewToolHost>(*this);
    m_popupTimer = std::make_unique<wxTimer>(this);
    // the hover tips read the annotation rectangles of the last paint
    m_core.m_layout.m_cacheRects = 1;
    CChartTools& tools = Tools();
    tools.SetHost(m_toolHost.get());
    tools.UpdateDragCursor();
    auto press = [this](wxMouseEvent& e) {
        SetFocus();
        if (m_frame) m_frame->SetActiveView(this);
        Tools().OnLButtonDown(At(e));
        m_toolHost->RefreshCursor();
        // A markup box still open took the press on its tracker: typing goes
        // on in the box, and the press is not passed on, since the toolkit's
        // own press handling would give the keyboard back to the view (Enter
        // then opened Symbol Entry instead of storing the text).
        if (TakeKeyboard()) return;
        e.Skip();
    };
    Bind(wxEVT_LEFT_DOWN, press);
    // the toolkit hands on the second press of a double click as the double
    // click alone: it is that press
    Bind(wxEVT_LEFT_DCLICK, press);
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        Tools().OnLButtonUp(At(e));
        m_toolHost->RefreshCursor();
        e.Skip();
    });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        Tools().OnMouseMove(At(e), e.LeftIsDown());
        m_toolHost->RefreshCursor();
        e.Skip();
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
        Tools().OnMouseLeave();
        m_toolHost->RefreshCursor();
        e.Skip();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        // Escape drops a figure being drawn; otherwise it is the symbol key
        if (e.GetKeyCode() == WXK_ESCAPE && Tools().OnEscape()) return;
        e.Skip();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tools().OnPopupTimer(); }, m_popupTimer->GetId());
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Tools().UpdateDragCursor();
        e.Skip();
    });
}
