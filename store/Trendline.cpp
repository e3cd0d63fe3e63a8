/*
 * Converts a chart line to and from two binary forms: a stream archive and a fixed 66-byte record.
 * Neither form tags its fields, so each writer and its reader must name the same fields in the
 * same order and width. The archive keeps days as serials, while the record keeps them as yyyymmdd
 * numbers. The record lacks some fields, such as style, note text and server id, and FromRecord
 * leaves those as they were.
 */
#include "store/Trendline.h"

#include "platform/base/Archive.h"
#include "quotes/QuoteRecords.h"

#include <cstring>

namespace {

// A zero serial means no day is set and is written as 0, without asking the day for a date.
int DayYmd(const CKestroDay& day) { return day.m_serial ? day.GetYmd() : 0; }

void SetDayYmd(CKestroDay& day, int ymd) { day.SetYmd(ymd); }

} // namespace

CTrendline::CTrendline() : m_createdDay(CKestroDay::Today()) {}

void CTrendline::Store(pv::ArchiveWriter& ar) const {
    ar.WriteString(m_symbol);
    ar.WriteFloat(m_startPrice);
    ar.WriteFloat(m_endPrice);
    ar.WriteU16(m_startDay.m_serial);
    ar.WriteU16(m_endDay.m_serial);
    ar.WriteI16(m_startTime);
    ar.WriteI16(m_endTime);
    ar.WriteFloat(m_refClose);  // the float's four bytes
    ar.WriteU16(m_createdDay.m_serial);
    ar.WriteFloat(m_splitFactor);
    ar.WriteI16(m_intervalKind);
    ar.WriteI16(m_style);
    ar.WriteI16(m_scale);
    ar.WriteI32(m_extend);
    ar.WriteI32(m_timeFrame);
    ar.WriteI32(m_reserved1);
    ar.WriteI32(m_colour);
    ar.WriteI32(m_reserved2);
    ar.WriteString(m_note);
    ar.WriteI32(m_localRecord);
    ar.WriteI32(m_serverId);
    ar.WriteI32(m_access);
    ar.WriteI32(m_category);
    ar.WriteI32(m_owner);
    ar.WriteI32(m_saved);
}

bool CTrendline::Load(pv::ArchiveReader& ar) {
    CTrendline t;
    t.m_symbol = ar.String();
    t.m_startPrice = ar.Float();
    t.m_endPrice = ar.Float();
    t.m_startDay.m_serial = ar.U16();
    t.m_endDay.m_serial = ar.U16();
    t.m_startTime = ar.I16();
    t.m_endTime = ar.I16();
    t.m_refClose = ar.Float();
    t.m_createdDay.m_serial = ar.U16();
    t.m_splitFactor = ar.Float();
    t.m_intervalKind = ar.I16();
    t.m_style = ar.I16();
    t.m_scale = ar.I16();
    t.m_extend = ar.I32();
    t.m_timeFrame = ar.I32();
    t.m_reserved1 = ar.I32();
    t.m_colour = ar.I32();
    t.m_reserved2 = ar.I32();
    t.m_note = ar.String();
    t.m_localRecord = ar.I32();
    t.m_serverId = ar.I32();
    t.m_access = ar.I32();
    t.m_category = ar.I32();
    t.m_owner = ar.I32();
    t.m_saved = ar.I32();
    t.m_bold = 0;
    // One check after the last read covers the whole stream. Until it passes only the temporary
    // has changed, so a failed load leaves this line as it was.
    if (!ar.Ok()) return false;
    *this = std::move(t);
    return true;
}

void CTrendline::ToRecord(unsigned char* out) const {
    char symbol[16];
    CopySymbolField(symbol, sizeof symbol, m_symbol);
    pv::ArchiveWriter w;
    w.WriteI32(0);  // deleted flag
    w.WriteBytes(symbol, sizeof symbol);
    w.WriteFloat(m_startPrice);
    w.WriteFloat(m_endPrice);
    w.WriteI32(DayYmd(m_startDay));
    w.WriteI32(DayYmd(m_endDay));
    w.WriteI16(m_startTime);
    w.WriteI16(m_endTime);
    w.WriteFloat(m_refClose);
    w.WriteI32(DayYmd(m_createdDay));
    w.WriteI16(m_intervalKind);
    w.WriteI16(m_scale);
    // The length is capped before the cast because 16 bits would wrap: a note of 70000 bytes would
    // be recorded as 4464 instead of 65535.
    w.WriteU16(static_cast<uint16_t>(m_note.size() > 0xFFFF ? 0xFFFF : m_note.size()));
    w.WriteI32(m_colour);
    w.WriteI32(m_extend);
    w.WriteI32(0);  // previous record of the symbol: linked by the store
    // The writes must add up to 66 bytes: flag 4, symbol 16, prices and days 16, times 4, close
    // and created day 8, kind, scale and note length 6, colour, extend and link 12. With fewer,
    // this copy would read past the buffer.
    std::memcpy(out, w.Data().data(), kRecordSize);
}

void CTrendline::FromRecord(const unsigned char* in) {
    pv::ArchiveReader r(in, kRecordSize);
    // Passes over the deleted flag, so a caller that cares about deletion must test it separately.
    r.Skip(4);
    std::string symbol;
    r.ReadBytes(symbol, 16);
    // Stops at the first zero so the padding stays out of the symbol.
    m_symbol.assign(symbol.c_str(), strnlen(symbol.c_str(), 16));
    m_startPrice = r.Float();
    m_endPrice = r.Float();
    SetDayYmd(m_startDay, r.I32());
    SetDayYmd(m_endDay, r.I32());
    m_startTime = r.I16();
    m_endTime = r.I16();
    m_refClose = r.Float();
    SetDayYmd(m_createdDay, r.I32());
    m_intervalKind = r.I16();
    m_scale = r.I16();
    r.Skip(2);  // note length: the store reads the note
    m_colour = r.I32();
    m_extend = r.I32();
}
