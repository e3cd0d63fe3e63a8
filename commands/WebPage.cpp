/*
 * Decides which addresses an HTML window may open, and derives titles, chart symbols and joined
 * links from address texts. ResolveLink joins a relative link to its page's folder, and Classify
 * sorts an address into web page, local file or refusal. The functions share no state; file
 * addresses and symbols are percent-decoded before they are examined, so escaped characters are
 * judged in their plain form.
 */
#include "commands/WebPage.h"

#include <strings.h>

#include <cstdlib>

namespace webpage {

namespace {

bool WebPageStartsNoCase(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

// Takes the text before the first colon as a scheme only if it starts with a letter and goes on
// with letters, digits, '+', '-' or '.'. "a/b:c" fails at the slash and so counts as relative.
bool WebPageHasScheme(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

// Whether `path` names something inside `folder` with no ".." step.
bool WebPageInFolder(const std::string& path, std::string folder) {
    if (folder.empty() || path.find("/../") != std::string::npos || path.find("/./") != std::string::npos) return false;
    // The closing slash keeps "/data2/x" from matching the folder "/data". The strict size test
    // below also excludes the folder itself.
    if (folder.back() != '/') folder += '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

} // namespace

std::string DocumentTitle(const std::string& url, const std::string& title) { return title.empty() ? url : title; }

std::string PercentDecode(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must be present: "%41" has size 3, so 0 + 2 < 3 holds and it becomes 4 *
        // 16 + 1 = 65, 'A', while "%4" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string MarkerSymbol(const std::string& url) {
    const std::size_t at = url.find(kSymbolMarker);
    if (at == std::string::npos || at == 0) return {};
    // Decoding comes before the cut, so an escaped separator such as "%26" ends the symbol just as
    // a plain '&' does.
    std::string symbol = PercentDecode(url.substr(at + std::char_traits<char>::length(kSymbolMarker)));
    const std::size_t end = symbol.find_first_of("&#?/ \t\r\n");
    if (end != std::string::npos) symbol.resize(end);
    return symbol;
}

Nav Classify(const std::string& url, const std::string& ownPage, const std::vector<std::string>& ownFolders,
             std::string* path) {
    if (WebPageStartsNoCase(url, "http://") || WebPageStartsNoCase(url, "https://")) return Nav::Web;
    std::string file;
    if (WebPageStartsNoCase(url, "file://")) {
        file = PercentDecode(url.substr(7));
        if (!file.empty() && file[0] != '/') return Nav::Refused;  // a host name: not this computer's file
    } else if (!url.empty() && url[0] == '/') {
        file = url;
    } else {
        return Nav::Refused;
    }
    const std::size_t cut = file.find_first_of("#?");
    if (cut != std::string::npos) file.resize(cut);
    // Filled in before the folder checks, so it can hold a path even when the result is Refused;
    // callers must go by the return value.
    if (path) *path = file;
    std::string own = ownPage;
    if (WebPageStartsNoCase(own, "file://")) own = PercentDecode(own.substr(7));
    if (!own.empty() && file == own) return Nav::File;
    for (const std::string& folder : ownFolders)
        if (WebPageInFolder(file, folder)) return Nav::File;
    return Nav::Refused;
}

std::string ResolveLink(const std::string& base, const std::string& href) {
    if (href.empty() || href[0] == '#' || href[0] == '/' || WebPageHasScheme(href)) return href;
    if (href.find("..") != std::string::npos) return {};
    std::string folder = base;
    const std::size_t query = folder.find_first_of("?#");
    if (query != std::string::npos) folder.resize(query);
    const std::size_t slash = folder.rfind('/');
    // "http://host" has no folder part after its host: the link goes below it.
    const std::size_t hostStart = folder.find("://");
    // For such a base the last slash is at 6 and "://" at 4, so 6 < 7 holds and a new slash is
    // added. Cutting after the last slash would put the link in place of the host.
    if (slash == std::string::npos || (hostStart != std::string::npos && slash < hostStart + 3))
        return folder + "/" + href;
    return folder.substr(0, slash + 1) + href;
}

} // namespace webpage
