#include "chartwnd/ChartViewWnd.h"

#include "chartwnd/ChartDataWnd.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCommands.h"
#include "platform/base/HeapTrim.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/ScrollBarRoom.h"
#include "quotes/FeedSocket.h"
#include "quotes/QuoteRecords.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <algorithm>

CChartView::CChartView(wxWindow* parent, CChartDoc* doc, CChartFrame* frame)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS | wxHSCROLL),
      m_frame(frame), m_core(doc) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_msg.Attach(this);
    m_core.m_hwnd = m_msg.GetSafeHwnd();
    m_core.m_onBlit = [this](const pv::gfx::Rect* r) { Blit(r); };
    m_core.m_isActiveFrame = [this] { return m_frame && m_frame->IsActive(); };
    // Intraday history the quote hub fetched for this view.
    m_msg.On(WM_NEWS_REPLY, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        if (const auto* r = reinterpret_cast<const LOOKUP_REQUEST*>(lParam)) m_core.OnHistoryReply(r->kind, &r->lines);
        return 0;
    });
    // A symbol sent by another window (the stock profile's quote line).
    m_msg.On(WM_LOADSYMBOL, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        if (const char* symbol = reinterpret_cast<const char*>(lParam)) LoadSymbolIntoView(m_core, symbol);
        return 0;
    });
    m_core.OnCreate();
    InstallViewCommands(*this, m_commands);
    InstallDataCommands(*this, m_commands);
    InstallToolCommands(*this, m_commands);
    InstallRecordCommands(*this, m_commands);
    InstallAnnotationCommands(*this, m_commands);
    InstallExportCommands(*this, m_commands);
    InstallPrintCommands(*this, m_commands);
    Bind(wxEVT_PAINT, &CChartView::OnPaint, this);
    Bind(wxEVT_SIZE, &CChartView::OnSize, this);
    Bind(wxEVT_CHAR, &CChartView::OnChar, this);
    // The context menu: a right click at the pointer; the context-menu key
    // and Shift+F10 (taken before the accelerators) 5 pixels inside the
    // view's top-left corner.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        const wxPoint p = e.GetPosition();
        ShowContextMenu(p == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(p));
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if ((key == WXK_F10 && e.GetModifiers() == wxMOD_SHIFT) || (key == WXK_MENU && !e.HasAnyModifiers())) {
            ShowContextMenu(wxPoint(5, 5));
            return;
        }
        e.Skip();
    });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
        TakeKeyboard();
        if (m_frame) m_frame->SetActiveView(this);
        e.Skip();
    });
    // Commands and update events of the context menu: this view's table
    // first, then up to the main frame's router.
    pv::ui::BindOwnerCommands(this, [this] { return &m_commands; });
    BindMouseTools();
}

CChartView::~CChartView() {
    m_core.Tools().SetHost(nullptr);
    // the pointer a drag held goes before the window (the host holds it)
    m_toolHost.reset();
    m_msg.Attach(nullptr);
    m_core.m_onBlit = nullptr;
}

wxBitmap CChartView::ScreenBitmap() const {
    const pv::gfx::Bitmap* buffer = m_core.Buffer();
    if (!m_shown || !buffer || buffer->IsEmpty()) return wxNullBitmap;
    return pv::ui::PictureOf(*buffer);
}

void CChartView::Blit(const pv::gfx::Rect* r) {
    const pv::gfx::Bitmap* buffer = m_core.Buffer();
    if (!buffer || buffer->IsEmpty()) return;
    if (!m_shown) r = nullptr;
    m_shown = true;
    pv::gfx::Rect part = r ? *r : pv::gfx::Rect{0, 0, buffer->Width(), buffer->Height()};
    part.left = std::max(0, part.left);
    part.top = std::max(0, part.top);
    part.right = std::min(buffer->Width(), part.right);
    part.bottom = std::min(buffer->Height(), part.bottom);
    if (part.IsEmpty()) return;
    RefreshRect(wxRect(part.left, part.top, part.Width(), part.Height()), false);
}

void CChartView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    pv::gfx::ImageCanvas* canvas = m_core.BufferCanvas();
    if (!m_shown || !canvas) return;
    // The box goes to the screen straight from the back buffer's pixels, with
    // no copy kept beside them.
    pv::ui::ShowPicture(dc, canvas->GetBitmap(), GetUpdateRegion().GetBox());
}

void CChartView::OnSize(wxSizeEvent& event) {
    const wxSize s = GetClientSize();
    if (s.x > 0 && s.y > 0) {
        // The chart's resolution-dependent drawing reads the screen's size.
        const int display = wxDisplay::GetFromWindow(this);
        const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
        m_core.SetDeviceSize(screen.width, screen.height);
        const pv::gfx::Bitmap* before = m_core.Buffer();
        const long pixelsBefore = before ? long(before->Width()) * before->Height() : 0;
        // The list bands stand above the browse bar that lies over the
        // picture's bottom edge, where the pointer reaches them.
        m_core.SetScrollBarRoom(pv::ui::OverlayScrollBarHeight(this));
        m_core.Resize(s.x, s.y);
        m_core.Paint();
        // A smaller window freed the larger back buffer in the middle of the
        // heap, where the kept reply memory would hold it: its pages go back
        // once the resizing (a tiling, a drag of the border) has settled.
        static bool returnPending = false; // one return for all views resized together
        if (long(s.x) * s.y < pixelsBefore && !returnPending && wxTheApp) {
            returnPending = true;
            wxTheApp->CallAfter([] {
                returnPending = false;
                pv::ReturnFreedMemory();
            });
        }
    }
    event.Skip();
}

void CChartView::OnChar(wxKeyEvent& event) {
    int ch = event.GetKeyCode();
    if (ch == WXK_RETURN || ch == WXK_NUMPAD_ENTER) ch = 13;
    else if (ch == WXK_ESCAPE) ch = 27;
    // With Alt or Ctrl the key is the menus' (a mnemonic, an accelerator),
    // not the start of a symbol.
    if (ch > 126 || event.HasModifiers() || !RunChartKey(m_core, ch, event.ShiftDown())) event.Skip();
}
