/*
 * Saves, loads, copies and compares one chart view. The writer puts out a single record layout;
 * the reader also takes older ones, telling them apart by the word after the name and filling in
 * what they lack. Fields carry no tags in the stream, so both sides must keep the same order, and
 * an added field needs a new version number that the reader tests for.
 */
#include "series/MacroSpec.h"

#include "platform/base/Archive.h"

namespace {

// Smallest file size of a pane record: empty name, four option words, top,
// bottom, item count, mark count.
constexpr std::size_t kPaneMinFileSize = 1 + 16 + 6 + 2;

} // namespace

void CMacroSpec::Serialize(pv::ArchiveWriter& ar) const {
    ar.WriteString(m_name);
    // Must stay at 1000 or above, as the reader takes smaller words for view types.
    ar.WriteU16(kRecordVersion);
    // A point & figure view has no panes in the file.
    if (m_pnf != 0) {
        ar.WriteI16(0);
    } else {
        ar.WriteI16(static_cast<int16_t>(m_panes.size()));
        for (const CPlotSpec& pane : m_panes)
            pane.Serialize(ar);
    }
    ar.WriteI32(m_reservedOption);
    ar.WriteU32(m_bkgndCopy);
    ar.WriteU32(m_bkgndColor);
    ar.WriteU32(m_gridColor);
    ar.WriteU32(m_textColor);
    ar.WriteI16(m_pnf);
    ar.WriteI16(m_pnfDefault);
    ar.WriteFloat(m_boxSize);
    ar.WriteI16(m_reversal);
    ar.WriteI16(m_variableBox);
    ar.WriteI32(m_useHighLow);
    ar.WriteI32(m_pnfIndicator);
}

void CMacroSpec::Serialize(pv::ArchiveReader& ar) {
    m_panes.clear();
    m_name = ar.String();
    const std::uint16_t w = ar.U16();
    if (w < 1000) {
        // Old record: the word is the view type; 3 is point & figure, 0-2
        // name the time frame.
        if (w == 3) {
            m_pnf = 1;
            m_legacyTimeFrame = 0;
        } else {
            m_pnf = 0;
            if (w < 3)
                m_legacyTimeFrame = static_cast<int16_t>(w);
        }
        m_pnfDefault = 1;
        m_boxSize = 0.0f;
        m_reversal = 3;
    }
    const int panes = ReadMacroRecordCount(ar, kPaneMinFileSize);
    if (ar.Ok()) {
        m_panes.resize(panes);
        for (CPlotSpec& pane : m_panes) {
            pane.Serialize(ar);
            if (ar.Failed())
                break;
        }
    }
    m_reservedOption = ar.I32();
    m_bkgndCopy = ar.U32();
    m_bkgndColor = ar.U32();
    m_gridColor = ar.U32();
    m_textColor = ar.U32();
    // Records below 1001 lack these four fields. With no panes and time frame 0 the view is taken
    // as point & figure, so an old type 0 record without panes becomes one, while type 1 or 2
    // stays a pane view.
    if (w >= 1001) {
        m_pnf = ar.I16();
        m_pnfDefault = ar.I16();
        m_boxSize = ar.Float();
        m_reversal = ar.I16();
    } else if (m_panes.empty() && m_legacyTimeFrame == 0) {
        m_pnf = 1;
        m_pnfDefault = 1;
        m_boxSize = 0.0f;
        m_reversal = 3;
    }
    if (w >= 1002) {
        m_variableBox = ar.I16();
        m_useHighLow = ar.I32();
        m_pnfIndicator = ar.I32();
    } else {
        m_variableBox = 1;
        m_useHighLow = 1;
    }
    // A stored key survives only with custom settings in a 1002 record: with m_pnfDefault 1, a
    // stored 7 loads as -1. Older records hold no key, and without the reset one from an earlier
    // load would remain.
    if (m_pnfDefault != 0 || w < 1002)
        m_pnfIndicator = -1;
}

void CMacroSpec::CopyFrom(const CMacroSpec& other) {
    const int32_t chartIndex = m_pnfChartIndex;
    m_name = other.m_name;
    m_legacyTimeFrame = other.m_legacyTimeFrame;
    // Panes already here are reused, so whatever CPlotSpec::CopyFrom leaves alone survives in
    // them.
    m_panes.resize(other.m_panes.size());
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        m_panes[i].CopyFrom(other.m_panes[i]);
    m_reservedOption = other.m_reservedOption;
    m_bkgndCopy = other.m_bkgndCopy;
    m_bkgndColor = other.m_bkgndColor;
    m_gridColor = other.m_gridColor;
    m_textColor = other.m_textColor;
    m_pnf = other.m_pnf;
    m_pnfDefault = other.m_pnfDefault;
    m_boxSize = other.m_boxSize;
    m_reversal = other.m_reversal;
    m_variableBox = other.m_variableBox;
    m_useHighLow = other.m_useHighLow;
    m_pnfIndicator = other.m_pnfIndicator;
    m_pnfChartIndex = chartIndex;
}

bool CMacroSpec::operator==(const CMacroSpec& o) const {
    // m_legacyTimeFrame is not compared either. Panes count even in a point & figure view, so one
    // that still holds panes differs from its reloaded copy, which has none.
    return m_name == o.m_name && m_panes == o.m_panes && m_reservedOption == o.m_reservedOption &&
           m_bkgndCopy == o.m_bkgndCopy && m_bkgndColor == o.m_bkgndColor &&
           m_gridColor == o.m_gridColor && m_textColor == o.m_textColor && m_pnf == o.m_pnf &&
           m_pnfDefault == o.m_pnfDefault && m_boxSize == o.m_boxSize &&
           m_reversal == o.m_reversal && m_variableBox == o.m_variableBox &&
           m_useHighLow == o.m_useHighLow && m_pnfIndicator == o.m_pnfIndicator;
}
