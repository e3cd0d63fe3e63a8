// The archive form of the security record: identity, raw bars, the point &
// figure section and the five series (no ranks, quote, result set or dates).
#include "data/KestroBlock.h"

#include "platform/base/Archive.h"

#include <cstring>

// Fields go out back to back with no tags, so their order and widths are the format. Load must
// read exactly the same sequence; adding, dropping or moving a field here without the same change
// there shifts everything behind it.
void CKestroBlock::Store(pv::ArchiveWriter& ar) const {
    ar.WriteString(m_ticker);
    ar.WriteString(m_companyName);
    ar.WriteU16(m_lastDate.m_serial);
    ar.WriteI32(m_lastTradeTime);
    // Holds a four-byte place that Load reads and drops.
    ar.WriteI32(0);  // spare
    ar.WriteI32(m_modified);
    // These twelve strings must stay in the same order as the list in Load, since nothing in the
    // stream names them.
    for (const std::string* s : {&m_cusip, &m_cik, &m_sequenceNo, &m_exchangeName, &m_quoteMessage, &m_type,
                                 &m_currencyName, &m_unicodeChars, &m_currencyDesc, &m_countryName,
                                 &m_countryDesc, &m_webSite})
        ar.WriteString(*s);
    ar.WriteI32(m_securityId);
    ar.WriteU8(m_statusFlag);
    ar.WriteU8(m_securityTypeId);
    ar.WriteI32(m_validBars);
    ar.WriteI8(m_upperBandPct);
    ar.WriteI8(m_lowerBandPct);
    ar.WriteU8(m_exchangeCode);
    for (uint8_t b : m_spareBytes) ar.WriteU8(b);
    ar.WriteFloat(m_sharesOut);
    // No count is written for the directory or the value block below, so kOldRecordEntries and
    // kBlockValues are part of the format: changing either makes existing archives unreadable.
    for (const OLD_RECORD_ENTRY& e : m_oldRecordDir) {
        ar.WriteI32(e.indexOffset);
        ar.WriteU8(e.fileNumber);
    }
    ar.WriteI32(m_blockFlag);
    for (float v : m_block) ar.WriteFloat(v);
    ar.WriteI32(m_slotCount);
    // Writes exactly the announced number of bars even when the vector is shorter. With
    // m_slotCount 3 and two bars held, the third goes out as five zeros, keeping later fields in
    // place.
    for (int i = 0; i < m_slotCount; ++i) {
        const PRICE_FILE_BAR b = static_cast<std::size_t>(i) < m_rawBars.size() ? m_rawBars[static_cast<std::size_t>(i)]
                                                                                : PRICE_FILE_BAR{};
        ar.WriteFloat(b.open);
        ar.WriteFloat(b.high);
        ar.WriteFloat(b.low);
        ar.WriteFloat(b.close);
        ar.WriteFloat(b.volume);
    }
    ar.WriteI32(m_pnfValue);
    ar.WriteI16(m_boxStep);
    ar.WriteFloat(m_fixedBoxSize);
    ar.WriteU8(m_reversal);
    ar.WriteI32(m_columnCapacity);
    // The whole capacity is stored, not just the m_columnCount columns in use, with zero columns
    // filling any shortfall.
    for (int i = 0; i < m_columnCapacity; ++i) {
        const PNF_COLUMN c = i < static_cast<int>(m_columns.size()) ? m_columns[static_cast<std::size_t>(i)]
                                                                    : PNF_COLUMN{0, 0};
        ar.WriteI16(c.box);
        ar.WriteI16(c.monthKey);
    }
    ar.WriteI32(m_columnCount);
    ar.WriteI32(m_pnfSpare);
    ar.WriteI32(m_topBox);
    ar.WriteI32(m_bottomBox);
    ar.WriteI32(m_pnfDate);
    ar.WriteI32(m_leadingBars);
    ar.WriteI32(m_barCount);
    // Series follow one another whole, all closes first, unlike the raw bars, which are stored bar
    // by bar starting with the open. Short series are padded with zeros to m_barCount.
    for (const std::vector<float>* s : {&m_closes, &m_highs, &m_lows, &m_opens, &m_volumes})
        for (int i = 0; i < m_barCount; ++i)
            ar.WriteFloat(i < static_cast<int>(s->size()) ? (*s)[static_cast<std::size_t>(i)] : 0.0f);
    ar.WriteI32(m_liveQuotes);
    ar.WriteString(m_compositeCode);
    ar.WriteI32(m_companyId);
}

// Fills the existing record in place, in Store's order. A rejected count returns at once, leaving
// the fields before it overwritten and those after it, the old quote included, as they were.
bool CKestroBlock::Load(pv::ArchiveReader& ar) {
    m_ticker = ar.String();
    m_companyName = ar.String();
    m_lastDate.m_serial = ar.U16();
    m_lastTradeTime = ar.I32();
    (void)ar.I32();  // spare
    m_modified = ar.I32();
    for (std::string* s : {&m_cusip, &m_cik, &m_sequenceNo, &m_exchangeName, &m_quoteMessage, &m_type,
                           &m_currencyName, &m_unicodeChars, &m_currencyDesc, &m_countryName, &m_countryDesc,
                           &m_webSite})
        *s = ar.String();
    m_securityId = ar.I32();
    m_statusFlag = ar.U8();
    m_securityTypeId = ar.U8();
    m_validBars = ar.I32();
    // The signed percentage is read as a raw byte and cast back: -5 arrives as 251 and becomes -5
    // again.
    m_upperBandPct = static_cast<int8_t>(ar.U8());
    m_lowerBandPct = static_cast<int8_t>(ar.U8());
    m_exchangeCode = ar.U8();
    for (uint8_t& b : m_spareBytes) b = ar.U8();
    m_sharesOut = ar.Float();
    for (OLD_RECORD_ENTRY& e : m_oldRecordDir) {
        e.indexOffset = ar.I32();
        e.fileNumber = ar.U8();
    }
    m_blockFlag = ar.I32();
    for (float& v : m_block) v = ar.Float();

    // Every count is checked against the bytes the stream still holds before
    // anything is sized from it.
    const int32_t slots = ar.I32();
    // A bar takes 20 bytes, five floats. Dividing the remaining bytes avoids overflow from
    // multiplying a huge count: with 199 bytes left, 199 / 20 allows 9 bars, so 10 is refused.
    if (!ar.Ok() || slots < 0 || static_cast<std::size_t>(slots) > ar.Remaining() / 20) {
        ar.Fail();
        return false;
    }
    if (slots != m_slotCount) SetSlotCount(slots);
    for (PRICE_FILE_BAR& b : m_rawBars) {
        b.open = ar.Float();
        b.high = ar.Float();
        b.low = ar.Float();
        b.close = ar.Float();
        b.volume = ar.Float();
    }
    m_pnfValue = ar.I32();
    m_boxStep = ar.I16();
    m_fixedBoxSize = ar.Float();
    m_reversal = ar.U8();
    const int32_t capacity = ar.I32();
    // Each column takes 4 bytes, two 16-bit values.
    if (!ar.Ok() || capacity < 0 || static_cast<std::size_t>(capacity) > ar.Remaining() / 4) {
        ar.Fail();
        return false;
    }
    // The vector's own size is compared too, because the loop below walks the vector and must
    // consume exactly `capacity` entries.
    if (capacity != m_columnCapacity || static_cast<int>(m_columns.size()) != capacity) {
        m_columns.clear();
        m_columns.resize(static_cast<std::size_t>(capacity), PNF_COLUMN{0, 0});
        m_columnCapacity = capacity;
    }
    for (PNF_COLUMN& c : m_columns) {
        c.box = ar.I16();
        c.monthKey = ar.I16();
    }
    m_columnCount = ar.I32();
    m_pnfSpare = ar.I32();
    m_topBox = ar.I32();
    m_bottomBox = ar.I32();
    m_pnfDate = ar.I32();
    // The column count indexes the columns: keep it within them.
    if (m_columnCount < 0 || m_columnCount > m_columnCapacity) {
        ar.Fail();
        return false;
    }
    const int32_t leading = ar.I32();
    const int32_t bars = ar.I32();
    // Here 20 bytes are one float in each of the five series.
    if (!ar.Ok() || bars < 0 || static_cast<std::size_t>(bars) > ar.Remaining() / 20) {
        ar.Fail();
        return false;
    }
    if (bars != m_barCount) {
        FreeSeries();
        if (bars > 0) AllocSeries(bars);
    }
    // Assigned after the series are resized, so the archived value is the one that stays.
    m_leadingBars = leading;
    for (std::vector<float>* s : {&m_closes, &m_highs, &m_lows, &m_opens, &m_volumes})
        for (float& v : *s) v = ar.Float();
    m_liveQuotes = ar.I32();
    m_compositeCode = ar.String();
    m_companyId = ar.I32();
    // The archive holds no quote, so one left from the record's earlier contents must not pass for
    // the loaded security's.
    m_hasQuote = 0;
    std::memset(&m_quote, 0, sizeof m_quote);
    return ar.Ok();
}
