// ".lst" symbol lists: a list that loads must save and load back to the same
// symbols, and appending its own saved file to it leaves each symbol once, in
// order. Every symbol it keeps passes the symbol rule, and bytes that are
// not text load nothing. The input also goes through the clipboard symbol split, whose
// tokens are never empty and hold no separator. Byte 0 is a flags byte (bit
// 0: the list rules apply); the rest is the file.
#include "fuzz/support/FuzzSupport.h"
#include "lists/LocalList.h"
#include "platform/base/Symbols.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    for (const std::string& token : CLocalList::SplitSymbolText(std::string(pv::fuzz::Bytes(data + 1, size - 1))))
        if (token.empty() || token.find_first_of("\r\n\t,;") != std::string::npos) __builtin_trap();
    const std::string dir = pv::fuzz::ScratchDir();
    const std::string path = dir + "in.lst";
    if (!pv::fuzz::WriteFileBytes(path, pv::fuzz::Bytes(data + 1, size - 1))) return 0;
    CLocalList list;
    list.m_useListRules = (data[0] & 1) != 0;
    if (!list.LoadFile(path)) {
        if (!list.m_symbols.empty()) __builtin_trap();
        return 0;
    }
    if (list.FileCheck().binary) __builtin_trap();
    for (const std::string& s : list.m_symbols)
        if (!pv::IsValidSymbol(s)) __builtin_trap();
    if (!list.SaveFile(dir + "out.lst")) return 0;
    CLocalList again;
    again.m_useListRules = list.m_useListRules;
    if (!again.LoadFile(dir + "out.lst")) __builtin_trap();
    if (again.m_symbols != list.m_symbols || again.FileCheck().leftOut != 0) __builtin_trap();
    CLocalList both = list;
    if (!both.AppendFile(dir + "out.lst")) __builtin_trap();
    const std::set<std::string> each(list.m_symbols.begin(), list.m_symbols.end());
    if (both.m_symbols != std::vector<std::string>(each.begin(), each.end())) __builtin_trap();
    if (both.m_dataIndexes.size() != both.m_symbols.size()) __builtin_trap();
    return 0;
}
