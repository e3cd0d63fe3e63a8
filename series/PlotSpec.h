#pragma once
// One pane ("section") of a chart view: its band of the view (0-1000, top to
// bottom), grid switches and the plot items painted in it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pv {
class ArchiveWriter;
class ArchiveReader;
}

// Plot styles (display name = string resource 400 + style).
enum PlotStyle : int16_t {
    kPlotOhlc = 0,            // "Open High Low Close"
    kPlotLine = 1,            // "Line"
    kPlotBars = 2,            // "Bars"
    kPlotDeparture = 3,       // "Departure"
    kPlotTradingBands = 4,    // "Trading Bands"
    kPlotKestroPnF = 5,       // "KESTRO Point & Figure"
    kPlotCustomPnF = 6,       // "Custom Point & Figure"
    kPlotHashLine = 7,        // "Hash Line"
    kPlotFlatLine = 8,        // "Flat Line"
    kPlotPoint = 9,           // "Point"
    kPlotDirectionalBars = 10 // "Directional Bars"
};

// Colours are COLORREF values 0x00BBGGRR, held as uint32_t.
inline constexpr uint32_t kNoBorder = 0xFFFFFFFFu; // border colour -1

// One plot item, 28 bytes in the macro file.
struct PLOT_ITEM {
    int16_t style = kPlotLine;
    int16_t source1 = 0;   // source key painted
    int16_t source2 = 0;   // second key; for Departure 1 = gradient shading
    int16_t source3 = 0;   // third key; 0 for Departure
    uint32_t color = 0xFFFFFF;
    uint32_t negColor = 0x008000;
    uint32_t borderColor = 0; // kNoBorder = no border
    int16_t penStyle = 0;  // hash-line pen style 0-4, or fill style 0-6
    int16_t width = 1;
    float level = 0.0f;    // hash-line level

    bool operator==(const PLOT_ITEM&) const = default;
    static constexpr std::size_t kFileSize = 28;
};

// Reads a 16-bit count of records of at least `minSize` bytes each (the
// macro file's counts). A negative count, or one the bytes left could not
// hold, fails the stream and gives 0.
int ReadMacroRecordCount(pv::ArchiveReader& ar, std::size_t minSize);

// A mark record: five words kept through load, save and copy.
using PLOT_MARK = std::array<int16_t, 5>;

class CPlotSpec {
public:
    CPlotSpec() = default;

    // Record form (no version word): name, the four option words, top,
    // bottom, item count and items, mark count and marks.
    void Serialize(pv::ArchiveWriter& ar) const;
    // Reads the record; a Departure item keeps source 2 only when it is 0 or
    // 1 and gets source 3 = 0. A negative count or one the bytes left cannot
    // hold fails the stream (nothing is allocated for it).
    void Serialize(pv::ArchiveReader& ar);
    // Copies every field and block, applying the Departure rule as a read does.
    void CopyFrom(const CPlotSpec& other);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetMarkCount() const { return static_cast<int>(m_marks.size()); }

    bool operator==(const CPlotSpec&) const = default;

    std::string m_name;
    int32_t m_hGrid = 0;       // option word 1: "Horizontal Grid"
    int32_t m_reserved1 = 0;   // option word 2, kept
    int32_t m_reserved2 = 0;   // option word 3, kept
    int32_t m_gridLabels = 0;  // option word 4: "Grid Labels"
    int16_t m_top = 0;         // "Top (y):" 0-1000
    int16_t m_bottom = 0;      // "Bottom (y):" 0-1000
    std::vector<PLOT_ITEM> m_items; // painted in order
    std::vector<PLOT_MARK> m_marks;

    // The Departure rule of read and copy.
    static void FixDepartureItem(PLOT_ITEM& item);
};
