// Replies given to the composite trend chart: the series lookup, the list
// directory, the chart's data call, each series' and overlay's values, each
// query taking the next of the input's replies (cut at NUL bytes). Byte 0
// picks the list and series chosen in the dialog. The document keeps at most
// its bars whatever the replies hold, and the window's picture is painted
// over every zoom range, series and a tracked bar.
#include "fuzz/support/FuzzSupport.h"
#include "multichart/CompositeDoc.h"
#include "multichart/CompositeView.h"
#include "server/KestroDay.h"
#include "server/ResultSet.h"

#include <cstdint>
#include <string>

namespace {

void CheckDoc(const CCompositeDoc& doc) {
    if (doc.m_barCount < 0 || doc.m_barCount > kCompositeMaxBars) __builtin_trap();
    for (const CCompData& s : doc.m_series) {
        if (s.HasValues() && s.values.size() != static_cast<std::size_t>(doc.m_barCount)) __builtin_trap();
        for (const CCompOverlay& o : s.overlays)
            if (o.values.size() != static_cast<std::size_t>(doc.m_barCount)) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    (void)pv::fuzz::ScratchDir();
    static const bool calendar = [] {
        ClearTradingCalendar();
        return true;
    }();
    (void)calendar;
    const int flags = data[0];
    pv::fuzz::ReplyParts replies(pv::fuzz::Bytes(data + 1, size - 1));
    CCompositeDoc doc;
    doc.m_activeListInstance = 7;
    doc.m_query = [&](std::string&) { return replies.Next(); };
    const bool opened = doc.OnNewDocument([flags](SELECT_ITEM_CHOICE& c) {
        c.currentBrowseList = flags & 1;
        c.item = (flags >> 1) & 7;
        c.seriesIndex = (flags >> 4) & 7;
        return true;
    });
    if (!opened) __builtin_trap(); // the chooser never cancels
    CheckDoc(doc);

    CCompositeViewCore view(&doc);
    view.Size(320, 200);
    view.InitialUpdate();
    view.Paint();
    for (int i = 0; i < static_cast<int>(doc.m_series.size()) && i < 6; ++i) {
        view.ChooseSeries(i);
        CheckDoc(doc);
    }
    doc.AddOverlay(1, 900001, 0);
    doc.AddOverlay(0, 0, 1);
    CheckDoc(doc);
    for (int id = 32871; id <= 32874; ++id) {
        view.Zoom(id);
        view.Paint();
    }
    view.AreaZoom(40, 200);
    view.TrackBar(view.TrackedBarAt(100, true));
    (void)view.ReadOut(100);
    view.Paint();
    float hi = 0, lo = 0;
    doc.GetRangeExtremes(0, 0, doc.m_barCount - 1, &hi, &lo);
    doc.GetRangeExtremes(1, 0, doc.m_barCount - 1, &hi, &lo);
    for (int bar : {0, doc.m_barCount / 2, doc.m_barCount - 1})
        (void)doc.BarDate(bar);
    return 0;
}
