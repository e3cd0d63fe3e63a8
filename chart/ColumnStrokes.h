#pragma once
// Upright one-pixel strokes of bars narrower than a pixel, gathered per pixel
// column. Strokes that follow one another in the same column with the same
// pen and overlap or touch cover together what one stroke over their union
// covers, so they are drawn as that one stroke: the same pixels, but a column
// that several bars share is stroked once. Only with the plain copy raster
// operation and a solid one-pixel pen (any other would show the overlap or
// the direction); otherwise each stroke is drawn as it comes. The columns'
// strokes are handed to the canvas many at a time (Canvas::UprightStrokes).
#include "platform/gfx/Canvas.h"

class CColumnStrokes {
public:
    explicit CColumnStrokes(pv::gfx::Canvas& dc) : m_dc(dc), m_merge(dc.GetROP2() == pv::gfx::R2_COPYPEN) {}
    ~CColumnStrokes() { Flush(); }
    CColumnStrokes(const CColumnStrokes&) = delete;
    CColumnStrokes& operator=(const CColumnStrokes&) = delete;

    // The stroke MoveTo(x, from), LineTo(x, to) makes: the pixels from `from`
    // towards `to`, `to` left out.
    void Stroke(int x, int from, int to) {
        // as a half-open range [top, bottom)
        const int top = from < to ? from : to + 1, bottom = from < to ? to : from + 1;
        // one that joins the gathered one (most bars at many bars a pixel):
        // its pen was checked when the gathering began, and the pen does not
        // change before a Flush
        if (m_pending && x == m_x && top <= m_bottom && m_top <= bottom && from != to) {
            if (top < m_top) m_top = top;
            if (bottom > m_bottom) m_bottom = bottom;
            return;
        }
        const pv::gfx::Pen& pen = m_dc.GetPen();
        if (!m_merge || pen.style != pv::gfx::PS_SOLID || pen.width > 1) {
            // a styled or wide pen: as it comes
            Flush();
            m_dc.MoveTo(x, from);
            m_dc.LineTo(x, to);
            return;
        }
        if (from == to) return;
        Gather();
        m_pending = true;
        m_x = x;
        m_top = top;
        m_bottom = bottom;
    }
    // Draws what is gathered; call before the pen changes and before anything
    // else is drawn.
    void Flush() {
        Gather();
        if (m_count == 0) return;
        m_dc.UprightStrokes(m_runs, m_count);
        m_count = 0;
    }

private:
    // The gathered stroke to the strokes waiting for the canvas.
    void Gather() {
        if (!m_pending) return;
        m_pending = false;
        if (m_count == kWaiting) {
            m_dc.UprightStrokes(m_runs, m_count);
            m_count = 0;
        }
        int* run = m_runs + 3 * m_count++;
        run[0] = m_x;
        run[1] = m_top;
        run[2] = m_bottom;
    }

    static constexpr int kWaiting = 128;
    pv::gfx::Canvas& m_dc;
    const bool m_merge;
    bool m_pending = false;
    int m_x = 0, m_top = 0, m_bottom = 0;
    int m_count = 0;          // strokes waiting in m_runs
    int m_runs[3 * kWaiting]; // x, from, to of each
};
