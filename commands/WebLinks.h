#pragma once
// The user's web links (bookmarks kept on the server) as "Edit Browse Web
// Links" edits them, without a window toolkit: the records matched to the
// rows of the dialog's editable list, the detail fields of the shown record,
// and what OK sends and stores. A link's URL template names its wildcards
// between a delimiter ("~ticker~", "~company~", "~cik~").
#include <string>
#include <vector>

class CResultSet;
class CKestroServer;

namespace weblinks {

// One web link.
struct CBookmarkInfo {
    int id = -1;  // server id; -1 for a link not yet on the server
    std::string url;
    std::string caption;
    int display = 0;   // 1: shown as a status bar pane
    int onBrowse = 0;  // 1: opened when a symbol is browsed
    char delimiter = '~';
    int modified = 0;  // 1: written on OK
};

// The caption a new link gets from its URL: the text after "www." (else
// after "http://", else "https://") up to and including the first ".com"
// after it (else ".gov", ".biz", ".org"); empty when none is found.
std::string CaptionFromUrl(const std::string& url);

// The calls of OK (their texts through the call builder).
std::string BookmarkDeleteCall(int id);
std::string BookmarkSetCall(const CBookmarkInfo& link, const std::string& url);

// The settings object's browse-link lists that OK rebuilds.
struct BROWSE_LINKS {
    std::string first;  // the first on-browse URL
    std::vector<std::string> urls;
    std::vector<std::string> delimiters;
};

class CWebLinksModel {
public:
    // The records of "lookup('User Bookmarks')" (null: none); `rows` gets the
    // URL of each, the list's rows.
    void Load(const CResultSet* reply, std::vector<std::string>* rows);

    // The list editor's notifications with the row's index.
    void OnAdded(int index, const std::string& text);
    void OnEdited(int index, const std::string& text);
    void OnDeleted(int index);
    // A row moved from `from` to `to` (the editor's Up and Down arrows): its
    // record moves with it, and the shown record is followed to its row.
    void OnMoved(int from, int to);

    // A row chosen in the list: the detail fields go into the shown record,
    // then show the record at `index` (cleared outside the records).
    void Select(int index);
    // The detail fields into the shown record (changes mark it modified).
    void StoreFields();

    // OK after StoreFields: the calls to send (deletes first, then the
    // modified rows' set-properties) and the browse-link lists, for the
    // list's rows as they stand.
    std::vector<std::string> CommitCalls(const std::vector<std::string>& rows, BROWSE_LINKS* links) const;

    std::vector<CBookmarkInfo> m_records;
    std::vector<CBookmarkInfo> m_deleted;
    int m_shown = -1;
    // The detail fields.
    std::string m_caption;
    std::string m_delimiter;
    int m_display = 0;
    int m_onBrowse = 0;

private:
    void ShowFields(int index);
};

// OK of the dialog: sends the calls on the data server (results ignored),
// rebuilds the settings' browse-link lists and stores "Enable Web Link".
void CommitWebLinks(CKestroServer& server, const CWebLinksModel& model, const std::vector<std::string>& rows,
                    int enableOnBrowse);

} // namespace weblinks
