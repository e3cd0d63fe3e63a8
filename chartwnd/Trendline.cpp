/*
 * Converts a trendline to and from two binary forms. Store and Load use the archive, which holds
 * text and the server fields, while ToRecord and FromRecord use a fixed-size record with fields at
 * set offsets. The archive keeps days as 16-bit serials; the record keeps them as yyyymmdd
 * numbers. The helpers at the top write and read little-endian bytes one at a time, so neither the
 * machine's byte order nor field alignment matters.
 */
#include "chartwnd/Trendline.h"

#include "platform/base/Archive.h"
#include "quotes/QuoteRecords.h"

#include <cstring>

namespace {

// Going through unsigned keeps the shifts well defined for negative values: -2 becomes FE FF FF
// FF.
void PutI32(unsigned char* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

void PutI16(unsigned char* p, int v) {
    const uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
}

// Copies the float's bit pattern, not its rounded value, so GetFloat restores it exactly.
void PutFloat(unsigned char* p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutI32(p, static_cast<int32_t>(u));
}

// Each byte is widened to uint32_t first; as a plain int, a top byte of 0x80 or more would
// overflow when shifted by 24.
int32_t GetI32(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int16_t GetI16(const unsigned char* p) { return static_cast<int16_t>(uint16_t(p[0] | p[1] << 8)); }

float GetFloat(const unsigned char* p) {
    const uint32_t u = static_cast<uint32_t>(GetI32(p));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

// Serial 0 stands for no day and is written as 0 rather than converted.
int DayYmd(const CKestroDay& day) { return day.m_serial ? day.GetYmd() : 0; }

void SetDayYmd(CKestroDay& day, int ymd) { day.SetYmd(ymd); }

} // namespace

CTrendline::CTrendline() : m_createdDay(CKestroDay::Today()) {}

// The values carry no tags, so order and widths are the format: any change here needs the same
// change in Load, and existing archives would no longer read correctly.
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
    // Everything is read into a temporary and moved over only if the reader is still good at the
    // end, so a truncated archive leaves this object as it was.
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
    // Bold is not part of the archive, so a loaded line starts without it.
    t.m_bold = 0;
    if (!ar.Ok()) return false;
    *this = std::move(t);
    return true;
}

void CTrendline::ToRecord(unsigned char* out) const {
    // Clearing first gives the bytes not written below, such as the first four, a fixed value of
    // 0. The buffer must hold kRecordSize bytes.
    std::memset(out, 0, kRecordSize);
    CopySymbolField(reinterpret_cast<char*>(out + 4), 16, m_symbol);
    PutFloat(out + 20, m_startPrice);
    PutFloat(out + 24, m_endPrice);
    PutI32(out + 28, DayYmd(m_startDay));
    PutI32(out + 32, DayYmd(m_endDay));
    PutI16(out + 36, m_startTime);
    PutI16(out + 38, m_endTime);
    PutFloat(out + 40, m_refClose);
    PutI32(out + 44, DayYmd(m_createdDay));
    PutI16(out + 48, m_intervalKind);
    PutI16(out + 50, m_scale);
    // Only the note's length goes into the record, not its text. The cap matters because the field
    // has 16 bits: 70000 would otherwise wrap to 4464 instead of storing 65535.
    PutI16(out + 52, static_cast<int>(m_note.size() > 0xFFFF ? 0xFFFF : m_note.size()));
    PutI32(out + 54, m_colour);
    PutI32(out + 58, m_extend);
}

// Fields the record doesn't carry, such as note, style and access, keep the values the object had
// before. The buffer must hold at least 62 bytes, as the last field starts at 58.
void CTrendline::FromRecord(const unsigned char* in) {
    const char* sym = reinterpret_cast<const char*>(in + 4);
    // A symbol filling all 16 bytes has no terminator, so the length is bounded.
    m_symbol.assign(sym, strnlen(sym, 16));
    m_startPrice = GetFloat(in + 20);
    m_endPrice = GetFloat(in + 24);
    SetDayYmd(m_startDay, GetI32(in + 28));
    SetDayYmd(m_endDay, GetI32(in + 32));
    m_startTime = GetI16(in + 36);
    m_endTime = GetI16(in + 38);
    m_refClose = GetFloat(in + 40);
    SetDayYmd(m_createdDay, GetI32(in + 44));
    m_intervalKind = GetI16(in + 48);
    m_scale = GetI16(in + 50);
    m_colour = GetI32(in + 54);
    m_extend = GetI32(in + 58);
}
