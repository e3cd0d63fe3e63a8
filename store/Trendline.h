#pragma once
// A two-point chart object: a trendline, a stop/loss line or a markup
// (rectangle, ellipse, line, arrow, arc, text, number or letter).
#include "server/KestroDay.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pv {
class ArchiveWriter;
class ArchiveReader;
}

class CTrendline {
public:
    // Size of the local trendline store's record of one line.
    static constexpr std::size_t kRecordSize = 66;
    // Schema number of the archive form.
    static constexpr std::uint16_t kSchema = 1;

    // Defaults; the created day is today's local date.
    CTrendline();

    // Archive form (bold is not part of it and reads back as 0). Load returns
    // false when the stream ends early or is damaged.
    void Store(pv::ArchiveWriter& ar) const;
    bool Load(pv::ArchiveReader& ar);

    // The 66-byte local store record: ToRecord zeroes all of `out` and fills
    // it (the symbol cut to 15 characters); FromRecord sets symbol, prices,
    // days, times, reference close, created day, interval kind, scale, colour
    // and extend from `in`.
    void ToRecord(unsigned char* out) const;
    void FromRecord(const unsigned char* in);

    std::string m_symbol;
    float m_startPrice = 0;
    float m_endPrice = 0;
    CKestroDay m_startDay;
    CKestroDay m_endDay;
    int16_t m_startTime = 0;      // hhmm (intraday lines)
    int16_t m_endTime = 0;
    float m_refClose = 0;         // close of the chart's last daily bar when drawn
    CKestroDay m_createdDay;
    float m_splitFactor = 1.0f;   // 1.0 = no split
    int16_t m_intervalKind = 0;   // 0 end-of-day views, 1 intraday, 2 one time frame
    int16_t m_style = 0;          // trendline: violation alert mode; markup: shape
    int16_t m_scale = 0;          // 0 linear, 1 semi-log, 2 point and figure
    int m_extend = 0;
    int m_timeFrame = 0;          // 0-6, for interval kind 2
    int m_reserved1 = 0;
    int m_colour = 0;             // 0 = automatic colour
    int m_reserved2 = 0;
    int m_bold = 0;
    std::string m_note;
    int m_localRecord = 0;        // offset of its record in the local store
    int m_serverId = 0;           // annotation id on the server; 0 not stored
    int m_access = 0;             // 0 Private, 1 Shared, 2 Read Only
    int m_category = 0;           // markups made on the chart use 9
    int m_owner = 0;
    int m_saved = 0;              // stored on the server
};

using CTrendlineList = std::vector<std::unique_ptr<CTrendline>>;
