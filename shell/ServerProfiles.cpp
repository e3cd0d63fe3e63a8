/*
 * Reads server profiles from an INI file and turns the logon dialog's server choice into session
 * settings. The file is read whole, its section names are collected in order, and each section
 * becomes one profile. ChooseLogonServer then maps a list index or typed text to a choice record
 * without touching the session, and ApplyLogonServer copies the flagged parts of that record into
 * the server object. List indexes count the fixed entries first and the profiles after them, so
 * the profile vector must keep the order the list was filled in.
 */
#include "shell/ServerProfiles.h"

#include "platform/base/FileIO.h"
#include "platform/base/IniFile.h"
#include "server/KestroServer.h"

#include <cstdlib>
#include <strings.h>

namespace {

constexpr std::size_t kMaxKey = 255;
// 1 << 20 is 1,048,576 bytes.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::string ReadKey(const pv::IniText& ini, const std::string& section, const char* key, const char* def) {
    std::string v = ini.GetString(section, key, def);
    if (v.size() > kMaxKey)
        v.resize(kMaxKey);
    return v;
}

// Case does not matter, but "yes" is the one accepted word: "YES" is true, while "1" and "true"
// are not.
bool IsYes(const std::string& v) { return strcasecmp(v.c_str(), "yes") == 0; }

// The section names of an INI text, in order.
std::vector<std::string> SectionNames(const std::string& text) {
    // Names are kept as written between the brackets, inner blanks included, and a repeated
    // section is listed again.
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::size_t a = pos;
        while (a < end && (text[a] == ' ' || text[a] == '\t'))
            ++a;
        if (a < end && text[a] == '[') {
            // The search may run on into later lines, so a bracket counts only when it closes
            // before the end of this line.
            const std::size_t close = text.find(']', a + 1);
            if (close != std::string::npos && close < end)
                names.push_back(text.substr(a + 1, close - a - 1));
        }
        // For a last line without a newline this steps past the end of the text, which ends the
        // loop.
        pos = end + 1;
    }
    return names;
}

} // namespace

std::string ServerProfilePath(const std::string& programFolder) {
    std::string path = programFolder;
    // An empty folder gets no slash, so the result is the bare file name and not a path at the
    // root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + kServerProfileFile;
}

std::vector<SERVER_PROFILE> ReadServerProfiles(const std::string& path, bool withPasswords) {
    std::vector<SERVER_PROFILE> out;
    std::string text;
    if (!pv::ReadFileBounded(path, text, kMaxFileBytes) || text.empty())
        return out;
    // The file is split once; every key is read from that.
    const pv::IniText ini(std::move(text));
    // The names come from ini.Text() because the local text was moved from above.
    for (const std::string& name : SectionNames(ini.Text())) {
        SERVER_PROFILE p;
        p.name = name;
        p.user = ReadKey(ini, name, "user", "");
        if (!p.user.empty() && withPasswords)
            p.password = ReadKey(ini, name, "password", "");
        p.ip_address = ReadKey(ini, name, "ip_address", "");
        p.eod = IsYes(ReadKey(ini, name, "eod", "no")) ? 1 : 0;
        p.api = ReadKey(ini, name, "api", "");
        // atoi gives 0 for an absent or non-numeric value, and the profile then keeps its default
        // port 80.
        const int port = std::atoi(ReadKey(ini, name, "port", "").c_str());
        if (port > 0)
            p.port = port;
        p.isDefault = IsYes(ReadKey(ini, name, "default", "no")) ? 1 : 0;
        p.backup = IsYes(ReadKey(ini, name, "backup", "no")) ? 1 : 0;
        out.push_back(std::move(p));
    }
    return out;
}

std::string ServerProfileHost(const SERVER_PROFILE& profile) {
    if (profile.port == 80 || profile.port < 1)
        return profile.ip_address;
    return profile.ip_address + ":" + std::to_string(profile.port);
}

const char* FixedServerEntry(int index) {
    // The maker's main host is the session's default host.
    static const char* const entries[kFixedServerEntries] = {
        "Default", CKestroServer::kDefaultHost, "https://app.kestro.invalid", "127.0.0.1"};
    // The bounds check makes an index such as -1, which stands for typed text, give an empty
    // string instead of reading outside the array.
    return index >= 0 && index < kFixedServerEntries ? entries[index] : "";
}

LogonServerChoice ChooseLogonServer(int selection, const std::string& serverText,
                                    const std::vector<SERVER_PROFILE>& profiles) {
    LogonServerChoice c;
    // With four fixed entries, selection 5 gives profile 1, the second one. A selection below 4,
    // or past the last profile, is decided by the text instead; there an empty text or "default"
    // in any case leaves setHosts false, so the session keeps its hosts.
    const int profile = selection - kFixedServerEntries;
    if (selection >= kFixedServerEntries && profile < static_cast<int>(profiles.size())) {
        const SERVER_PROFILE& p = profiles[profile];
        c.setHosts = true;
        c.host = ServerProfileHost(p);
        c.setPathPrefix = true;
        c.pathPrefix = p.api;
        c.fromProfile = true;
        c.eod = p.eod;
    } else if (!serverText.empty() && strcasecmp(serverText.c_str(), "default") != 0) {
        c.setHosts = true;
        c.host = serverText;
    }
    if (c.setHosts && strcasecmp(c.host.c_str(), "127.0.0.1") != 0)
        c.storeAsHttpServer = c.host;
    return c;
}

void SetChosenHosts(CKestroServer& server, const std::string& host) {
    server.m_logonHost = host;
    server.m_dataHost = host;
    server.m_headlineHost = host;
    server.m_intervalHost = host;
    server.m_newsHost = host;
    server.m_host22 = host;
}

void ApplyLogonServer(CKestroServer& server, const LogonServerChoice& choice) {
    // Each part depends on its own flag, so a choice with neither set leaves the session
    // unchanged.
    if (choice.setHosts)
        SetChosenHosts(server, choice.host);
    if (choice.setPathPrefix)
        server.m_pathPrefix = choice.pathPrefix;
}

bool LogonStoresSettings(int logonResult, bool profileUsed) {
    return logonResult == 1 && !profileUsed;
}
