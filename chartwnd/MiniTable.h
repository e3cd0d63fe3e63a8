#pragma once
// The mini table: a small fixed-size tool window over a chart with an
// optional heading and two columns of texts (the Gann days tool shows the
// day counts and their dates in one). This is its size and painting without
// a window toolkit; the window (CMiniTableWnd) takes the computed size as
// both its minimum and maximum and paints through Paint.
#include "platform/gfx/Canvas.h"

#include <string>
#include <vector>

struct MINI_TABLE {
    std::string title = "Gann Days";   // the tool window's caption
    std::string heading;               // empty: no heading row
    std::vector<std::string> left;     // one text per row (the row count)
    std::vector<std::string> right;    // one text per row
};

class CMiniTableCore {
public:
    explicit CMiniTableCore(MINI_TABLE table = {});

    // Computes the size from the texts in the table's font on `dc`;
    // `frameW` x `frameH` is the window's non-client size (raised to at
    // least 8 x 24).
    void Measure(pv::gfx::Canvas& dc, int frameW, int frameH);
    void Paint(pv::gfx::Canvas& dc, int w, int h) const;
    int Rows() const { return static_cast<int>(m_table.left.size()); }

    MINI_TABLE m_table;
    int m_rowHeight = 0;
    int m_leftWidth = 0;
    int m_rightWidth = 0;
    int m_avgCharWidth = 0;
    int m_windowWidth = 0;   // outer size, non-client included
    int m_windowHeight = 0;
    int m_frameW = 8;
    int m_frameH = 24;
};

// "Arial", 8 point, normal weight.
pv::gfx::LogFont MiniTableFont();
// Where the Gann days tool places a table: to the left of the press point
// (screen coordinates), vertically centred on it.
pv::gfx::Point MiniTablePlacement(int pressX, int pressY, const CMiniTableCore& table);
