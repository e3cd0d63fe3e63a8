#pragma once
// The server profiles of the logon dialog ("palvenor.cfg" in the program
// folder, read only) and the rules that turn the dialog's choice into the
// session's host texts and decide which settings a logon stores.
#include <string>
#include <vector>

class CKestroServer;

struct SERVER_PROFILE {
    std::string name;       // the section name, shown in the server list
    std::string user;
    std::string password;   // read only when "user" is not empty
    std::string api;        // URL path prefix
    std::string ip_address;
    int port = 80;
    int eod = 0;
    int isDefault = 0;
    int backup = 0;
};

// The file name of the profile file, and its path in `programFolder`.
inline constexpr const char* kServerProfileFile = "palvenor.cfg";
std::string ServerProfilePath(const std::string& programFolder);

// Every section of the file, in file order; empty when the file cannot be
// read or is empty. Each key is read as at most 255 characters. Without
// `withPasswords` no password is read (readers that need only the hosts).
std::vector<SERVER_PROFILE> ReadServerProfiles(const std::string& path, bool withPasswords = true);

// The host text of a profile: the address alone when the port is 80 or not
// above 0, else "address:port".
std::string ServerProfileHost(const SERVER_PROFILE& profile);

// The fixed entries of the server list, before the profiles.
inline constexpr int kFixedServerEntries = 4;
const char* FixedServerEntry(int index);

// What a logon does with the dialog's server choice.
struct LogonServerChoice {
    bool setHosts = false;       // the six host slots take `host`
    std::string host;
    bool setPathPrefix = false;  // the path prefix takes `pathPrefix` (profiles only)
    std::string pathPrefix;
    bool fromProfile = false;    // a profile entry was chosen
    int eod = 0;                 // the profile's end-of-day flag
    // The host to store as [Settings] "HTTP Server" (empty: store nothing;
    // "127.0.0.1" is never stored).
    std::string storeAsHttpServer;
};

// `selection` is the chosen list index (-1 when the text was typed),
// `serverText` the combo box's text.
LogonServerChoice ChooseLogonServer(int selection, const std::string& serverText,
                                    const std::vector<SERVER_PROFILE>& profiles);

// A chosen server becomes the logon, data, headline, interval, news and
// type-22 hosts (not the snapshot, filings or type-13 hosts).
void SetChosenHosts(CKestroServer& server, const std::string& host);
// Applies a server choice to the session: its hosts and path prefix.
void ApplyLogonServer(CKestroServer& server, const LogonServerChoice& choice);

// After a logon: whether the credentials are stored. Only an accepted logon
// (result 1) stores them, and only when no profile entry was used.
bool LogonStoresSettings(int logonResult, bool profileUsed);
