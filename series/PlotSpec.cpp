/*
 * Saves, loads and copies one chart pane together with its plot items and marks. The writer and
 * the reader go through the same fields in the same order, with nothing in the stream to tell them
 * apart, so a change to one needs the matching change in the other. Loaded and copied items pass
 * through the Departure rule, while the writer stores them as they stand.
 */
#include "series/PlotSpec.h"

#include "platform/base/Archive.h"

namespace {

// Smallest number of bytes a mark record takes in the file.
constexpr std::size_t kMarkFileSize = 10;

} // namespace

int ReadMacroRecordCount(pv::ArchiveReader& ar, std::size_t minSize) {
    const int16_t n = ar.I16();
    if (ar.Failed())
        return 0;
    // The sign is tested first, because a negative count cast to an unsigned size would become
    // huge. With 100 bytes left, three 28-byte items (84 bytes) pass and four (112 bytes) fail the
    // stream.
    if (n < 0 || static_cast<std::size_t>(n) * minSize > ar.Remaining()) {
        ar.Fail();
        return 0;
    }
    return n;
}

void CPlotSpec::FixDepartureItem(PLOT_ITEM& item) {
    if (item.style != kPlotDeparture)
        return;
    if (item.source2 != 0 && item.source2 != 1)
        item.source2 = 0;
    item.source3 = 0;
}

void CPlotSpec::Serialize(pv::ArchiveWriter& ar) const {
    ar.WriteString(m_name);
    ar.WriteI32(m_hGrid);
    ar.WriteI32(m_reserved1);
    ar.WriteI32(m_reserved2);
    ar.WriteI32(m_gridLabels);
    ar.WriteI16(m_top);
    ar.WriteI16(m_bottom);
    // The count takes 16 bits, so the format holds at most 32767 items; the same goes for the
    // marks below.
    ar.WriteI16(static_cast<int16_t>(m_items.size()));
    for (const PLOT_ITEM& it : m_items) {
        ar.WriteI16(it.style);
        ar.WriteI16(it.source1);
        ar.WriteI16(it.source2);
        ar.WriteI16(it.source3);
        ar.WriteU32(it.color);
        ar.WriteU32(it.negColor);
        ar.WriteU32(it.borderColor);
        ar.WriteI16(it.penStyle);
        ar.WriteI16(it.width);
        ar.WriteFloat(it.level);
    }
    ar.WriteI16(static_cast<int16_t>(m_marks.size()));
    for (const PLOT_MARK& m : m_marks)
        for (int16_t w : m)
            ar.WriteI16(w);
}

void CPlotSpec::Serialize(pv::ArchiveReader& ar) {
    m_items.clear();
    m_marks.clear();
    m_name = ar.String();
    m_hGrid = ar.I32();
    m_reserved1 = ar.I32();
    m_reserved2 = ar.I32();
    m_gridLabels = ar.I32();
    m_top = ar.I16();
    m_bottom = ar.I16();
    const int items = ReadMacroRecordCount(ar, PLOT_ITEM::kFileSize);
    m_items.resize(items);
    for (PLOT_ITEM& it : m_items) {
        it.style = ar.I16();
        it.source1 = ar.I16();
        it.source2 = ar.I16();
        it.source3 = ar.I16();
        it.color = ar.U32();
        it.negColor = ar.U32();
        it.borderColor = ar.U32();
        it.penStyle = ar.I16();
        it.width = ar.I16();
        it.level = ar.Float();
        FixDepartureItem(it);
    }
    const int marks = ReadMacroRecordCount(ar, kMarkFileSize);
    m_marks.resize(marks);
    for (PLOT_MARK& m : m_marks)
        for (int16_t& w : m)
            w = ar.I16();
}

void CPlotSpec::CopyFrom(const CPlotSpec& other) {
    *this = other;
    for (PLOT_ITEM& it : m_items)
        FixDepartureItem(it);
}
