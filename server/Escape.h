#pragma once
// The escaping operations of server requests. Each returns a new string; the
// scan resumes after each inserted text, so nothing is escaped twice.
#include <string>
#include <string_view>

// '#' -> %23, '&' -> %26, '/' -> %2F: a stored-procedure call before it goes
// into the query parameter of a URL.
std::string EscapeQueryText(std::string_view text);
// Every '%' not followed by two characters of 0-9 and A-F (upper case) reads
// %25; then every ';' becomes %3B. Applied to every URL by the transport.
std::string EscapeUrl(std::string_view url);
// Text for a quoted string argument of a call: NUL, backspace, tab, line
// feed, carriage return, Ctrl-Z, both quotes and the backslash get a
// backslash (\0 \b \t \n \r \Z \' \" \\). A backslash already followed by one
// of those characters is taken as an escape and copied unchanged with it.
std::string EscapeSql(std::string_view text);
// As EscapeSql, but every special character is escaped, a backslash too,
// whatever follows it: the server reads back exactly `text`. The call
// builder uses this form; for text without a backslash before a special
// character both give the same bytes.
std::string EscapeSqlLiteral(std::string_view text);
// '&' -> &amp; (first), '>' -> &gt;, '<' -> &lt;, ' -> &apos;, " -> &quot;.
std::string EscapeXml(std::string_view text);
