#pragma once
// The glyph library's exports (libglyphset.so). The program opens the library by
// name at start-up and looks these up; see platform/gfx/GlyphLibrary.h.
//
// Bitmaps: 172 pictures found by resource id, 100 + n for the chart set and
// 500 + n for the picker set (n = 0 .. 85). Every picture uses the sixteen
// colours of the classic palette and stands on olive RGB(128,128,0), its
// transparent colour.
#include "platform/gfx/Canvas.h"

#if defined(__GNUC__)
#define GLYPHSET_EXPORT __attribute__((visibility("default")))
#else
#define GLYPHSET_EXPORT
#endif

extern "C" {

// Number of pixels (width x height) of bitmap `id`, 0 when there is no such
// bitmap. Sets *width and *height when given. When `pixels` is given and
// `capacity` holds the picture, writes its COLORREF pixels row by row from the top.
GLYPHSET_EXPORT int GlyphsetLoadBitmap(int id, int* width, int* height, unsigned int* pixels, int capacity);

// Draws the characters of `codes` (only the low 16 bits of each count, as UTF-16
// code units; at most the first 127) with the canvas's text drawing in `rect`,
// in the given DT_* format. Returns the height of the text, 0 on failure; with
// DT_CALCRECT the rectangle is updated instead.
GLYPHSET_EXPORT int DrawSpecial(pv::gfx::Canvas* dc, const int* codes, int count, pv::gfx::Rect* rect,
                                unsigned int format);

typedef int (*GlyphsetLoadBitmapFn)(int, int*, int*, unsigned int*, int);
typedef int (*DrawSpecialFn)(pv::gfx::Canvas*, const int*, int, pv::gfx::Rect*, unsigned int);
}
