#pragma once
// The stock profile's reference tab: a reference series of the security
// (navy, left scale) against its closes (green, right scale), with the
// points labelled by month and the series' description as the header.
#include <wx/window.h>

#include <string>
#include <vector>

class CReferenceChart : public wxWindow {
public:
    static constexpr int kId = 3107;
    explicit CReferenceChart(wxWindow* parent, int id = kId);

    // Empties both series (the chart's graph data).
    void Clear();
    std::string m_header;
    std::vector<float> m_reference;   // data group 0
    std::vector<float> m_closes;      // data group 1; point 0 has no value (0)
    std::vector<std::string> m_labels;

private:
    void OnPaint(wxPaintEvent&);
};
