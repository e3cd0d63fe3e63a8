/*
 * Converts a packed-pixel picture into a wxWidgets bitmap and puts a kept picture on a paint
 * context, directly through cairo where the context offers it and through the conversion
 * otherwise.
 */
#include "multichart/ComparisonPictureWnd.h"

#include <wx/dc.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdint>

namespace multichart {

wxBitmap MultiChartPicture(const pv::gfx::Bitmap& bitmap) {
    // An empty picture still yields a 1 by 1 cleared image, not one of size zero.
    const int w = std::max(1, bitmap.Width()), h = std::max(1, bitmap.Height());
    wxImage image(w, h, true);
    if (!bitmap.IsEmpty()) {
        unsigned char* out = image.GetData();
        const std::uint32_t* in = bitmap.Data();
        const std::size_t pixels = static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height());
        for (std::size_t i = 0; i < pixels; ++i, out += 3) {
            // Red, green and blue sit in bits 16, 8 and 0, so 0x00FF8000 becomes 255, 128, 0; the
            // top byte is dropped.
            out[0] = static_cast<unsigned char>(in[i] >> 16);
            out[1] = static_cast<unsigned char>(in[i] >> 8);
            out[2] = static_cast<unsigned char>(in[i]);
        }
    }
    return wxBitmap(image);
}

void ShowPicture(wxDC& dc, const pv::gfx::KeptPicture& picture) {
    const pv::gfx::Bitmap& pixels = picture.Pixels();
    if (auto* cr = static_cast<cairo_t*>(dc.GetHandle()))
        picture.Show(cr, pv::gfx::Rect{0, 0, pixels.Width(), pixels.Height()});
    else
        dc.DrawBitmap(MultiChartPicture(pixels), 0, 0, false);
}

} // namespace multichart
