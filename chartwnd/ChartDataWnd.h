#pragma once
// The chart side windows on the toolkit: the chart data window (CPopQuote,
// the contents of the "Chart Quote" and "Chart Area" docking bars), the mini
// table (CMiniTableWnd) and the note window (CNoteWnd). Each paints its core
// (chartwnd/ChartDataWindow.h, MiniTable.h, NoteTip.h) on an image canvas
// and shows the picture.
#include "chartwnd/ChartDataWindow.h"
#include "chartwnd/MiniTable.h"
#include "chartwnd/NoteTip.h"

#include <wx/bitmap.h>
#include <wx/minifram.h>
#include <wx/popupwin.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <functional>

namespace pv::gfx {
class Bitmap;
}

// The toolkit's picture of a canvas bitmap.
wxBitmap ChartCanvasPicture(const pv::gfx::Bitmap& bitmap);

class CPopQuote : public wxWindow {
public:
    explicit CPopQuote(wxWindow* parent, bool area = false);

    // A record of mode 0-7 (CPopQuoteCore::SetData); the bar resizes when the
    // mode changed, else only the values repaint.
    void SetData(int mode, const void* record);
    // Area statistics (null keeps the last).
    void SetMeasure(const AREA_STATS* stats);
    // The client size the bar wants.
    wxSize CalcBarSize() const;
    // The picture of the bar as it paints now.
    wxBitmap Picture() const;

    CPopQuoteCore& Core() { return m_core; }
    // Told when the wanted size changed (the docking frame lays out again).
    std::function<void(const wxSize&)> onResize;
    // Told on a mouse move while the pop-up flag is set (the flag is cleared).
    std::function<void()> onPopupLeave;

private:
    void OnPaint(wxPaintEvent& event);
    CPopQuoteCore m_core;
};

class CMiniTableWnd : public wxMiniFrame {
public:
    CMiniTableWnd(wxWindow* parent, const MINI_TABLE& table);
    ~CMiniTableWnd() override;

    CMiniTableCore& Core() { return m_core; }
    wxBitmap Picture() const;
    // Told when the window goes (the owner view drops it from its list).
    std::function<void(CMiniTableWnd*)> onDestroy;

private:
    void OnPaint(wxPaintEvent& event);
    CMiniTableCore m_core;
    wxWindow* m_body = nullptr;
};

class CNoteWnd : public wxPopupWindow {
public:
    explicit CNoteWnd(wxWindow* owner);

    // Screen coordinates; the tip hides after 15 seconds.
    void ShowText(int item, const std::string& text, int x, int y, int altX);
    void ShowLink(int item, const std::string& text, int x, int y, int altX);
    void HideTip();
    int Item() const { return m_core.m_item; }
    CNoteCore& Core() { return m_core; }
    wxBitmap Picture() const;
    // One tick of the hide timer (the timer calls it every second).
    void OnTick();

private:
    void Place(const pv::gfx::Rect& r);
    void OnPaint(wxPaintEvent& event);
    CNoteCore m_core;
    wxTimer m_timer;
};
