#pragma once
// A thumbnail chart of the list browser's thumbnail view: the chart engine's
// thumbnail (CThumbChart, chart/ThumbChart.h) of one security in a picture of
// the thumbnail settings' size, time frame and bar count.
#include <string>

#include <wx/bitmap.h>

#include "lists/ListBrowser.h"

// The picture (a security without bars shows the background and the period
// caption only); an invalid bitmap only for a size of 0 or less.
wxBitmap DrawThumbChart(const std::string& symbol, const ThumbnailSettings& settings);
