/*
 * Renders a security's thumbnail into an off-screen canvas of the configured size and returns it
 * as a wxBitmap.
 */
#include "listbar/ThumbChart.h"

#include "chart/ThumbChart.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/ui/CanvasPictures.h"

wxBitmap DrawThumbChart(const std::string& symbol, const ThumbnailSettings& settings) {
    if (settings.width <= 0 || settings.height <= 0) return wxBitmap();
    CThumbChart thumb;
    // An interval outside 0 to 2 falls back to 1, so 5 becomes 1.
    thumb.m_timeFrame = settings.interval >= 0 && settings.interval <= 2 ? settings.interval : 1;
    thumb.m_bars = settings.bars;
    thumb.LoadSymbol(symbol);
    pv::gfx::ImageCanvas dc(settings.width, settings.height);
    thumb.Draw(dc, {0, 0, settings.width, settings.height});
    return pv::ui::PictureOf(dc.GetBitmap());
}
