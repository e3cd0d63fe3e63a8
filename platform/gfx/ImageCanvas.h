#pragma once
// The off-screen image back end: a 32-bit (or black-and-white) bitmap that the
// window layer blits to the screen, and that image export and tests read.
#include <memory>

#include "platform/gfx/CairoCanvas.h"

namespace pv::gfx {

class ImageCanvas : public CairoCanvas {
public:
    // A canvas on its own width x height bitmap filled with `fill`. A monochrome
    // canvas reports 1 bit per pixel and maps every colour to black or white.
    ImageCanvas(int width, int height, COLORREF fill = kWhite, bool monochrome = false, int dpi = 96);
    // A canvas on the caller's bitmap (a memory device context with that bitmap
    // selected); the bitmap must outlive the canvas.
    explicit ImageCanvas(Bitmap& target, int dpi = 96);
    ~ImageCanvas() override;

    Bitmap& GetBitmap();
    // Changes the pixels per inch the painters are told.
    void SetResolution(int dpiX, int dpiY) { SetDpi(dpiX, dpiY); }

private:
    ImageCanvas(std::unique_ptr<Bitmap> owned, Bitmap* target, int dpi);
    std::unique_ptr<Bitmap> m_owned;
    Bitmap* m_bitmap;
};

} // namespace pv::gfx
