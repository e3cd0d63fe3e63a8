// libpricewall.so: one message layer per process. The library uses the
// program's copy of the platform base and defines none of it itself; it
// exports its own classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string DefinedSymbols() {
    std::string out;
    const std::string command = std::string("nm -D -C --defined-only '") + PV_PRICEWALL_PATH + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

TEST(PricewallLibrary, DefinesNoPlatformBaseSymbol) {
    const std::string symbols = DefinedSymbols();
    ASSERT_NE(symbols.find("CPricewallCore::AddSymbol"), std::string::npos) << symbols.substr(0, 2000);
    ASSERT_NE(symbols.find("ReadMonitorFile"), std::string::npos);
    // Nothing of pv:: (base, and the drawing layer linked in privately).
    int found = 0;
    std::string first;
    std::size_t at = 0;
    while (at < symbols.size()) {
        std::size_t end = symbols.find('\n', at);
        if (end == std::string::npos) end = symbols.size();
        const std::string line = symbols.substr(at, end - at);
        at = end + 1;
        // "address type name": the name after the second blank.
        const std::size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (b == std::string::npos) continue;
        std::string name = line.substr(b + 1);
        for (const char* prefix : {"typeinfo for ", "typeinfo name for ", "vtable for ", "guard variable for "})
            if (name.rfind(prefix, 0) == 0) name = name.substr(std::string(prefix).size());
        if (name.rfind("pv::", 0) == 0) {
            if (first.empty()) first = line;
            ++found;
        }
    }
    EXPECT_EQ(found, 0) << first;
    EXPECT_EQ(symbols.find("MessageTarget::MessageTarget"), std::string::npos);
    EXPECT_EQ(symbols.find("ArchiveReader::"), std::string::npos);
}

} // namespace
