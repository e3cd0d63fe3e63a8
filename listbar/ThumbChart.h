#pragma once
// A thumbnail chart: the chart engine's price chart of one security in a
// small picture (time frame and bar count of the thumbnail settings), for
// the list browser's thumbnail view.
#include <string>

#include <wx/bitmap.h>

#include "lists/ListBrowser.h"

// The picture, or an invalid bitmap when the security cannot be loaded (no
// local data object, no server reply, no bars in the time frame).
wxBitmap DrawThumbChart(const std::string& symbol, const ThumbnailSettings& settings);
