/*
 * Renders each text into a small bitmap once and answers later draws by copying from it. Draw asks
 * Find for the entry and blits the part that falls inside the box; Find builds a key, looks it up
 * in m_index and renders on a miss. The list m_entries owns the pixels in order of use, while the
 * index holds views and iterators into that list, so the two must change together.
 */
#include "libs/tapeline/TextImageCache.h"

#include "platform/gfx/ImageCanvas.h"

#include <algorithm>

namespace tapeline {

using pv::gfx::Rect;

TextImageCache::TextImageCache(std::size_t bound)
    : m_bound(std::max<std::size_t>(1, bound)), m_measure(std::make_unique<pv::gfx::ImageCanvas>(8, 8)) {
    m_measure->SelectFont(m_font);
}

TextImageCache::~TextImageCache() = default;

void TextImageCache::SetFont(const pv::gfx::LogFont& font) {
    if (font == m_font) return;
    m_font = font;
    m_measure->SelectFont(m_font);
    Clear();
}

void TextImageCache::Clear() {
    m_index.clear();
    m_entries.clear();
}

const TextImageCache::Entry& TextImageCache::Find(std::string_view text, int height, pv::gfx::COLORREF color,
                                                  pv::gfx::COLORREF back) {
    m_key.assign(text);
    m_key += '\0';
    m_key += std::to_string(height) + ',' + std::to_string(color) + ',' + std::to_string(back);
    if (auto it = m_index.find(m_key); it != m_index.end()) {
        // Splicing relinks the node without copying it, so the index's iterator and key view stay
        // valid.
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return *it->second;
    }
    ++m_renders;
    const unsigned format = pv::gfx::DT_SINGLELINE | pv::gfx::DT_NOPREFIX | pv::gfx::DT_VCENTER | pv::gfx::DT_LEFT;
    Entry entry;
    entry.key = m_key;
    entry.textWidth = m_measure->GetTextExtent(text).cx;
    pv::gfx::ImageCanvas canvas(entry.textWidth + 2 * kPad, height, back);
    canvas.SelectFont(m_font);
    canvas.SetBkMode(pv::gfx::TRANSPARENT);
    canvas.SetTextColor(color);
    Rect box{kPad, 0, kPad + entry.textWidth, height};
    canvas.DrawText(text, box, format | pv::gfx::DT_NOCLIP);
    entry.pixels = canvas.GetBitmap();
    m_entries.push_front(std::move(entry));
    // The view must point at the string inside the list node; m_key is overwritten by the next
    // call.
    m_index.emplace(m_entries.front().key, m_entries.begin());
    while (m_entries.size() > m_bound) {
        // The index entry goes first, while the string it views still exists. A bound of at least
        // 1 keeps the new front entry.
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
    return m_entries.front();
}

void TextImageCache::Draw(pv::gfx::Canvas& dc, std::string_view text, const Rect& box, unsigned align,
                          pv::gfx::COLORREF color, pv::gfx::COLORREF back) {
    if (text.empty() || box.IsEmpty()) return;
    const Entry& e = Find(text, box.Height(), color, back);
    const int textX = (align & pv::gfx::DT_RIGHT) ? box.right - e.textWidth : box.left;
    // For a box from 100 to 120 and a text 30 wide, DT_RIGHT gives textX 90 and an image from 86
    // to 124; columns 100 to 120 are copied, starting at source column 14.
    const Rect image{textX - kPad, box.top, textX - kPad + e.pixels.Width(), box.bottom};
    const Rect part = image.Intersect(box);
    if (part.IsEmpty()) return;
    dc.BitBlt(part.left, part.top, part.Width(), part.Height(), e.pixels, part.left - image.left, 0,
              pv::gfx::SRCCOPY);
}

} // namespace tapeline
