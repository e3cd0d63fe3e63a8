// A fundamental template's archive form: a damaged archive fails cleanly and
// leaves the template as it was; one that reads writes bytes that read back
// and write the same bytes again.
#include "fundamentals/FundTemplates.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CFundTemplate first;
    first.m_name = "before";
    pv::ArchiveWriter before;
    first.Serialize(before);
    pv::ArchiveReader in(data, size);
    if (!first.Serialize(in)) {
        pv::ArchiveWriter again;
        first.Serialize(again);
        if (again.Data() != before.Data()) __builtin_trap();
        return 0;
    }
    pv::ArchiveWriter written;
    first.Serialize(written);
    CFundTemplate second;
    pv::ArchiveReader back(written.Data());
    if (!second.Serialize(back) || !back.AtEnd()) __builtin_trap();
    pv::ArchiveWriter rewritten;
    second.Serialize(rewritten);
    if (rewritten.Data() != written.Data()) __builtin_trap();
    return 0;
}
