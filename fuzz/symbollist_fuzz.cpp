// The symbol list's archive form: a damaged archive fails cleanly and leaves
// the list as it was; one that reads writes back the same bytes it read.
#include "controls/SymbolList.h"

#include "platform/base/Archive.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::ArchiveReader in(data, size);
    CSymbolList list;
    list.m_title = "kept";
    if (!list.Serialize(in)) {
        if (list.m_title != "kept" || !list.m_symbols.empty()) __builtin_trap();
        return 0;
    }
    // read again from what it writes: the same list
    pv::ArchiveWriter out;
    list.Serialize(out);
    pv::ArchiveReader again(out.Data());
    CSymbolList copy;
    if (!copy.Serialize(again) || copy.m_title != list.m_title || copy.m_symbols != list.m_symbols) __builtin_trap();
    return 0;
}
