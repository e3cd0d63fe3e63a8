#pragma once
// The chart side windows on the toolkit: the chart data window (CPopQuote,
// the contents of the "Chart Quote" and "Chart Area" docking bars), the mini
// table (CMiniTableWnd) and the note window (CNoteWnd). Each paints its core
// (chartwnd/ChartDataWindow.h, MiniTable.h, NoteTip.h) on an image canvas
// and keeps the picture (pv::gfx::KeptPicture): a paint draws it again only
// after the window's Refresh (every change of what it shows ends in one) or
// a new size, else shows the kept pixels.
#include "chartwnd/ChartDataWindow.h"
#include "chartwnd/MiniTable.h"
#include "chartwnd/NoteTip.h"
#include "platform/gfx/KeptPicture.h"

#include <wx/bitmap.h>
#include <wx/minifram.h>
#include <wx/popupwin.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <functional>

namespace pv::gfx {
class Bitmap;
}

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
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // How many paints came and how many of them drew the picture again.
    int Paints() const { return m_paints; }
    int Draws() const { return m_picture.Draws(); }

    CPopQuoteCore& Core() { return m_core; }
    // Told when the wanted size changed (the docking frame lays out again).
    std::function<void(const wxSize&)> onResize;
    // Told on a mouse move while the pop-up flag is set (the flag is cleared).
    std::function<void()> onPopupLeave;

private:
    void OnPaint(wxPaintEvent& event);
    CPopQuoteCore m_core;
    mutable pv::gfx::KeptPicture m_picture;
    int m_paints = 0;
};

class CMiniTableWnd : public wxMiniFrame {
public:
    CMiniTableWnd(wxWindow* parent, const MINI_TABLE& table);
    ~CMiniTableWnd() override;

    CMiniTableCore& Core() { return m_core; }
    wxBitmap Picture() const;
    // The table never changes: only a new size draws it again.
    int Paints() const { return m_paints; }
    int Draws() const { return m_picture.Draws(); }
    // Told when the window goes (the owner view drops it from its list).
    std::function<void(CMiniTableWnd*)> onDestroy;

private:
    void OnPaint(wxPaintEvent& event);
    CMiniTableCore m_core;
    wxWindow* m_body = nullptr;
    mutable pv::gfx::KeptPicture m_picture;
    int m_paints = 0;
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
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    int Paints() const { return m_paints; }
    int Draws() const { return m_picture.Draws(); }
    // One tick of the hide timer (the timer calls it every second).
    void OnTick();

private:
    void Place(const pv::gfx::Rect& r);
    void OnPaint(wxPaintEvent& event);
    CNoteCore m_core;
    wxTimer m_timer;
    mutable pv::gfx::KeptPicture m_picture;
    int m_paints = 0;
};
