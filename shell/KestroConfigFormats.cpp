// Symbol translation, the side INI files of the data folder and the number,
// price and colour formats of the settings object.
#include "shell/KestroConfig.h"

#include "platform/gfx/ColorName.h"

#include "shell/KestroConfigText.h"
#include "platform/base/FileIO.h"
#include "platform/base/IniFile.h"
#include "platform/base/Symbols.h"

#include <cmath>
#include <string_view>

using namespace kestro_config;

namespace {

// Rows are matched on `from` without regard to case, and `to` goes out exactly as written here.
struct SymbolPair {
    const char* from;
    const char* to;
};

// Index symbols as the outside quote feed names them.
const SymbolPair kFeedIndexSymbols[] = {
    {"i:dji", "INDU.X"}, {"i:spx", "SPX.XO"},   {"i:dju", "UTIL.X"},
    {"i:djt", "TRAN.X"}, {"i:djc", "COMP.X"},   {"i:comp", "COMPX.X"},
    {"i:oex", "OEX.XO"}, {"i:sml", "SML.XO"},   {"i:vix", "VIX.XO"},
};

// Short index names typed by users, as the program's own index symbols.
const SymbolPair kIndexNames[] = {
    {"djia", "I:DJI"},  {"nqcmp", "I:COMP"}, {"nasdaq", "I:COMP"}, {"sp500", "I:SPX"},
    {"spx", "I:SPX"},   {"spx.x", "I:SPX"},  {"r2000", "I:RUT"},   {"djiu", "I:DJU"},
    {"djit", "I:DJT"},  {"spmid", "MID.X"},  {"spsml", "SML.X"},   {"nqind", "INDS"},
    {"sp100", "OEX.X"},
};

// Compares whole symbols row by row and returns the `to` text of the first match. A null return
// means no row matched, and GetFeedSymbol tests for it before using its own rules.
template <size_t N>
const char* Translate(const SymbolPair (&table)[N], const std::string& symbol) {
    for (const SymbolPair& pair : table)
        if (EqualsNoCase(symbol, pair.from)) return pair.to;
    return nullptr;
}

// "DDESYM.INI" is a small hand-kept file; anything beyond this is not one.

} // namespace

// ---------------------------------------------------------------------------
// Symbols

std::string CKestroConfig::GetFeedSymbol(const std::string& symbol) const {
    // In this mode only symbols that begin with "I:" and have something after it are changed. The
    // table is asked first, so "I:DJI" gives "INDU.X"; an index without a row loses its prefix and
    // gains ".X", so "I:RUT" gives "RUT.X".
    if (m_qsDtn) {
        if (symbol.size() <= 2 || !StartsWithNoCase(symbol, "I:")) return symbol;
        if (const char* to = Translate(kFeedIndexSymbols, symbol)) return to;
        return symbol.substr(2) + ".X";
    }
    if (const char* to = Translate(kIndexNames, symbol)) return to;
    std::string out = symbol;
    // Only the last '#' is replaced, and '^' is looked for only when there is no '#': "A#B"
    // becomes "A/B" and "A^B" becomes "AwB".
    size_t pos = out.rfind('#');
    if (pos != std::string::npos) {
        out[pos] = '/';
    } else if ((pos = out.rfind('^')) != std::string::npos) {
        out[pos] = 'w';
    }
    return out;
}

std::string CKestroConfig::GetIndexAlias(const std::string& symbol) const {
    if (symbol.empty()) return symbol;
    // An alias that fails the symbol rule is not one: the symbol stays.
    return pv::SymbolOr(pv::GetPrivateProfileString("Symbols", symbol, "", m_dataPath + "INDICES.INI"),
                        symbol);
}

// The result "NQCMP" is itself a name in kIndexNames, so GetFeedSymbol can turn it into "I:COMP"
// when m_qsDtn is off.
std::string CKestroConfig::MapNasdaqSymbol(const std::string& symbol) {
    return EqualsNoCase(symbol, "nasdaq") ? "NQCMP" : symbol;
}

// The old map is emptied first, so entries deleted from the file disappear on a reload. Entries
// without a value are skipped, which lets GetDdeSymbol fall back to the symbol itself instead of
// returning an empty text.
void CKestroConfig::LoadDdeSymbols() {
    m_ddeSymbols.clear();
    for (auto& [key, value] : pv::GetPrivateProfileSection("KESTROTODDE", m_dataPath + "DDESYM.INI")) {
        if (!key.empty() && key.front() != ';' && !value.empty()) m_ddeSymbols[key] = value;
    }
}

std::string CKestroConfig::GetDdeSymbol(const std::string& symbol) const {
    auto found = m_ddeSymbols.find(symbol);
    return found == m_ddeSymbols.end() ? symbol : found->second;
}

// Removes a single character, the last '/' or, when there is none, the last '#'. "A/B/C" becomes
// "A/BC".
std::string CKestroConfig::StripSymbolSeparator(const std::string& symbol) {
    std::string out = symbol;
    size_t pos = out.rfind('/');
    if (pos == std::string::npos) pos = out.rfind('#');
    if (pos != std::string::npos) out.erase(pos, 1);
    return out;
}

// One capital anywhere leaves the text as it was and returns false. True means that no capital was
// found, not that something changed: "123" also returns true.
bool CKestroConfig::MakeSymbolUpper(std::string& text) {
    for (char c : text)
        if (IsUpper(static_cast<unsigned char>(c))) return false;
    text = Upper(text);
    return true;
}

// ---------------------------------------------------------------------------
// Formats

std::string CKestroConfig::FormatLargeNumber(float value, int oneDecimal) {
    // Each limit is tested on both signs, from the largest unit down, so negative amounts are
    // shortened as well. 2345678 gives "2.3M" with oneDecimal and "2M" without.
    const char* format = oneDecimal ? "%0.1f" : "%0.0f";
    if (value >= 1e9f || value <= -1e9f) return Format(format, static_cast<double>(value * 1e-9f)) + "B";
    if (value >= 1e6f || value <= -1e6f) return Format(format, static_cast<double>(value * 1e-6f)) + "M";
    if (value >= 1000.0f || value <= -1000.0f)
        return Format(format, static_cast<double>(value * 0.001f)) + "K";
    // Below a thousand oneDecimal has no effect: 950.4 gives "950".
    return Format("%0.0f", static_cast<double>(value));
}

// Gives three decimals, or two when the third is zero: 0.125 stays "0.125" and 0.5 becomes "0.50".
// Anything within a millionth of zero gives an empty text, which FormatPrice reads as no fraction.
std::string CKestroConfig::FormatFraction(double value) {
    if (value > -1e-6 && value < 1e-6) return std::string();
    std::string text = Format("%0.3f", value);
    if (text.size() > 1 && text.back() == '0') text.pop_back();
    return text;
}

std::string CKestroConfig::FormatPrice(float value, int showPlus) {
    const bool negative = value < 0;
    // The split works on the magnitude because floor rounds downwards: -12.25 would otherwise
    // split at -13. The sign is put back at the end.
    const double magnitude = std::fabs(static_cast<double>(value));
    double whole = std::floor(magnitude);
    std::string fraction = FormatFraction(magnitude - whole);
    // A fraction of 0.9996 prints as "1.00", which would fail the "0." test below and turn 12.9996
    // into "12 1.00".
    if (!fraction.empty() && AtoF(fraction) > 0.9999) {
        whole += 1; // the fraction rounds to 1.00: carry it
        fraction.clear();
    }
    std::string text;
    if (whole != 0) text = Format("%0.0f", whole);
    // The zero before the point is dropped, so 12 and "0.25" join as "12.25", while a price of 0.5
    // reads ".50" because a zero whole part is not printed.
    if (fraction.size() >= 2 && fraction.compare(0, 2, "0.") == 0) {
        text += fraction.substr(1);
    } else {
        if (whole != 0 && !text.empty()) text += ' ';
        if (!fraction.empty() && fraction.size() < 20) text += fraction;
    }
    if (negative) return "-" + text;
    // The plus needs digits to stand before: a positive value too small to print stays empty.
    if (showPlus && value > 0 && !text.empty()) return "+" + text;
    return text;
}

std::string CKestroConfig::GetColorName(uint32_t colour) { return pv::gfx::ColorName(colour); }

int CKestroConfig::GetFilterFieldKind(int field) {
    switch (field) {
    case 3: case 4: case 9: case 30: case 44: case 45: case 46: case 47: case 48: case 66: case 77:
        return 0;
    case 5: case 6: case 26: case 27: case 28: case 31: case 33: case 49: case 53: case 65: case 68:
    case 71: case 72: case 74: case 78: case 79: case 81:
        return 1;
    default:
        // Field 12, for example, lies in 10 to 23 and gives 1. Numbers that are in neither the
        // cases nor these ranges, negative ones included, give 2.
        if ((field >= 10 && field <= 23) || (field >= 38 && field <= 43) || (field >= 55 && field <= 61))
            return 1;
        return 2;
    }
}

// The caller's array must have room for kFilterFields ints. It receives a copy, so the caller may
// rearrange it without touching the table, and the same pointer is returned.
int* CKestroConfig::GetFilterFieldOrder(int* order, int /*unused*/) {
    static const int kOrder[kFilterFields] = {
        76, 3,  0,  1,  14, 56, 4,  5,  6,  2,  7,  8,  9,  10, 11, 13, 15, 16, 17, 18,
        19, 66, 67, 68, 55, 57, 58, 59, 60, 61, 62, 63, 64, 53, 12, 34, 35, 36, 37, 38,
        39, 51, 52, 40, 41, 26, 27, 28, 29, 69, 70, 71, 72, 73, 75, 47, 48, 20, 21, 23,
        22, 30, 31, 32, 33, 80, 42, 43, 49, 50, 54, 44, 45, 46, 77, 78, 79, 81, 65, 74};
    for (int i = 0; i < kFilterFields; ++i) order[i] = kOrder[i];
    return order;
}
