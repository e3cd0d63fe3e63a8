/*
 * Stores one study array as an untagged run of fields, so writer and reader must keep the same
 * order; the reader also accepts the older, shorter layout.
 */
#include "series/ArraySpec.h"

#include "platform/base/Archive.h"

void CArraySpec::Serialize(pv::ArchiveWriter& ar) const {
    ar.WriteString(m_name);
    ar.WriteU16(kRecordVersion);
    ar.WriteI16(m_kind);
    ar.WriteI16(m_period1);
    ar.WriteI16(m_period2);
    ar.WriteI16(m_period3);
    ar.WriteI16(m_input1);
    ar.WriteI16(m_input2);
    ar.WriteI16(m_input3);
    ar.WriteFloat(m_value);
}

void CArraySpec::Serialize(pv::ArchiveReader& ar) {
    m_name = ar.String();
    // Kinds stay far below 1000, so 9 here is an old record's kind and 1001 a version.
    const std::uint16_t w = ar.U16();
    if (w < 1000) {
        // Old record: the word is the kind, followed by two periods.
        m_kind = static_cast<int16_t>(w);
        m_period1 = ar.I16();
        m_period2 = ar.I16();
        m_period3 = 0;
        // The second period just read is replaced: for kind 9, stored 14 and 5 become 14, 3, 3.
        if (m_kind == 9) {
            m_period2 = 3;
            m_period3 = 3;
        } else if (m_kind == 10) {
            m_period2 = 3;
        }
    } else {
        m_kind = ar.I16();
        m_period1 = ar.I16();
        m_period2 = ar.I16();
        m_period3 = ar.I16();
    }
    m_input1 = ar.I16();
    m_input2 = ar.I16();
    m_input3 = ar.I16();
    m_value = ar.Float();
    // Records before 1001 stored no period count for the swing lines.
    if (w < 1001) {
        // Old records get here too, since w is then their kind.
        switch (m_kind) {
        case 37: case 38: case 39: case 43: case 44: case 45:
            m_period1 = 1;
            break;
        default:
            break;
        }
    }
}
