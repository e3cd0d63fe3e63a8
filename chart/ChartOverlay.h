#pragma once
// What the overlay layers share with the chart view: the earnings estimate
// points of the earnings line, the text a markup shows, the markup painter's
// options and the cache of annotation pictures.
#include "platform/gfx/Bitmap.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CChartLayout;
class CKestroChart;
class CTrendline;
namespace pv::gfx {
class Canvas;
class GlyphLibrary;
}

// The earnings estimates that follow the earnings line: up to 8 points of
// date (YYYYMMDD) and earnings per share, one count for the daily frame and
// one for the weekly and monthly frames. Nothing fills them yet, so the line
// draws no estimates until a loader does.
struct EPS_ESTIMATES {
    int dates[8] = {};
    float values[8] = {};
    int dailyCount = 0;
    int otherCount = 0;
};

// A markup's note, with " (m/d/yy)" of its created day when "Show
// Commentary Date" is on.
std::string MarkupText(const CTrendline& record);

// Where a text markup box goes among the boxes already placed in this paint:
// at most ten rounds, each moving the box from its first place below the
// union of what it covered so far while the plot has room, else above, else
// beside it.
pv::gfx::Rect PlaceMarkupBox(const pv::gfx::Rect& first, const std::vector<std::pair<int, pv::gfx::Rect>>& placed,
                             const pv::gfx::Rect& plot);
// The markup drawn in the last paint under the point (index), -1 when none.
int HitTestMarkup(const CKestroChart& chart, const CChartLayout& layout, pv::gfx::Canvas& dc, pv::gfx::Point p);
// The first trendline of the view under the point (index), -1 when none.
int HitTestTrendline(const CKestroChart& chart, const CChartLayout& layout, pv::gfx::Point p);

// How the chart view asks for its markups.
struct MARKUP_PAINT {
    int editing = -1;  // index of the markup whose text the in-place editor shows (not drawn)
};

// Annotation pictures: numbers below 2750 are bitmap 100 + n of the glyph
// library, 2750 and above the program's own signal pictures. Each picture is
// made once per library and kept for the life of the program.
class CAnnotationPictures {
public:
    static CAnnotationPictures& Instance();
    // Null when the picture does not exist (or the glyph library is missing).
    const pv::gfx::Bitmap* Get(const pv::gfx::GlyphLibrary* library, int number);
    // Pictures made so far (loaded or found missing), for tests.
    int Loads() const { return m_loads; }
    void Clear() {
        m_cache.clear();
        m_loads = 0;
    }

private:
    std::map<std::pair<const pv::gfx::GlyphLibrary*, int>, std::optional<pv::gfx::Bitmap>> m_cache;
    int m_loads = 0;
};

// The program's signal pictures (2750, 2751, 3709, 3710, 3727, 3728) on the
// olive transparent colour; false for any other number.
bool MakeProgramPicture(int number, pv::gfx::Bitmap& out);
