#pragma once
// The chart view's note window (hover tip): the text of the item under the
// cursor in the tooltip colours, word-wrapped to 40 average characters,
// hidden after 15 seconds; a text with a link between braces is shown
// underlined. This is its state, link split, placement and painting without
// a window toolkit; the window (CNoteWnd) moves, shows and blits.
#include "platform/gfx/Canvas.h"

#include <string>

// The shown text and the link of a tip text: "word {http://x}" shows
// "word " and links "http://x" (see CNoteCore::ShowLink).
struct NOTE_TEXT {
    std::string shown;
    std::string link;
};
NOTE_TEXT SplitNoteLink(const std::string& text);

class CNoteCore {
public:
    // Measures the fonts (average character width, maximum text width).
    void OnCreate(pv::gfx::Canvas& dc);
    // A plain tip, or one whose text may carry a link: the window's screen
    // rectangle, placed within the main window `bounds` by the item index
    // (below 0: left of altX when that fits, else at x; from 0: at x unless
    // that passes the right edge). The caller moves and shows the window
    // there and starts the hide timer.
    pv::gfx::Rect ShowText(int item, const std::string& text, int x, int y, int altX, const pv::gfx::Rect& bounds,
                           pv::gfx::Canvas& dc);
    pv::gfx::Rect ShowLink(int item, const std::string& text, int x, int y, int altX, const pv::gfx::Rect& bounds,
                           pv::gfx::Canvas& dc);
    // Timer 1, every second: true on the 15th tick (hide; the item is -1).
    bool OnTimerTick();
    void Hide() { m_item = -1; m_ticks = 0; m_visible = false; }
    void Paint(pv::gfx::Canvas& dc, int w, int h) const;

    std::string m_text;
    std::string m_link;
    int m_item = -1;
    int m_avgCharWidth = 6;
    int m_maxWidth = 240;
    int m_ticks = 0;
    bool m_visible = false;

private:
    pv::gfx::Rect Place(int item, int x, int y, int altX, const pv::gfx::Rect& bounds, pv::gfx::Canvas& dc);
};

// "MS Sans Serif" 8 point, normal or underlined.
pv::gfx::LogFont NoteFont(bool underline);
// The system tooltip colours the tip paints with.
inline constexpr pv::gfx::COLORREF kTipBack = 0xE1FFFF;
inline constexpr pv::gfx::COLORREF kTipText = 0x000000;
