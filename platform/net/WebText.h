#pragma once
// Text put into web addresses the program opens or asks for.
#include <string>
#include <string_view>

namespace pv {

// Percent-encodes every byte outside the unreserved set of RFC 3986
// (letters, digits, '-', '.', '_', '~'), so a value from outside cannot
// end a query, start another or change the address's path.
std::string PercentEncode(std::string_view text);
// Percent-encodes every byte for which `plain` is false.
std::string PercentEncode(std::string_view text, bool (*plain)(unsigned char));

} // namespace pv
