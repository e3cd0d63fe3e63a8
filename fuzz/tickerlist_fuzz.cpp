// The stock ticker's symbol list files: any bytes give a title and symbols
// without throwing; every symbol is non-empty, trimmed and follows the
// capital rule and the symbol rule, bytes that are not text give none, and
// the file's own lines come back when written again.
#include "libs/tapeline/TickerListFile.h"
#include "platform/base/Symbols.h"

#include <cctype>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tapeline::ListFileContent content = tapeline::ParseListFile(bytes);
    if (content.hasTitle && content.title.size() <= 5) __builtin_trap();
    if (content.check.binary && !content.symbols.empty()) __builtin_trap();
    // Written as list files are (lines ended by CR LF), so a title that ends
    // in a CR of its own keeps it.
    std::string again = content.hasTitle ? content.title + "\r\n" : std::string("\r\n");
    for (const std::string& symbol : content.symbols) {
        if (symbol.empty() || std::isspace(static_cast<unsigned char>(symbol.front())) ||
            std::isspace(static_cast<unsigned char>(symbol.back())))
            __builtin_trap();
        if (tapeline::NormaliseSymbolText(symbol) != symbol || !pv::IsValidSymbol(symbol)) __builtin_trap();
        again += symbol + "\r\n";
    }
    // Read again: the same symbols.
    const tapeline::ListFileContent copy = tapeline::ParseListFile(again);
    if (copy.symbols != content.symbols || copy.check.leftOut != 0) __builtin_trap();
    return 0;
}
