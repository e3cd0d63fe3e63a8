#pragma once
// Small text rules shared by the request code of the server session: host
// comparison, URL forms, form values and the loopback and domain tests that
// decide where credentials may go.
#include <string>
#include <string_view>

namespace session_text {

char LowerAscii(char c);
std::string Lower(std::string_view text);
// Equal ignoring the case of ASCII letters.
bool EqualNoCase(std::string_view a, std::string_view b);
// The text holds "http" in any case.
bool ContainsHttp(std::string_view text);

// A value of a form body or a query: every byte that could change the form's
// meaning or could not stand in a request line is percent-encoded (upper-case
// hexadecimal), so '&', '=', '+', '%', quotes, blanks and bytes above 127
// reach the server as typed. Letters, digits and the other characters of
// e-mail addresses pass unchanged.
std::string FormValue(std::string_view value);

// A request to port 443 is a secure one, whatever scheme the URL names:
// "http://x:443/..." becomes "https://x:443/...".
std::string SecureFor443(const std::string& url);

// The host name of a host text ("name", "name:port", "http://name:port/path",
// "[::1]:8080"), in lower case, without scheme, user part, port or path.
std::string HostName(std::string_view host);
// 127.0.0.0/8, ::1 and "localhost" (any case, also "*.localhost").
bool IsLoopbackName(std::string_view name);
// The URL's scheme is https (any case).
bool IsHttpsUrl(std::string_view url);

}  // namespace session_text
