// The quote monitor's symbol lists (".lst") and pasted text: what a list
// file gives, written back, reads as the same symbols; the lines the monitor
// keeps (labels and symbols that pass the symbol rule) are kept again.
#include "libs/pricewall/SymbolListFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = ReadSymbolListLines(bytes);
    if (ReadSymbolListLines(WriteSymbolListText(lines)) != lines) __builtin_trap();
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (IsMonitorSymbolLine(line)) kept.push_back(line);
    for (const std::string& line : ReadSymbolListLines(WriteSymbolListText(kept)))
        if (!IsMonitorSymbolLine(line)) __builtin_trap();
    for (const std::string& s : PastedSymbols(bytes))
        if (s.empty() || s.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    return 0;
}
