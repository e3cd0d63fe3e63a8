#pragma once
// The drawing layer's colours and pictures as the toolkit's: a COLORREF
// (0x00BBGGRR) as a wxColour, a canvas's picture (or a box of it) as a 24-bit
// wxBitmap, and a picture (a box of it, or a kept one) put on a paint.
// Inline, so that the shared libraries, which link nothing of the window
// layer, use them too.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/gfx/KeptPicture.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/rawbmp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace pv::ui {

inline wxColour ColourOf(std::uint32_t ref) {
    return wxColour(static_cast<unsigned char>(ref & 0xFF), static_cast<unsigned char>((ref >> 8) & 0xFF),
                    static_cast<unsigned char>((ref >> 16) & 0xFF));
}

// The part of `picture` within `box` as a toolkit bitmap of the part's size;
// a part with no pixels gives a black 1 x 1 bitmap.
inline wxBitmap PictureOf(const pv::gfx::Bitmap& picture, const pv::gfx::Rect& box) {
    const pv::gfx::Rect part = box.Intersect(pv::gfx::Rect{0, 0, picture.Width(), picture.Height()});
    const int w = std::max(1, part.Width()), h = std::max(1, part.Height());
    wxBitmap out(w, h, 24);
    wxNativePixelData data(out);
    if (!data) return out;
    wxNativePixelData::Iterator row(data);
    if (part.IsEmpty()) {
        row.Red() = row.Green() = row.Blue() = 0;
        return out;
    }
    for (int y = part.top; y < part.bottom; ++y) {
        wxNativePixelData::Iterator p = row;
        const std::uint32_t* src = picture.Data() + static_cast<std::size_t>(y) * picture.Width() + part.left;
        for (int x = 0; x < w; ++x, ++p) {
            p.Red() = static_cast<unsigned char>((src[x] >> 16) & 0xFF);
            p.Green() = static_cast<unsigned char>((src[x] >> 8) & 0xFF);
            p.Blue() = static_cast<unsigned char>(src[x] & 0xFF);
        }
        row.OffsetY(data, 1);
    }
    return out;
}

// The whole picture as a toolkit bitmap (1 x 1 black for an empty one).
inline wxBitmap PictureOf(const pv::gfx::Bitmap& picture) {
    return PictureOf(picture, pv::gfx::Rect{0, 0, picture.Width(), picture.Height()});
}

// Puts the part `box` of `picture` (a paint's update box, say) on a paint's
// context at the same place: straight from the pixels where the context draws
// with Cairo (nothing is copied beside them), else as a bitmap of the part.
inline void ShowPicture(wxDC& dc, const pv::gfx::Bitmap& picture, const wxRect& box) {
    const pv::gfx::Rect part = pv::gfx::Rect{box.x, box.y, box.x + box.width, box.y + box.height}.Intersect(
        pv::gfx::Rect{0, 0, picture.Width(), picture.Height()});
    if (part.IsEmpty()) return;
    if (auto* cr = static_cast<cairo_t*>(dc.GetHandle()))
        pv::gfx::ShowPixels(cr, picture, part);
    else
        dc.DrawBitmap(PictureOf(picture, part), part.left, part.top, false);
}

// Puts a kept picture on a paint's context as its pixels are (the toolkit's
// clip keeps it to the part the paint draws); a context without Cairo gets
// it as a bitmap.
inline void ShowPicture(wxDC& dc, const pv::gfx::KeptPicture& picture) {
    const pv::gfx::Bitmap& pixels = picture.Pixels();
    if (auto* cr = static_cast<cairo_t*>(dc.GetHandle()))
        picture.Show(cr, pv::gfx::Rect{0, 0, pixels.Width(), pixels.Height()});
    else
        dc.DrawBitmap(PictureOf(pixels), 0, 0, false);
}

} // namespace pv::ui
