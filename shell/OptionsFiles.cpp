/*
 * Turns what the file-list sheet and the Snapshot page show into settings and back, without
 * touching a window. The list functions pick one of three settings vectors by page number, tidy
 * the rows and save that one list. On the Snapshot side the settings fill a page structure, the
 * combo is built from the profiles and the current upload address, and the edited page is resolved
 * to one address string when it is stored. That string links the two halves: it is both written to
 * the settings and kept on the server object, where a change of address ends the upload session.
 */
#include "shell/OptionsFiles.h"

#include "shell/KestroConfig.h"
#include "shell/ServerProfiles.h"
#include "platform/base/Paths.h"
#include "server/KestroServer.h"

#include <cstdio>
#include <strings.h>

namespace {

// Returns a reference into the settings, so a caller's changes land there directly. Every page
// number other than Pattern Match and Comparison falls through to the Send To list.
std::vector<std::string>& FileListOf(CKestroConfig& cfg, int page) {
    switch (page) {
    case kPatternPage: return cfg.m_patternMatchFiles;
    case kComparisonPage: return cfg.m_comparisonListFiles;
    default: return cfg.m_sendToFiles;
    }
}

// Stops at the last row with text, so empty rows between filled ones stay where they are.
void DropEmptyTail(std::vector<std::string>& rows) {
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
}

// Cuts at the last colon: "myhost:8080" gives "myhost", and text without a colon comes back whole.
std::string StripPort(const std::string& address) {
    const auto colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

} // namespace

int FileListStartPage(int command) {
    switch (command) {
    case 33476:
    case 33876: return kSendToPage;
    case 33733: return kPatternPage;
    case 33875: return kComparisonPage;
    default: return -1;
    }
}

// For example, "tech" with the folder "/docs" becomes "/docs/tech.lst", while "lists/tech" already
// has a separator and becomes "lists/tech.lst" without the documents folder.
std::string SendToPath(const std::string& row, const std::string& documentsFolder) {
    std::string path = row;
    if (path.find_first_of("\\/") == std::string::npos) {
        const std::string name = pv::SafeBaseName(row);
        // An empty result tells StoreFileList to leave the row out.
        if (name.empty()) return std::string();
        path = pv::JoinPath(documentsFolder, name);
    }
    // The dot is looked for in the base name alone, so a dot in a folder name does not pass for an
    // extension.
    if (pv::SafeBaseName(path).find('.') == std::string::npos) path += ".lst";
    return path;
}

std::vector<std::string> FileListRows(CKestroConfig& cfg, CKestroServer* server, int page) {
    if (page != kSendToPage) return FileListOf(cfg, page);
    if (!server) return {};
    // The titles are loaded while the server's list is still empty, so a load that yields nothing
    // is tried again on the next call.
    if (server->m_sendToNames.empty()) server->LoadSendToLists();
    return server->m_sendToNames;
}

// The settings' list is cleared before the rows are read, so rows must be a separate vector and
// not that list itself.
void StoreFileList(CKestroConfig& cfg, int page, const std::vector<std::string>& rows) {
    std::vector<std::string>& list = FileListOf(cfg, page);
    list.clear();
    for (const std::string& row : rows) {
        if (row.empty()) continue;
        std::string item = page == kSendToPage ? SendToPath(row, cfg.GetDocumentsPath()) : row;
        if (!item.empty()) list.push_back(std::move(item));
    }
    switch (page) {
    case kPatternPage: cfg.SavePatternMatchFiles(); break;
    case kComparisonPage: cfg.SaveComparisonListFiles(); break;
    default: cfg.SaveSendToFiles(); break;
    }
}

void AddFileRows(std::vector<std::string>& rows, const std::vector<std::string>& chosen) {
    DropEmptyTail(rows);
    for (const std::string& path : chosen)
        if (!path.empty()) rows.push_back(path);
}

std::vector<SNAPSHOT_PROFILE> ReadSnapshotProfiles(const std::string& path) {
    std::vector<SNAPSHOT_PROFILE> out;
    for (const SERVER_PROFILE& p : ReadServerProfiles(path, false)) out.push_back({p.name, p.ip_address, p.port});
    return out;
}

SNAPSHOT_PAGE LoadSnapshotPage(const CKestroConfig& cfg) {
    SNAPSHOT_PAGE p;
    p.deleteLocal = cfg.m_snapDeleteLocal;
    p.launchEditor = cfg.m_snapLaunchEditor;
    p.localFolder = cfg.m_snapLocalPath;
    p.recordHistory = cfg.m_snapRecordHistory;
    p.refreshRate = cfg.m_snapRefreshRate;
    p.subFolder = cfg.m_snapSubFolder;
    p.maxFiles = cfg.m_snapMaxFiles;
    p.chartOnly = cfg.m_snapChartOnly;
    p.useSvg = cfg.m_snapChartSVG;
    return p;
}

// The first profile whose address equals the upload host, ignoring case and port, is selected.
// With no match the selection stays -1 and the address itself is the text; an empty address
// selects "Default".
SNAPSHOT_COMBO SnapshotCombo(const std::vector<SNAPSHOT_PROFILE>& profiles, const std::string& uploadAddress) {
    SNAPSHOT_COMBO c;
    c.entries.push_back("Default");
    for (const SNAPSHOT_PROFILE& p : profiles) c.entries.push_back(p.name);
    if (profiles.empty()) {
        c.entries.push_back("127.0.0.1");
    } else {
        const std::string host = StripPort(uploadAddress);
        for (std::size_t i = 0; i < profiles.size(); ++i)
            if (strcasecmp(host.c_str(), profiles[i].address.c_str()) == 0) {
                // Entry 0 is "Default", so profile i sits at position i + 1. SnapshotAddress takes
                // the same 1 off again.
                c.selection = static_cast<int>(i) + 1;
                c.text = profiles[i].name;
                return c;
            }
    }
    if (!uploadAddress.empty()) {
        c.text = uploadAddress;
    } else {
        c.selection = 0;
        c.text = "Default";
    }
    return c;
}

std::string SnapshotLinkText(const std::string& uploadAddress, const std::string& dataHost, int workstation) {
    std::string host = uploadAddress.empty() ? dataHost : uploadAddress;
    // A host text may carry its own scheme.
    for (const char* scheme : {"http://", "https://"})
        if (strncasecmp(host.c_str(), scheme, std::char_traits<char>::length(scheme)) == 0)
            host = host.substr(std::char_traits<char>::length(scheme));
    char number[16];
    // Pads to at least six digits: 42 becomes "000042", while 1234567 keeps all seven.
    std::snprintf(number, sizeof number, "%06d", workstation);
    return "http://" + host + "/" + number + "/myscreen.html";
}

// Choice 1 means profiles[0]. Choice 0 ("Default"), -1 and positions past the end all use the text
// instead, so the caller must pass the same profile list the combo was built from.
std::string SnapshotAddress(const SNAPSHOT_PAGE& page, const std::vector<SNAPSHOT_PROFILE>& profiles) {
    if (page.serverChoice >= 1 && page.serverChoice <= static_cast<int>(profiles.size())) {
        const SNAPSHOT_PROFILE& p = profiles[static_cast<std::size_t>(page.serverChoice - 1)];
        if (p.port == 80 || p.port < 1) return p.address;
        return p.address + ":" + std::to_string(p.port);
    }
    if (strcasecmp(page.serverText.c_str(), "default") == 0) return std::string();
    return page.serverText;
}

void StoreSnapshotPage(const SNAPSHOT_PAGE& page, const std::vector<SNAPSHOT_PROFILE>& profiles, CKestroConfig& cfg,
                       CKestroServer& server) {
    cfg.m_snapDeleteLocal = page.deleteLocal;
    cfg.m_snapLaunchEditor = page.launchEditor;
    cfg.m_snapRecordHistory = page.recordHistory;
    cfg.m_snapRefreshRate = page.refreshRate;
    cfg.m_snapMaxFiles = page.maxFiles;
    cfg.m_snapChartSVG = page.useSvg;
    std::string folder = page.localFolder;
    // A separator is added so that a file name can be appended directly. An empty folder stays
    // empty, as adding one would turn it into the root folder.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    cfg.m_snapLocalPath = folder;
    cfg.m_snapSubFolder = page.subFolder;
    cfg.m_snapChartOnly = page.chartOnly;
    const char* const kSection = "Snapshot";
    cfg.WriteProfileInt(kSection, "Chart Only", page.chartOnly);
    cfg.WriteProfileInt(kSection, "Delete Local", page.deleteLocal);
    cfg.WriteProfileInt(kSection, "Launch Editor", page.launchEditor);
    cfg.WriteProfileInt(kSection, "Record History", page.recordHistory);
    cfg.WriteProfileInt(kSection, "Chart SVG", page.useSvg);
    // The key's spelling is part of the stored settings; changing it would leave values already
    // saved under it unread.
    cfg.WriteProfileInt(kSection, "Maxs Files", page.maxFiles);
    cfg.WriteProfileInt(kSection, "Refresh Rate", page.refreshRate);
    cfg.WriteProfileString(kSection, "Sub Folder", page.subFolder);
    cfg.WriteProfileString(kSection, "Local Path", folder);
    const std::string address = SnapshotAddress(page, profiles);
    // This must come before the next line overwrites the old host, or the comparison would find no
    // change.
    if (address.empty() || address != server.m_snapshotHost) server.m_snapshotSession.clear();
    server.m_snapshotHost = address;
    cfg.WriteProfileString(kSection, "Server Address", address);
}

bool IsWebLink(const std::string& url) {
    // The counts 7 and 8 are the lengths of the two prefixes, so only the start of the link is
    // compared, ignoring case.
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}
