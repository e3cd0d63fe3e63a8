/*
 * Makes small decisions and builds display texts purely from the values passed in. The functions
 * keep no state between calls and need no order, so the caller gathers the inputs and acts on the
 * results. An empty string or a default structure often carries meaning, such as a link that must
 * not be opened or a filter run without a title.
 */
#include "shell/AppServices.h"

#include "platform/base/FileNames.h"
#include "platform/net/WebText.h"

#include <cstdio>
#include <strings.h>

std::string ListCountCaption(int count, int position, bool showPosition) {
    char text[64];
    // The position counts from 0: position 0 of 5 gives "1/5", while position 5 of 5 is out of
    // range and gives "List 5".
    if (count > 0 && showPosition && position >= 0 && position < count)
        std::snprintf(text, sizeof text, "%d/%d", position + 1, count);
    else
        std::snprintf(text, sizeof text, "List %d", count);
    return text;
}

// A pending symbol takes its id along, whatever that id is. For FromList the symbol stays empty
// and the id -1, so the caller has to fetch both from the list.
SYMBOL_TO_OPEN ChooseSymbolToOpen(const std::string& pendingSymbol, int pendingId, int activeListCount) {
    SYMBOL_TO_OPEN out;
    if (!pendingSymbol.empty()) {
        out.source = SYMBOL_TO_OPEN::Pending;
        out.symbol = pendingSymbol;
        out.id = pendingId;
    } else if (pendingId >= 1) {
        out.source = SYMBOL_TO_OPEN::PendingId;
        out.id = pendingId;
    } else if (activeListCount <= 0) {
        out.source = SYMBOL_TO_OPEN::Default;
        out.symbol = "DJIA";
    } else {
        out.source = SYMBOL_TO_OPEN::FromList;
    }
    return out;
}

bool IsCurrentSecurity(const std::string& symbol, int id, const std::string& currentSymbol, int currentId,
                       bool chartHasRecord, int chartRecordId) {
    if (symbol != currentSymbol) return false;
    if (id > 0 && id != currentId) return false;
    return !chartHasRecord || chartRecordId == currentId;
}

namespace {

void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
    // An empty token would be found at every position and the loop would never end. Resuming
    // behind the inserted value likewise keeps a value that contains the token from being replaced
    // again and again.
    if (token.empty()) return;
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

} // namespace

std::string ExpandWebLink(const std::string& url, const std::string& delimiter, const std::string& ticker,
                          const std::string& company, const std::string& cik, bool emptyRemovesToken) {
    if (url.empty()) return {};
    if (strncasecmp(url.c_str(), "http://", 7) != 0 && strncasecmp(url.c_str(), "https://", 8) != 0) return {};
    const std::string delim = delimiter.empty() ? "~" : delimiter;
    std::string out = url;
    const std::pair<const char*, const std::string*> fields[] = {{"ticker", &ticker}, {"company", &company},
                                                                 {"cik", &cik}};
    // With the default delimiter and ticker "ABC", "s=~ticker~&c=~cik~" becomes "s=ABC&c=~cik~"
    // when cik is empty, or "s=ABC&c=" when empty values remove their tokens.
    for (const auto& [name, value] : fields)
        if (!value->empty() || emptyRemovesToken)
            ReplaceAll(out, delim + name + delim, pv::PercentEncode(*value));
    return out;
}

ABOUT_LINES AboutServerLines(bool feedConnected, bool outsideFeed, const std::string& logonHost, bool onBackup,
                             const std::string& backupHost, const std::string& dataHost) {
    ABOUT_LINES lines;
    // The outside feed is named only while it is connected; otherwise the delayed line stands,
    // even if that feed is the chosen one.
    lines.quoteServer = feedConnected && outsideFeed ? "Quote Server: DTN IQFeed" : "Quote Server: KESTRO Delayed";
    lines.logonServer = "Logon Server: " + logonHost;
    lines.dataServer = onBackup ? "Using Backup Server - " + backupHost : "Data Server: " + dataHost;
    return lines;
}

bool IsListFilePath(const std::string& path) {
    return pv::HasExtension(path, "lst");
}

// Filter "Growth" run over list "Tech" gives "Tech - Growth"; without a list name it gives
// "Growth".
std::string FilterRunTitle(const std::string& filterName, const std::string& activeListName) {
    if (filterName.empty() || strcasecmp(filterName.c_str(), "(untitled)") == 0) return {};
    if (activeListName.empty()) return filterName;
    return activeListName + " - " + filterName;
}

std::string FilterPassedText(int count) {
    // Zero takes the plural: "0 Stocks passed the filter".
    if (count == 1) return "1 Stock passed the filter";
    return std::to_string(count) + " Stocks passed the filter";
}

