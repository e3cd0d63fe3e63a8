#pragma once
// One computed array (study output) of a time frame of a chart macro: the
// study kind, its three periods, a constant and up to three input keys.
#include <cstdint>
#include <string>

namespace pv {
class ArchiveWriter;
class ArchiveReader;
}

// Source keys: below 500 a base series slot of the frame's chart data
// (0 Close, 1 Open, 2 High, 3 Low, 4 Volume, 11 RS Rank); 500 + j the array
// j of the same frame.
inline constexpr int kArrayKeyBase = 500;

class CArraySpec {
public:
    CArraySpec() = default;

    // Record form of the macro file: name, record version 1001, kind, the
    // three periods, the three inputs, value.
    void Serialize(pv::ArchiveWriter& ar) const;
    // Reads either record form (an old record has the kind where the version
    // stands and only two periods). The stream's failure flag tells whether
    // the record was complete; fields are then undefined.
    void Serialize(pv::ArchiveReader& ar);
    void CopyFrom(const CArraySpec& other) { *this = other; }

    bool operator==(const CArraySpec&) const = default;

    std::string m_name;
    int16_t m_kind = 0;      // study kind 0-53
    int16_t m_period1 = 21;  // "Units (1):"
    int16_t m_period2 = 0;   // "Units (2):"
    int16_t m_period3 = 0;   // "Units (3):"
    float m_value = 0.0f;    // "Value:"
    int16_t m_input1 = 0;    // source key, "Input Array 1:"
    int16_t m_input2 = 0;    // source key, "Input Array 2:"
    int16_t m_input3 = 0;    // source key, kept and followed for dependencies only

    static constexpr uint16_t kRecordVersion = 1001;
};
