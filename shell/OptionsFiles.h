#pragma once
// The "Edit File Lists" sheet and the Snapshot options page without a window
// toolkit: the rows each file-list page shows and stores, and the upload
// address the Snapshot page shows and stores.
#include <string>
#include <vector>

class CKestroConfig;
class CKestroServer;

// ---- Edit File Lists: pages 0 Send To, 1 Pattern Match, 2 Comparison ----
enum FileListPage { kSendToPage = 0, kPatternPage = 1, kComparisonPage = 2 };
// Commands 33476 and 33876 open the Send To page, 33733 Pattern Match, 33875
// Comparison; -1 for any other command.
int FileListStartPage(int command);
inline constexpr int kFileListCommands[] = {33476, 33733, 33875, 33876};

// A Send To row as a path: a bare name goes into the documents folder (as a
// safe base name), and a name without an extension gets ".lst".
std::string SendToPath(const std::string& row, const std::string& documentsFolder);
// The rows a page shows: the server's send-to list titles (fetched once per
// run) on Send To, the settings' list on the other two.
std::vector<std::string> FileListRows(CKestroConfig& cfg, CKestroServer* server, int page);
// The page's OK step: every non-empty row, in order, into the settings' list,
// and the list's section written.
void StoreFileList(CKestroConfig& cfg, int page, const std::vector<std::string>& rows);
// An add dialog's choice: each chosen file is added after the empty rows at
// the end are dropped.
void AddFileRows(std::vector<std::string>& rows, const std::vector<std::string>& chosen);

// ---- Snapshot page ----
struct SNAPSHOT_PROFILE {
    std::string name;
    std::string address;
    int port = 80;
};
// The server profiles of the logon's profile file, names, addresses and
// ports only: no credentials are read.
std::vector<SNAPSHOT_PROFILE> ReadSnapshotProfiles(const std::string& path);

struct SNAPSHOT_PAGE {
    int deleteLocal = 0;
    int launchEditor = 0;
    std::string localFolder;
    int recordHistory = 0;
    int refreshRate = 0;
    std::string subFolder;
    int maxFiles = 0;
    std::string serverText; // the combo's text
    int serverChoice = -1;  // combo position of a chosen profile, -1 typed
    int chartOnly = 1;
    int useSvg = 1;
};
inline constexpr int kMaxSnapshotFiles = 99;
inline constexpr int kMaxSnapshotRefresh = 100000;

// The page's values from the settings.
SNAPSHOT_PAGE LoadSnapshotPage(const CKestroConfig& cfg);
// The combo's entries ("Default", the profiles, or "127.0.0.1" without any)
// and the entry the current upload address selects (-1: its text is shown,
// or "Default" for an empty one).
struct SNAPSHOT_COMBO {
    std::vector<std::string> entries;
    int selection = -1;
    std::string text;
};
SNAPSHOT_COMBO SnapshotCombo(const std::vector<SNAPSHOT_PROFILE>& profiles, const std::string& uploadAddress);
// "http://%s/%06d/myscreen.html" of the upload host (or the data host).
std::string SnapshotLinkText(const std::string& uploadAddress, const std::string& dataHost, int workstation);
// The new upload address from the page: a chosen profile's address (with
// ":port" for a port other than 80 and above 0), else the text, "default"
// in any case giving an empty one.
std::string SnapshotAddress(const SNAPSHOT_PAGE& page, const std::vector<SNAPSHOT_PROFILE>& profiles);
// The page's OK step: settings, section "Snapshot", the session's upload
// address (its upload session cleared when the address is empty or new).
void StoreSnapshotPage(const SNAPSHOT_PAGE& page, const std::vector<SNAPSHOT_PROFILE>& profiles, CKestroConfig& cfg,
                       CKestroServer& server);
// Whether a link may be opened: http or https only.
bool IsWebLink(const std::string& url);
