#include "listbar/ThumbChart.h"

#include <algorithm>
#include <memory>

#include <wx/image.h>

#include "chart/ChartLayout.h"
#include "chart/KestroChart.h"
#include "data/KestroData.h"
#include "platform/gfx/ImageCanvas.h"

wxBitmap DrawThumbChart(const std::string& symbol, const ThumbnailSettings& settings) {
    if (!g_pLocalData || symbol.empty() || settings.width <= 0 || settings.height <= 0) return wxBitmap();
    auto chart = std::make_unique<CKestroChart>();
    if (!chart->LoadSecurity(symbol, 0)) return wxBitmap();
    chart->LoadFromLocal(nullptr, 0);
    const int tf = settings.interval == 0 ? TF_DAILY : settings.interval == 2 ? TF_MONTHLY : TF_WEEKLY;
    chart->LoadTimeFrame(tf);
    chart->RecalcAll();
    chart->BuildAxisTables();
    const int count = chart->GetBarCount(tf);
    if (count <= 0) return wxBitmap();
    CChartLayout layout;
    layout.m_timeFrame = tf;
    layout.m_viewIndex = 0;
    layout.m_lastBar = count - 1;
    layout.m_firstBar = std::max(0, count - settings.bars);
    pv::gfx::ImageCanvas dc(settings.width, settings.height);
    layout.CreateFonts(dc, settings.width, settings.height, settings.height, 0, 0);
    chart->Draw(dc, layout);
    const pv::gfx::Bitmap& picture = dc.GetBitmap();
    wxImage image(picture.Width(), picture.Height());
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const COLORREF c = picture.GetPixel(x, y);
            *rgb++ = static_cast<unsigned char>(c & 0xFF);
            *rgb++ = static_cast<unsigned char>((c >> 8) & 0xFF);
            *rgb++ = static_cast<unsigned char>((c >> 16) & 0xFF);
        }
    }
    return wxBitmap(image);
}
