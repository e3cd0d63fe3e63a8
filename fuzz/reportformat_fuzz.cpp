// ".rpt" report formats: either layout read from outside bytes; a format that
// reads is written again and reads back to the same bytes.
#include "reports/ReportFormat.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CKestroReportFormat format;
    if (!format.ReadBytes(std::string_view(reinterpret_cast<const char*>(data), size), "/fuzz/in.rpt")) return 0;
    if (format.GetPageCount() < 1) __builtin_trap();
    for (const CReportPage& page : format.m_pages)
        for (std::int32_t id : page.m_columns) (void)rptformat::ColumnTitle(id);
    const std::string bytes = format.WriteBytes();
    CKestroReportFormat again;
    if (!again.ReadBytes(bytes, "") || again.WriteBytes() != bytes) __builtin_trap();
    return 0;
}
