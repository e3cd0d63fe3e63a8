#pragma once
// The chart view's volume-at-price overlay: the volume traded at each price
// level over the bars shown, as the server reports it ("volume_at_price"),
// drawn as horizontal bars in a strip right of the price scale labels.
#include <string>
#include <vector>

struct VOLUME_AT_PRICE {
    std::vector<float> prices;   // the levels ("last")
    std::vector<float> volumes;  // their volumes ("volume")
    float step = 0;
    float largest = 0;
    bool loaded = false;         // asked for (even when the reply was empty)
    std::string symbol;          // the chart symbol it was asked for
    int timeFrame = -1;          // and the view's frame and first and last
    int firstDate = 0;           // dates (yyyymmdd) it covers
    int lastDate = 0;
    void Clear() { *this = VOLUME_AT_PRICE(); }
};
