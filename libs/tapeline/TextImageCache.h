#pragma once
// Texts kept as pixels: a ticker draws the same short texts over and over
// (a trade's text every time a slide uncovers a few more of its columns, a
// row's symbol and quote fields after every quote change), so each text is
// laid out and rendered once, over its background colour, and later draws
// copy those pixels. Entries are keyed by the text, the box height and the
// two colours, for one font; a new font drops them all. The number of
// entries is bounded (the least recently drawn goes first).
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pv::gfx {
class ImageCanvas;
}

namespace tapeline {

class TextImageCache {
public:
    static constexpr std::size_t kDefaultBound = 1024;

    explicit TextImageCache(std::size_t bound = kDefaultBound);
    ~TextImageCache();
    TextImageCache(const TextImageCache&) = delete;
    TextImageCache& operator=(const TextImageCache&) = delete;

    // The font of the texts; a different one drops every entry.
    void SetFont(const pv::gfx::LogFont& font);
    void Clear();

    // Draws `text` as DrawText(DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER |
    // align) would in `color` over `box` already filled with `back`, clipped
    // to the box (and the canvas's clip). `align` is DT_LEFT or DT_RIGHT.
    void Draw(pv::gfx::Canvas& dc, std::string_view text, const pv::gfx::Rect& box, unsigned align,
              pv::gfx::COLORREF color, pv::gfx::COLORREF back);

    std::size_t Size() const { return m_entries.size(); }
    std::size_t Bound() const { return m_bound; }
    // How many texts were rendered (draws that found no entry).
    long Renders() const { return m_renders; }

private:
    struct Entry {
        std::string key;
        pv::gfx::Bitmap pixels;  // the text at x = kPad, the box's height
        int textWidth = 0;
    };
    // Pixels kept either side of the text, for glyphs that reach past its
    // advance width.
    static constexpr int kPad = 4;

    const Entry& Find(std::string_view text, int height, pv::gfx::COLORREF color, pv::gfx::COLORREF back);

    std::size_t m_bound;
    long m_renders = 0;
    pv::gfx::LogFont m_font;
    std::unique_ptr<pv::gfx::ImageCanvas> m_measure;
    std::list<Entry> m_entries;  // the most recently drawn first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index;
    std::string m_key;
};

} // namespace tapeline
