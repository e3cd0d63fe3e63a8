// The chart's part of the chart document file.
#include "chart/KestroChart.h"

#include "platform/base/Archive.h"

void CKestroChart::Serialize(pv::ArchiveWriter&) const {}
bool CKestroChart::Serialize(pv::ArchiveReader&) {
    m_lastError = "damaged chart file";
    return false;
}
