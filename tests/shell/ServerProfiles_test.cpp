/*
 * Checks reading server profiles from an INI-style file and turning a choice in the logon dialog
 * into the server to use. ReadServerProfiles yields the list, ServerProfileHost forms the host
 * text, and ChooseLogonServer combines both with the index and text of the choice. Its result says
 * separately whether to set the hosts, whether to set the path prefix and what to store.
 * LogonStoresSettings then tells from the logon result whether settings are kept.
 */
#include "shell/ServerProfiles.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Owns a temporary folder and removes it with its contents at the end of the test.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() { path = pvtest::MakeTempFolder("pv_profiles_"); }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& text) {
        // The file name comes from ServerProfilePath, so the tests do not repeat it.
        const std::string file = ServerProfilePath(path.string());
        std::ofstream(file) << text;
        return file;
    }
};

} // namespace

TEST(ServerProfiles, ReadsSectionsInFileOrder) {
    TempFolder dir;
    const std::string file = dir.Write(
        "[Lab]\nuser=a@b.example\npassword=pw1\nip_address=10.0.0.5\nport=8080\napi=/kestro\n"
        "eod=YES\ndefault=yes\nbackup=no\n"
        "[Bare]\nip_address=host.example\n"
        "[NoUser]\npassword=secret\nip_address=1.2.3.4\nport=0\n");
    const auto p = ReadServerProfiles(file);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].name, "Lab");
    EXPECT_EQ(p[0].user, "a@b.example");
    EXPECT_EQ(p[0].password, "pw1");
    EXPECT_EQ(p[0].api, "/kestro");
    EXPECT_EQ(p[0].port, 8080);
    EXPECT_EQ(p[0].eod, 1);
    EXPECT_EQ(p[0].isDefault, 1);
    EXPECT_EQ(p[0].backup, 0);
    EXPECT_EQ(p[1].name, "Bare");
    // Bare has no port line and gets 80; NoUser below has port=0 and ends up with 80 as well.
    EXPECT_EQ(p[1].port, 80);
    EXPECT_EQ(p[1].eod, 0);
    // The password is read only with a user.
    EXPECT_EQ(p[2].password, "");
    EXPECT_EQ(p[2].port, 80);
}

TEST(ServerProfiles, MissingOrEmptyFileGivesNoProfiles) {
    TempFolder dir;
    // Nothing has been written yet, so the path names a file that does not exist.
    EXPECT_TRUE(ReadServerProfiles(ServerProfilePath(dir.path.string())).empty());
    EXPECT_TRUE(ReadServerProfiles(dir.Write("")).empty());
}

// Port 80 and ports of zero or less give the bare address; other ports are appended. 443 gets no
// special treatment and is written out like 8080.
TEST(ServerProfiles, HostTextByPort) {
    SERVER_PROFILE p;
    p.ip_address = "10.1.1.1";
    struct {
        int port;
        const char* host;
    } cases[] = {{80, "10.1.1.1"}, {0, "10.1.1.1"}, {-5, "10.1.1.1"}, {8080, "10.1.1.1:8080"},
                 {443, "10.1.1.1:443"}, {1, "10.1.1.1:1"}};
    for (auto c : cases) {
        p.port = c.port;
        EXPECT_EQ(ServerProfileHost(p), c.host) << c.port;
    }
}

TEST(ServerProfiles, ChoosingTheServer) {
    SERVER_PROFILE lab;
    lab.name = "Lab";
    lab.ip_address = "10.0.0.5";
    lab.port = 8080;
    lab.api = "/k";
    lab.eod = 1;
    const std::vector<SERVER_PROFILE> profiles{lab};

    const auto byProfile = ChooseLogonServer(4, "Lab", profiles);
    EXPECT_TRUE(byProfile.setHosts);
    EXPECT_EQ(byProfile.host, "10.0.0.5:8080");
    EXPECT_TRUE(byProfile.setPathPrefix);
    EXPECT_EQ(byProfile.pathPrefix, "/k");
    EXPECT_TRUE(byProfile.fromProfile);
    EXPECT_EQ(byProfile.eod, 1);

    // With index -1 the typed text is the host. The path prefix is left alone, and the text is
    // also handed back for storing.
    const auto typed = ChooseLogonServer(-1, "my.host", profiles);
    EXPECT_TRUE(typed.setHosts);
    EXPECT_EQ(typed.host, "my.host");
    EXPECT_FALSE(typed.setPathPrefix);
    EXPECT_EQ(typed.storeAsHttpServer, "my.host");

    // "DEFAULT" in any case, or nothing, keeps the hosts.
    EXPECT_FALSE(ChooseLogonServer(-1, "DEFAULT", profiles).setHosts);
    EXPECT_FALSE(ChooseLogonServer(0, "", profiles).setHosts);

    // 127.0.0.1 is used but never stored.
    const auto local = ChooseLogonServer(3, "127.0.0.1", profiles);
    EXPECT_TRUE(local.setHosts);
    EXPECT_EQ(local.host, "127.0.0.1");
    EXPECT_EQ(local.storeAsHttpServer, "");

    // An index past the profiles falls back to the text.
    EXPECT_FALSE(ChooseLogonServer(9, "Lab", profiles).fromProfile);
}

// Of these cases, result 1 with the flag false is the one that stores; the flag blocks storing
// even after result 1.
TEST(ServerProfiles, WhichLogonResultsStoreSettings) {
    EXPECT_TRUE(LogonStoresSettings(1, false));
    EXPECT_FALSE(LogonStoresSettings(1, true));
    EXPECT_FALSE(LogonStoresSettings(401, false));
    EXPECT_FALSE(LogonStoresSettings(-1, false));
}
