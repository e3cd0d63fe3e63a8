// Small operations of the chart object that the chart view uses around the
// overlay layers: annotations by index, a new trendline stored on the
// server, the last close and date, and the plot flags.
#include "chart/KestroChart.h"

#include "store/AnnotationCalls.h"

CAnnotation* CKestroChart::GetAnnotation(int i) const {
    return i >= 0 && i < static_cast<int>(m_annotations.size()) ? m_annotations[static_cast<size_t>(i)].get()
                                                                : nullptr;
}

BOOL CKestroChart::AddTrendline(std::unique_ptr<CTrendline>& trendline) {
    if (!trendline) return 1;
    CKestroServer* server = Server();
    if (!server || SaveTrendline(*server, trendline.get(), false) != 0) return 0;
    m_data.m_trendlines.push_back(std::move(trendline));
    return 1;
}

float CKestroChart::GetLastClose() const {
    const int n = GetBarCount(TF_DAILY);
    float close = 0;
    if (!m_data.GetValue(TF_DAILY, SLOT_CLOSE, m_data.m_live ? n - 2 : n - 1, &close)) return 0;
    return close;
}

int CKestroChart::GetLastDate() const {
    CKestroDay d = m_data.m_lastDaily;
    if (!d.m_serial) return 0;
    if (m_data.m_live) d.AddTradingDays(-1);
    return d.GetYmd();
}

int CKestroChart::TestPlotFlag(int mask) const {
    const int flags = m_plotFlags.bits[0] | m_plotFlags.bits[1] << 8;
    return mask & flags;
}

void CKestroChart::SetPlotFlag(int mask, BOOL on) {
    int flags = m_plotFlags.bits[0] | m_plotFlags.bits[1] << 8;
    if (on) flags |= mask;
    else if (flags & mask) flags -= mask;
    m_plotFlags.bits[0] = static_cast<unsigned char>(flags & 0xFF);
    m_plotFlags.bits[1] = static_cast<unsigned char>((flags >> 8) & 0xFF);
}
