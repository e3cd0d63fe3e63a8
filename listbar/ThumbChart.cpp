#include "listbar/ThumbChart.h"

#include <wx/image.h>

#include "chart/ThumbChart.h"
#include "platform/gfx/ImageCanvas.h"

wxBitmap DrawThumbChart(const std::string& symbol, const ThumbnailSettings& settings) {
    if (settings.width <= 0 || settings.height <= 0) return wxBitmap();
    CThumbChart thumb;
    thumb.m_timeFrame = settings.interval >= 0 && settings.interval <= 2 ? settings.interval : 1;
    thumb.m_bars = settings.bars;
    thumb.LoadSymbol(symbol);
    pv::gfx::ImageCanvas dc(settings.width, settings.height);
    thumb.Draw(dc, {0, 0, settings.width, settings.height});
    const pv::gfx::Bitmap& picture = dc.GetBitmap();
    wxImage image(picture.Width(), picture.Height());
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const pv::gfx::COLORREF c = picture.GetPixel(x, y);
            *rgb++ = static_cast<unsigned char>(c & 0xFF);
            *rgb++ = static_cast<unsigned char>((c >> 8) & 0xFF);
            *rgb++ = static_cast<unsigned char>((c >> 16) & 0xFF);
        }
    }
    return wxBitmap(image);
}
