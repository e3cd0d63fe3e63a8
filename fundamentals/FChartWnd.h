#pragma once
// The fundamental chart window: a child window that shows one graph (a
// title strip over one display, or over a compound display of two parts)
// painted through a Canvas. The owner fills the graph and refreshes the
// window; the window lays the graph out when it is made and empties it when
// it goes. It keeps its picture (pv::gfx::KeptPicture): a paint draws the
// graph again only after the window's Refresh or a new size.
#include "fundamentals/FundGraph.h"
#include "platform/gfx/KeptPicture.h"

#include <wx/bitmap.h>
#include <wx/window.h>

class CFChartWnd : public wxWindow {
public:
    // `core` is the owner's chart state (the window keeps one of its own
    // when null); `compound` asks for the compound layout.
    CFChartWnd(wxWindow* parent, int id = wxID_ANY, CFChartCore* core = nullptr, bool compound = false);
    ~CFChartWnd() override;

    CFChartCore& Core() { return *m_core; }
    // The picture of the graph at the window's size.
    wxBitmap Picture() const;
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // How many paints came and how many of them drew the graph again.
    int Paints() const { return m_paints; }
    int Draws() const { return m_picture.Draws(); }

private:
    void OnPaint(wxPaintEvent&);
    const pv::gfx::Bitmap& CurrentPicture() const;

    CFChartCore m_own;
    CFChartCore* m_core;
    mutable pv::gfx::KeptPicture m_picture;
    int m_paints = 0;
};
