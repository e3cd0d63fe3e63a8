#pragma once
// The fundamental chart window: a child window that shows one graph (a
// title strip over one display, or over a compound display of two parts)
// painted through a Canvas. The owner fills the graph and refreshes the
// window; the window lays the graph out when it is made and empties it when
// it goes. It keeps its picture (a pv::ui::PictureView): a paint draws the
// graph again only after the window's Refresh or a new size.
#include "fundamentals/FundGraph.h"
#include "platform/ui/PictureView.h"

class CFChartWnd : public pv::ui::PictureView {
public:
    // `core` is the owner's chart state (the window keeps one of its own
    // when null); `compound` asks for the compound layout.
    CFChartWnd(wxWindow* parent, int id = wxID_ANY, CFChartCore* core = nullptr, bool compound = false);
    ~CFChartWnd() override;

    CFChartCore& Core() { return *m_core; }
    // How many paints came (Draws: how many of them drew the graph again).
    int Paints() const { return PaintCount(); }

private:
    // The graph at the window's size, at least 1 x 1.
    void PaintPicture(pv::gfx::ImageCanvas& canvas, int width, int height) override;

    CFChartCore m_own;
    CFChartCore* m_core;
};
