/*
 * Holds the state of one hover tip and works out its text, rectangle, lifetime and painting.
 * OnCreate sets the wrap width that later placement measures with. ShowText and ShowLink set the
 * text and link, then share Place, which returns the window rectangle and restarts the tick count.
 * OnTimerTick counts only while a tip is visible, and Paint draws whatever text and link were set
 * last.
 */
#include "chartwnd/NoteTip.h"

#include <algorithm>

pv::gfx::LogFont NoteFont(bool underline) {
    pv::gfx::LogFont lf = pv::gfx::PointFont(80, "MS Sans Serif", 96, pv::gfx::FW_NORMAL);
    lf.underline = underline;
    return lf;
}

// The closing brace is searched for after the opening one. Without a complete, non-empty pair the
// whole text is both shown and link. Text before the brace wins over text after it: "a {u} b"
// shows "a ", "{u} b" shows " b", and "{u}" alone shows "u".
NOTE_TEXT SplitNoteLink(const std::string& text) {
    const std::size_t f = text.find('{');
    const std::size_t b = f == std::string::npos ? std::string::npos : text.find('}', f + 1);
    if (f == std::string::npos || b == std::string::npos || b == f + 1) return {text, text};
    NOTE_TEXT out;
    out.link = text.substr(f + 1, b - f - 1);
    if (f > 0) out.shown = text.substr(0, f);
    else if (b + 1 < text.size()) out.shown = text.substr(b + 1);
    else out.shown = out.link;
    return out;
}

void CNoteCore::OnCreate(pv::gfx::Canvas& dc) {
    const int saved = dc.SaveDC();
    dc.SelectFont(NoteFont(false));
    pv::gfx::TextMetrics tm;
    // If the metrics fail, the previous width stays, which is 6 at first and gives a wrap width of
    // 240.
    if (dc.GetTextMetrics(tm) && tm.tmAveCharWidth > 0) m_avgCharWidth = tm.tmAveCharWidth;
    m_maxWidth = 40 * m_avgCharWidth;
    dc.RestoreDC(saved);
}

pv::gfx::Rect CNoteCore::ShowText(int item, const std::string& text, int x, int y, int altX,
                                  const pv::gfx::Rect& bounds, pv::gfx::Canvas& dc) {
    m_text = text;
    // Paint underlines whenever a link is set, so one left from an earlier tip must go.
    m_link.clear();
    return Place(item, x, y, altX, bounds, dc);
}

pv::gfx::Rect CNoteCore::ShowLink(int item, const std::string& text, int x, int y, int altX,
                                  const pv::gfx::Rect& bounds, pv::gfx::Canvas& dc) {
    const NOTE_TEXT split = SplitNoteLink(text);
    m_text = split.shown;
    m_link = split.link;
    return Place(item, x, y, altX, bounds, dc);
}

pv::gfx::Rect CNoteCore::Place(int item, int x, int y, int altX, const pv::gfx::Rect& bounds, pv::gfx::Canvas& dc) {
    using namespace pv::gfx;
    m_visible = false;
    m_item = item;
    const int saved = dc.SaveDC();
    dc.SelectFont(NoteFont(false));
    Rect measure{0, 0, m_maxWidth, 0};
    dc.DrawText(m_text, measure, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    dc.RestoreDC(saved);
    // Two pixels of margin on each side, matching the inset of the text in Paint.
    const int w = measure.Width() + 4;
    const int h = measure.Height() + 4;
    int left = x;
    if (item < 0) {
        if (altX - w >= bounds.left) left = altX - w;
    } else if (x + w > bounds.right) {
        left = altX - w;
    }
    int top = y;
    if (y < bounds.top) {
        top = bounds.top;
    } else if (y + h > bounds.bottom) {
        // The tip moves up by the overflow only if its top stays below the upper bound. With
        // bounds 0 to 600, y 580 and height 50, the overflow is 30 and the top becomes 550; a tip
        // too tall for that stays at y.
        const int overflow = y + h - bounds.bottom;
        if (overflow < y - bounds.top) top = bounds.bottom - h;
    }
    m_ticks = 0;
    m_visible = true;
    return {left, top, left + w, top + h};
}

bool CNoteCore::OnTimerTick() {
    if (!m_visible) return false;
    if (++m_ticks < 15) return false;
    Hide();
    return true;
}

void CNoteCore::Paint(pv::gfx::Canvas& dc, int w, int h) const {
    using namespace pv::gfx;
    const int saved = dc.SaveDC();
    dc.FillSolidRect({0, 0, w, h}, kTipBack);
    dc.FrameRect({0, 0, w, h}, Brush::Solid(kBlack));
    dc.SetTextColor(kTipText);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(NoteFont(!m_link.empty()));
    Rect r{2, 2, w - 2, h - 2};
    // These are the flags Place measured with, apart from DT_CALCRECT, so the lines break at the
    // same words.
    dc.DrawText(m_text, r, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    dc.RestoreDC(saved);
}
