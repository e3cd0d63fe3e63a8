/*
 * Puts toolkit-free cores on screen in three wx windows: the chart data bar, the mini table and
 * the note popup. Data goes to a window's core, which also works out the window's size or place;
 * painting then shows a kept picture of the core. The picture is drawn again only when it is stale
 * or its size differs, so a change to a shown bar or note must be followed by that window's
 * Refresh, which marks it stale. Text is measured on one small shared canvas, because sizes are
 * needed before there is anything to paint.
 */
#include "chartwnd/ChartDataWnd.h"

#include "chartwnd/ChartServices.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/SymbolKeys.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/rawbmp.h>

#include <algorithm>

namespace {

// The kept picture of a core at the size `s`, drawn again when it is stale
// or the size changed.
template <typename Core>
const pv::gfx::Bitmap& KeptCorePicture(pv::gfx::KeptPicture& kept, const Core& core, const wxSize& s) {
    // A window not laid out yet can have a client size of 0, so the picture is kept at least 1 x
    // 1.
    const int w = std::max(1, s.x), h = std::max(1, s.y);
    return kept.Current(w, h, pv::gfx::kWhite,
                        [&](pv::gfx::ImageCanvas& canvas) { core.Paint(canvas, w, h); });
}

// A paint of `window`: the kept picture of its core, its pixels put on the
// paint's context as they are.
template <typename Core>
void ShowCorePicture(wxWindow* window, pv::gfx::KeptPicture& kept, const Core& core, const wxSize& s) {
    // wx requires a wxPaintDC in a paint handler, even if nothing is drawn, and forbids one
    // elsewhere; call this from a paint event only.
    wxPaintDC dc(window);
    KeptCorePicture(kept, core, s);
    pv::ui::ShowPicture(dc, kept);
}

// A scratch canvas for measuring text.
pv::gfx::ImageCanvas& MeasureCanvas() {
    // Shared by the windows here, so a core that selects a font on it should restore the state, as
    // CPopQuoteCore does. Its 8 x 8 size does not limit text extents, since nothing is drawn.
    static pv::gfx::ImageCanvas canvas(8, 8);
    return canvas;
}

} // namespace

// ---- the chart data window ----

CPopQuote::CPopQuote(wxWindow* parent, bool area)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE) {
    // Stops the background from being erased before a paint, which would flicker; the core's
    // picture therefore has to cover the whole client.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_core.OnCreate(MeasureCanvas());
    // OnCreate measured for mode 0, so the area bar switches mode here and measures its wider
    // labels before the first size is taken.
    if (area) m_core.SetMeasure(nullptr, &MeasureCanvas());
    SetMinSize(CalcBarSize());
    SetSize(CalcBarSize());
    Bind(wxEVT_PAINT, &CPopQuote::OnPaint, this);
    // The first mouse move over a bar shown as a popup ends it. The flag is cleared before the
    // callback, so a move arriving during the callback does not report it twice.
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        if (m_core.m_popup) {
            m_core.m_popup = 0;
            if (onPopupLeave) onPopupLeave();
        }
        e.Skip();
    });
    Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
        // Codes 33 to 126 are the printable ASCII characters without the space. Other keys, or a
        // missing handler, go on to the default handling through Skip.
        if (g_chartServices.enterSymbol && e.GetKeyCode() > 32 && e.GetKeyCode() < 127 &&
            pv::ui::TypesSymbolCharacter(e))
            g_chartServices.enterSymbol(e.GetKeyCode());
        else
            e.Skip();
    });
}

// The bar is resized, and its owner told, only when the mode changed. Update paints at once
// instead of waiting for the event loop, so quotes keep up while the mouse is dragged.
void CPopQuote::SetData(int mode, const void* record) {
    if (m_core.SetData(mode, record)) {
        SetMinSize(CalcBarSize());
        SetSize(CalcBarSize());
        if (onResize) onResize(CalcBarSize());
    }
    Refresh(false);
    Update();
}

void CPopQuote::SetMeasure(const AREA_STATS* stats) {
    // The core's SetMeasure reports no change, unlike its SetData, so the sizes before and after
    // are compared.
    const wxSize before = CalcBarSize();
    m_core.SetMeasure(stats, &MeasureCanvas());
    if (CalcBarSize() != before) {
        SetMinSize(CalcBarSize());
        SetSize(CalcBarSize());
        if (onResize) onResize(CalcBarSize());
    }
    Refresh(false);
    Update();
}

wxSize CPopQuote::CalcBarSize() const {
    const pv::gfx::Size s = m_core.LayoutSize();
    return {s.cx, s.cy};
}

wxBitmap CPopQuote::Picture() const {
    // Before the first layout the client may have no width; the wanted size stands in for it.
    const wxSize s = GetClientSize().x > 0 ? GetClientSize() : CalcBarSize();
    return pv::ui::PictureOf(KeptCorePicture(m_picture, m_core, s));
}

// Without the Invalidate the next paint would put up the old picture. A `rect` narrows the
// repainted region, but the whole picture is drawn again.
void CPopQuote::Refresh(bool eraseBackground, const wxRect* rect) {
    m_picture.Invalidate();
    wxWindow::Refresh(eraseBackground, rect);
}

void CPopQuote::OnPaint(wxPaintEvent&) {
    ShowCorePicture(this, m_picture, m_core, GetClientSize().x > 0 ? GetClientSize() : CalcBarSize());
    ++m_paints;
}

// ---- the mini table ----

CMiniTableWnd::CMiniTableWnd(wxWindow* parent, const MINI_TABLE& table) : m_core(table) {
    // The 120 x 80 size is provisional: the window has to exist before its caption and border can
    // be measured.
    Create(parent, wxID_ANY, pv::ui::FromCp(table.title), wxDefaultPosition, wxSize(120, 80),
           wxCAPTION | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT);
    m_body = new wxWindow(this, wxID_ANY);
    m_body->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // the frame's decoration: what the window adds around its client
    const wxSize outer = GetSize(), client = GetClientSize();
    // If the outer 120 x 80 left a client of 114 x 52, the decoration passed on would be 6 x 28.
    // The subtraction below takes it off again to get the client size.
    m_core.Measure(MeasureCanvas(), outer.x - client.x, outer.y - client.y);
    const wxSize inner(m_core.m_windowWidth - m_core.m_frameW, m_core.m_windowHeight - m_core.m_frameH);
    // a fixed size: dragging the border changes nothing
    SetMinClientSize(inner);
    SetMaxClientSize(inner);
    SetClientSize(inner);
    m_body->SetSize(inner);
    // The event comes from the body but is handled by a method of the frame, so OnPaint must paint
    // on m_body and not on `this`.
    m_body->Bind(wxEVT_PAINT, &CMiniTableWnd::OnPaint, this);
    m_body->Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
        if (g_chartServices.enterSymbol && e.GetKeyCode() > 32 && e.GetKeyCode() < 127 &&
            pv::ui::TypesSymbolCharacter(e))
            g_chartServices.enterSymbol(e.GetKeyCode());
        else
            e.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

// Runs while the window is being torn down: the receiver can use the pointer to forget the window
// but must not keep it.
CMiniTableWnd::~CMiniTableWnd() {
    if (onDestroy) onDestroy(this);
}

wxBitmap CMiniTableWnd::Picture() const {
    return pv::ui::PictureOf(KeptCorePicture(m_picture, m_core, m_body->GetClientSize()));
}

void CMiniTableWnd::OnPaint(wxPaintEvent&) {
    ShowCorePicture(m_body, m_picture, m_core, m_body->GetClientSize());
    ++m_paints;
}

// ---- the note window ----

CNoteWnd::CNoteWnd(wxWindow* owner) : wxPopupWindow(owner, wxBORDER_NONE), m_timer(this) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_core.OnCreate(MeasureCanvas());
    Bind(wxEVT_PAINT, &CNoteWnd::OnPaint, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
}

// Showing a note while another is up restarts the one-second timer, so the new note gets its full
// first interval.
void CNoteWnd::Place(const pv::gfx::Rect& r) {
    SetSize(r.left, r.top, r.Width(), r.Height());
    Show(true);
    Refresh(false);
    m_timer.Start(1000);
}

// Screen bounds as edges, not as a size: x 100, y 50, 800 x 600 becomes 100, 50, 900, 650. A fixed
// rectangle serves when no top-level window is found.
static pv::gfx::Rect MainWindowBounds(wxWindow* w) {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) top = wxGetTopLevelParent(w);
    const wxRect r = top ? top->GetScreenRect() : wxRect(0, 0, 1280, 1024);
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// Hidden first so that the old note is not seen moving or resizing; Place shows it again at the
// rectangle the core returns.
void CNoteWnd::ShowText(int item, const std::string& text, int x, int y, int altX) {
    Hide();
    Place(m_core.ShowText(item, text, x, y, altX, MainWindowBounds(GetParent()), MeasureCanvas()));
}

void CNoteWnd::ShowLink(int item, const std::string& text, int x, int y, int altX) {
    Hide();
    Place(m_core.ShowLink(item, text, x, y, altX, MainWindowBounds(GetParent()), MeasureCanvas()));
}

// The timer stops first so that no tick reaches a hidden note. Releasing the picture frees its
// memory until the next note is drawn.
void CNoteWnd::HideTip() {
    m_timer.Stop();
    m_core.Hide();
    Hide();
    m_picture.Release();
}

// The core decides when the note has been up long enough; until it returns true the ticks go on.
void CNoteWnd::OnTick() {
    if (m_core.OnTimerTick()) {
        m_timer.Stop();
        Hide();
        m_picture.Release();
    }
}

wxBitmap CNoteWnd::Picture() const {
    return pv::ui::PictureOf(KeptCorePicture(m_picture, m_core, GetClientSize()));
}

void CNoteWnd::Refresh(bool eraseBackground, const wxRect* rect) {
    m_picture.Invalidate();
    wxPopupWindow::Refresh(eraseBackground, rect);
}

void CNoteWnd::OnPaint(wxPaintEvent&) {
    ShowCorePicture(this, m_picture, m_core, GetClientSize());
    ++m_paints;
}
