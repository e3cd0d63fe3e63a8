// libpricewall.so: one message layer per process. The library uses the
// program's copy of the platform base and defines none of it itself; it
// exports its own classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

// The dynamic symbols the library defines (or, with `needed`, those it
// needs), one a line: demangled, or as the linker sees them.
std::string DefinedSymbols(bool demangle, bool needed = false) {
    std::string out;
    const std::string command = std::string("nm -D ") + (needed ? "--undefined-only " : "--defined-only ") +
                                (demangle ? "-C " : "") + "'" + PV_PRICEWALL_PATH + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

// Whether a mangled name is that of something in namespace pv: a function,
// member, constructor or static (nested name N...2pv), its vtable, type
// information, name or guard variable, a thunk to it, or a local static of a
// function of it. An instantiation of a standard template for a pv type (a
// compiler may export std::__relocate_a_1<pv::gfx::Rect*, ...>) is in std and
// does not count: the demangled text of such a function starts with its
// return type, which may be a pv type.
bool InPv(const std::string& mangled) {
    static const std::regex pv("^_Z(TV|TI|TS|GV|Z|T[hv][0-9n_]*)?N[rVKRO]*2pv");
    return std::regex_search(mangled, pv);
}

TEST(PricewallLibrary, DefinesNoPlatformBaseSymbol) {
    const std::string symbols = DefinedSymbols(true);
    ASSERT_NE(symbols.find("CPricewallCore::AddSymbol"), std::string::npos) << symbols.substr(0, 2000);
    ASSERT_NE(symbols.find("ReadMonitorFile"), std::string::npos);
    // Nothing of pv:: (base, and the drawing layer linked in privately).
    const std::string mangled = DefinedSymbols(false);
    int found = 0;
    std::string first;
    std::size_t at = 0;
    while (at < mangled.size()) {
        std::size_t end = mangled.find('\n', at);
        if (end == std::string::npos) end = mangled.size();
        const std::string line = mangled.substr(at, end - at);
        at = end + 1;
        // "address type name": the name after the last blank.
        const std::size_t b = line.rfind(' ');
        if (b == std::string::npos) continue;
        if (InPv(line.substr(b + 1))) {
            if (first.empty()) first = line;
            ++found;
        }
    }
    EXPECT_EQ(found, 0) << first;
    EXPECT_EQ(symbols.find("MessageTarget::MessageTarget"), std::string::npos);
    EXPECT_EQ(symbols.find("ArchiveReader::"), std::string::npos);
}

// Of the program's window layer the library compiles in what it uses: a
// program that loads it need not bring that layer along.
TEST(PricewallLibrary, NeedsNothingOfTheWindowLayer) {
    const std::string needed = DefinedSymbols(true, true);
    ASSERT_NE(needed.find("pv::ArchiveReader::"), std::string::npos) << needed.substr(0, 2000);
    EXPECT_EQ(needed.find(" pv::ui::"), std::string::npos) << needed.substr(needed.find(" pv::ui::"), 200);
}

// The check itself: names of pv count, standard templates over pv types do not.
TEST(PricewallLibrary, WhatCountsAsAPvSymbol) {
    const struct {
        const char* mangled;
        bool inPv;
    } cases[] = {
        {"_ZN2pv12MessageTargetC2Ev", true},                       // pv::MessageTarget::MessageTarget()
        {"_ZNK2pv3gfx4Rect5WidthEv", true},                         // a const member
        {"_ZTVN2pv12MessageTargetE", true},                         // its vtable
        {"_ZTIN2pv12MessageTargetE", true},                         // its type information
        {"_ZThn8_N2pv12MessageTargetD1Ev", true},                   // a thunk
        {"_ZZN2pv3fooEvE1x", true},                                 // a local static
        {"_ZSt14__relocate_a_1IPN2pv3gfx4RectES3_SaIS2_EET0_T_S6_S5_RT1_", false},
        {"_ZN9__gnu_cxxeqIPN2pv3gfx4RectESt6vectorIS3_SaIS3_EEEEbRKNS_17__normal_iteratorIT_T0_EESD_", false},
        {"_ZN14CPricewallCore9AddSymbolEv", false},
        {"_Z12PaintMonitorRK14CPricewallCoreRK13MonitorLayoutRN2pv3gfx6CanvasERKNS5_4RectE", false},
    };
    for (const auto& c : cases) EXPECT_EQ(InPv(c.mangled), c.inPv) << c.mangled;
}

} // namespace
