#pragma once
// One chart view of a chart macro: a stack of panes, the view colours and the
// point & figure settings.
#include "series/PlotSpec.h"

#include <cstdint>
#include <string>
#include <vector>

class CMacroSpec {
public:
    CMacroSpec() = default;

    // Record form: name, record version 1002, pane count (0 for a point &
    // figure view) and panes, the five colour words, the point & figure
    // fields.
    void Serialize(pv::ArchiveWriter& ar) const;
    // Reads the current record or an old one (view type where the version
    // stands). Fails the stream on a negative or impossible pane count.
    void Serialize(pv::ArchiveReader& ar);
    // Copies every stored field and the panes; the point & figure chart index
    // is not copied.
    void CopyFrom(const CMacroSpec& other);

    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    CPlotSpec* GetPane(int i) { return i >= 0 && i < GetPaneCount() ? &m_panes[i] : nullptr; }
    const CPlotSpec* GetPane(int i) const {
        return i >= 0 && i < GetPaneCount() ? &m_panes[i] : nullptr;
    }
    bool IsPointFigure() const { return m_pnf != 0; }

    // Every stored field equal (the chart index is not compared).
    bool operator==(const CMacroSpec& o) const;

    std::string m_name;
    int16_t m_legacyTimeFrame = 0;  // time frame of an old (version 1000) record; never written
    std::vector<CPlotSpec> m_panes; // top to bottom
    int32_t m_reservedOption = 1;   // view colour 1, kept
    uint32_t m_bkgndCopy = 0x800000;  // view colour 2, always set with the background
    uint32_t m_bkgndColor = 0x800000; // "Bkgnd:"
    uint32_t m_gridColor = 0x008000;  // "Grid:"
    uint32_t m_textColor = 0xFFFFFF;  // "Text:"
    int16_t m_pnf = 0;           // 1 = point & figure view
    int16_t m_pnfDefault = 1;    // 1 = variable box size, 3-box reversal
    float m_boxSize = 0.0f;      // custom box size
    int16_t m_reversal = 3;      // custom reversal in boxes
    int16_t m_variableBox = 1;   // custom: box size by price level
    int32_t m_useHighLow = 1;    // build columns from High and Low
    int32_t m_pnfIndicator = -1; // source key charted when m_useHighLow is 0
    // Index of this view's PNF_CHART within its frame, set whenever the chart
    // data builds its point & figure charts; not stored, not copied.
    int32_t m_pnfChartIndex = -1;

    static constexpr uint16_t kRecordVersion = 1002;

    // Sets the background and its copy together.
    void SetBackground(uint32_t c) { m_bkgndColor = m_bkgndCopy = c; }
};
