#pragma once
// The fundamental chart window: a child window that shows one graph (a
// title strip over one display, or over a compound display of two parts)
// painted through a Canvas. The owner fills the graph and repaints; the
// window lays the graph out when it is made and empties it when it goes.
#include "fundamentals/FundGraph.h"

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
    int Paints() const { return m_paints; }

private:
    void OnPaint(wxPaintEvent&);

    CFChartCore m_own;
    CFChartCore* m_core;
    int m_paints = 0;
};

// A canvas picture as a toolkit bitmap.
wxBitmap FundChartBitmap(const pv::gfx::Bitmap& bitmap);
