#pragma once
// What an HTML window decides without a window toolkit: the title of a new
// HTML document, the symbol of a chart link (a link whose target holds
// "KESTRO_" after its first character opens that symbol's chart instead of
// navigating), and which addresses the window navigates to at all: web pages
// (http, https) and the program's own files (the page it was opened on and
// files in the program's folders). Anything else is refused.
#include <string>
#include <vector>

namespace webpage {

inline constexpr const char* kSymbolMarker = "KESTRO_";

// The title of a new document: `title` when not empty, else the URL.
std::string DocumentTitle(const std::string& url, const std::string& title);

// The symbol a chart link names (the text after the marker), empty for any
// other address (no marker, or the marker at position 0). A symbol is
// percent-decoded and cut at the first '&', '#', '?', '/' or blank.
std::string MarkerSymbol(const std::string& url);

enum class Nav { Web, File, Refused };
// http:// and https:// addresses are web pages; a "file://" address or an
// absolute path is a file (its path in *path, percent-decoded), allowed when
// it is `ownPage` or lies in one of `ownFolders`; anything else is refused.
Nav Classify(const std::string& url, const std::string& ownPage, const std::vector<std::string>& ownFolders,
             std::string* path);

// A link of a page resolved against the page's address: an address with a
// scheme or an absolute path stays; "#..." stays; a relative one is joined to
// the folder of `base` (".." steps are not followed: such a link is refused
// by returning an empty text).
std::string ResolveLink(const std::string& base, const std::string& href);

// Percent-decoding of %XX escapes (other '%' kept).
std::string PercentDecode(const std::string& text);

} // namespace webpage
