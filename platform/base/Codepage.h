#pragma once
// Text inside the cores is Windows-1252 bytes; windows and the terminal speak UTF-8.
#include <string>
#include <string_view>

namespace pv {

// Windows-1252 bytes to UTF-8. The five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
std::string Cp1252ToUtf8(std::string_view cp1252);

// UTF-8 to Windows-1252. Characters the code page cannot hold, and malformed
// UTF-8 sequences, become `replacement`.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');

// The first character of `utf8` that Windows-1252 cannot hold: its code
// point, or 0xFFFD for a malformed sequence; 0 when every character fits.
char32_t FirstOutsideCp1252(std::string_view utf8);

} // namespace pv
