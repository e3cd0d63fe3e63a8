/*
 * Keeps a user's web links in step with an editable list and turns the edits into server calls and
 * settings. CWebLinksModel holds its records parallel to the list rows, so the list's
 * notifications must reach it in order for the indexes to match. Typed details wait in the model's
 * field members until StoreFields copies them into the shown record. Select and OnMoved do that
 * themselves, while the OK path must do it before CommitCalls. CommitWebLinks then sends the calls
 * and replaces the browse-link settings.
 */
#include "commands/WebLinks.h"

#include "shell/KestroConfig.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <strings.h>

#include <utility>

namespace weblinks {

namespace {

// The position just after `prefix` in `url` (any case), npos when absent.
std::size_t WebLinkAfterPrefix(const std::string& url, const char* prefix) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    // Adding n to the position, not subtracting it from the size, keeps the unsigned arithmetic
    // from wrapping when the URL is shorter than the prefix.
    for (std::size_t at = 0; at + n <= url.size(); ++at)
        if (strncasecmp(url.c_str() + at, prefix, n) == 0) return at + n;
    return std::string::npos;
}

bool WebLinkSwitchOn(const std::string& cell) { return strcasecmp(cell.c_str(), "y") == 0; }

} // namespace

std::string CaptionFromUrl(const std::string& url) {
    std::size_t start = std::string::npos;
    for (const char* prefix : {"www.", "http://", "https://"})
        if ((start = WebLinkAfterPrefix(url, prefix)) != std::string::npos) break;
    if (start == std::string::npos) return {};
    for (const char* ending : {".com", ".gov", ".biz", ".org"}) {
        const std::size_t at = url.find(ending, start);
        // The 4 is the length of each ending in the list. With start 4 and the ending found at 7,
        // the length is 7 + 4 - 4 = 7: three letters of name plus the ending.
        if (at != std::string::npos) return url.substr(start, at + 4 - start);
    }
    return {};
}

std::string BookmarkDeleteCall(int id) { return BuildCall("user_bookmark_delete", id); }

std::string BookmarkSetCall(const CBookmarkInfo& link, const std::string& url) {
    CallBuilder call("user_bookmark_set_properties");
    call.Spaced();
    if (link.id == -1)
        call.Null();
    else
        call.Int(link.id);
    // The URL is the list row's text handed in by CommitCalls, not link.url. The switches travel
    // as Y or N, the form Load reads back.
    call.Str(link.caption).Str(url).Str(link.onBrowse ? "Y" : "N").Str(link.display ? "Y" : "N");
    call.Str(std::string(1, link.delimiter));
    return call.Text();
}

// Appends to rows without clearing it, so the caller must pass an empty vector for row and record
// indexes to agree.
void CWebLinksModel::Load(const CResultSet* reply, std::vector<std::string>* rows) {
    m_records.clear();
    m_deleted.clear();
    m_shown = -1;
    ShowFields(-1);
    if (!reply) return;
    const bool hasId = reply->FindColumn("bookmark_id") >= 0;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        const std::string url = reply->GetField(r, "url");
        // Skipped for both the records and the rows, which keeps the two parallel.
        if (url.empty()) continue;
        CBookmarkInfo link;
        // Without the column the id stays -1, and the link is treated as one the server does not
        // have yet.
        if (hasId) reply->GetIntField(r, "bookmark_id", &link.id);
        link.url = url;
        link.caption = reply->GetField(r, "caption");
        const std::string delimit = reply->GetField(r, "delimit");
        if (!delimit.empty()) link.delimiter = delimit[0];
        link.onBrowse = WebLinkSwitchOn(reply->GetField(r, "on_browse")) ? 1 : 0;
        link.display = WebLinkSwitchOn(reply->GetField(r, "display")) ? 1 : 0;
        m_records.push_back(link);
        if (rows) rows->push_back(url);
    }
}

void CWebLinksModel::OnAdded(int index, const std::string& text) {
    // An index that already has a record is ignored; otherwise the new record goes to the end.
    if (index < static_cast<int>(m_records.size())) return;
    CBookmarkInfo link;
    link.url = text;
    link.modified = 1;
    link.caption = CaptionFromUrl(text);
    m_records.push_back(link);
    // The editor chooses its new row before it reports the addition: the
    // fields show that row's record now that it exists.
    if (m_shown != 0) ShowFields(m_shown);
}

void CWebLinksModel::OnEdited(int index, const std::string& text) {
    if (index < 0 || index >= static_cast<int>(m_records.size())) return;
    m_records[static_cast<std::size_t>(index)].url = text;
    m_records[static_cast<std::size_t>(index)].modified = 1;
}

void CWebLinksModel::OnDeleted(int index) {
    if (index < 0 || index >= static_cast<int>(m_records.size())) return;
    // The record is kept because its id is needed for the delete call on OK.
    m_deleted.push_back(m_records[static_cast<std::size_t>(index)]);
    m_records.erase(m_records.begin() + index);
    // The same index now names the record that slid into the gap, so its details replace those of
    // the deleted one. If the last record went, the index is out of range and the fields are
    // cleared.
    if (index == m_shown)
        ShowFields(m_shown);
    else if (index < m_shown)
        --m_shown;  // the shown record moved up with its row
}

void CWebLinksModel::OnMoved(int from, int to) {
    const int n = static_cast<int>(m_records.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    // The fields belong to the shown record wherever it goes.
    StoreFields();
    CBookmarkInfo moved = std::move(m_records[static_cast<std::size_t>(from)]);
    // Erasing first makes `to` the final position: moving 1 to 3 in A B C D leaves A C D, then
    // gives A C D B.
    m_records.erase(m_records.begin() + from);
    m_records.insert(m_records.begin() + to, std::move(moved));
    // In that move a shown index of 2 (C) becomes 1 and 3 (D) becomes 2. The reverse move, 3 to 1,
    // raises a shown 1 or 2 by one; indexes outside the span stay.
    if (m_shown == from)
        m_shown = to;
    else if (from < m_shown && m_shown <= to)
        --m_shown;
    else if (to <= m_shown && m_shown < from)
        ++m_shown;
}

void CWebLinksModel::StoreFields() {
    if (m_shown < 0 || m_shown >= static_cast<int>(m_records.size())) return;
    CBookmarkInfo& link = m_records[static_cast<std::size_t>(m_shown)];
    if (m_caption != link.caption) {
        link.caption = m_caption;
        link.modified = 1;
    }
    // An emptied delimiter field keeps the old delimiter, and only the first typed character
    // counts.
    if (!m_delimiter.empty() && m_delimiter[0] != link.delimiter) {
        link.delimiter = m_delimiter[0];
        link.modified = 1;
    }
    if (m_display != link.display) {
        link.display = m_display;
        link.modified = 1;
    }
    if (m_onBrowse != link.onBrowse) {
        link.onBrowse = m_onBrowse;
        link.modified = 1;
    }
}

void CWebLinksModel::Select(int index) {
    // Must run while m_shown still names the old record; showing the new one first would overwrite
    // the typed details before they were saved.
    StoreFields();
    ShowFields(index);
    m_shown = index;
}

void CWebLinksModel::ShowFields(int index) {
    if (index < 0 || index >= static_cast<int>(m_records.size())) {
        m_caption.clear();
        m_delimiter.clear();
        m_display = 0;
        m_onBrowse = 0;
        return;
    }
    const CBookmarkInfo& link = m_records[static_cast<std::size_t>(index)];
    m_caption = link.caption;
    m_delimiter = std::string(1, link.delimiter);
    m_display = link.display;
    m_onBrowse = link.onBrowse;
}

std::vector<std::string> CWebLinksModel::CommitCalls(const std::vector<std::string>& rows,
                                                     BROWSE_LINKS* links) const {
    std::vector<std::string> calls;
    // A link added and deleted before OK still has id -1, so there is nothing to delete on the
    // server.
    for (const CBookmarkInfo& gone : m_deleted)
        if (gone.id > 0) calls.push_back(BookmarkDeleteCall(gone.id));
    for (std::size_t i = 0; i < rows.size() && i < m_records.size(); ++i) {
        if (rows[i].empty()) continue;
        const CBookmarkInfo& link = m_records[i];
        if (link.modified) calls.push_back(BookmarkSetCall(link, rows[i]));
        // Unmodified links are collected too, because the caller replaces the whole browse list.
        // The two vectors grow together, so a URL and its delimiter share an index.
        if (link.onBrowse && links) {
            links->urls.push_back(rows[i]);
            links->delimiters.push_back(std::string(1, link.delimiter));
            if (links->first.empty()) links->first = rows[i];
        }
    }
    return calls;
}

void CommitWebLinks(CKestroServer& server, const CWebLinksModel& model, const std::vector<std::string>& rows,
                    int enableOnBrowse) {
    BROWSE_LINKS links;
    for (std::string call : model.CommitCalls(rows, &links)) server.Update(call, kServerData);
    g_config.m_webLinkText = links.first;
    g_config.m_webLinks = links.urls;
    g_config.m_webLinkDelimiters = links.delimiters;
    g_config.m_enableWebLink = enableOnBrowse ? 1 : 0;
    g_config.WriteProfileInt("Browse Web Links", "Enable Web Link", g_config.m_enableWebLink);
}

} // namespace weblinks
