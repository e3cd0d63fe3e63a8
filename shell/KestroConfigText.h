#pragma once
// Small text helpers of the settings object: the C conversions with 32-bit
// results, printf-style formatting, and Windows-1252 letter case; and the
// sections of the settings file that more than one of its sources reads.
#include "server/ResultSet.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestro_config {

// atol/atoi (32-bit): leading blanks, optional sign, digits; 0 when none.
// Values beyond 32 bits saturate.
inline int32_t AtoL(const std::string& text) { return ReplyAtoi(text); }
inline int32_t AtoI(const std::string& text) { return ReplyAtoi(text); }
// atof of the text (C locale); 0.0 when it holds no number.
double AtoF(const std::string& text);

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Windows-1252 letter case.
bool IsUpper(unsigned char c);
bool IsLower(unsigned char c);
char ToUpper(char c);
char ToLower(char c);
std::string Upper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Blanks (space and tab) removed from both ends.
std::string_view TrimBlanks(std::string_view text);

// Sections of the settings file.
inline constexpr char kSettings[] = "Settings";
inline constexpr char kQuoteMonitors[] = "Quote Monitors";

} // namespace kestro_config
