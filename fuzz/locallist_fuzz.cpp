// ".lst" symbol lists: a list that loads must save and load back to the same
// symbols. Byte 0 is a flags byte (bit 0: the list rules apply); the rest is
// the file.
#include "fuzz/support/FuzzSupport.h"
#include "lists/LocalList.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string dir = pv::fuzz::ScratchDir();
    const std::string path = dir + "in.lst";
    if (!pv::fuzz::WriteFileBytes(path, pv::fuzz::Bytes(data + 1, size - 1))) return 0;
    CLocalList list;
    list.m_useListRules = (data[0] & 1) != 0;
    if (!list.LoadFile(path)) return 0;
    if (!list.SaveFile(dir + "out.lst")) return 0;
    CLocalList again;
    again.m_useListRules = list.m_useListRules;
    if (!again.LoadFile(dir + "out.lst")) __builtin_trap();
    if (again.m_symbols != list.m_symbols) __builtin_trap();
    return 0;
}
