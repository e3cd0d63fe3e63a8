#pragma once
// Enhanced metafiles from a recorded drawing: a header record with the
// description text, the drawing as records (pens, brushes, fonts, state, lines,
// shapes, text, blits, gradient fills and clipping), and an end-of-file record.
#include <string>

#include "platform/gfx/RecordingCanvas.h"

namespace pv::gfx {

// Record types written.
enum : std::uint32_t {
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_SELECTCLIPPATH = 67,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_ALPHABLEND = 114,
    EMR_TRANSPARENTBLT = 116,
    EMR_GRADIENTFILL = 118
};

// The metafile bytes. `description` is UTF-8; it is stored as UTF-16 followed by
// the two terminating NULs of a metafile description.
std::string EncodeEmf(const RecordingCanvas& drawing, const std::string& description);
bool WriteEmf(const RecordingCanvas& drawing, const std::string& path, const std::string& description,
              std::string* error = nullptr);

} // namespace pv::gfx
