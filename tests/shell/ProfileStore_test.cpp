/*
 * Exercises ProfileStore, which keeps settings either in KESTRO32.INI in the start folder or in a
 * registry file. Choose settles the mode, the read-only flag, the user name and the profile name
 * from the INI file's [Settings] section and, in some cases, a user name in the registry; the
 * later GetProfile and WriteProfile calls go to the store it picked. So a test puts its files in
 * place first, calls Choose next, and reads or writes after that. The fixture gives each test its
 * own folder and registry path, so settings do not carry over between tests.
 */
#include "shell/ProfileStore.h"

#include "platform/base/Prompt.h"

#include "platform/base/IniFile.h"
#include "platform/base/Paths.h"
#include "platform/base/UserRegistry.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

using pvtest::ReadFile;
using pvtest::TempDir;
using pvtest::WriteFile;

namespace {

// One row of ModeTable: the two inputs, then what the store must answer after Choose.
struct ModeCase {
    const char* what;
    const char* ini;          // KESTRO32.INI contents; nullptr: no file
    const char* regUserName;  // "User Name" under Software\Kestro\KESTRO\Settings
    int useIni;
    int readOnly;
    const char* userName;
    const char* profileName;  // nullptr: the INI file's path
};

// The rows fix the order of choice. A user name in the INI file wins over the registry's, so jdoe
// beats bob. The registry's bob counts in writable registry mode alone; with Use Ini File=1 or
// Read Only=1 the name stays KESTRO. With no name at all, writable registry mode uses the default
// profile, while read-only registry mode uses plain KESTRO whoever the user is. The lower-case row
// shows that section and key names match without regard to case.
const ModeCase kModes[] = {
    {"no INI file", nullptr, nullptr, 0, 0, "KESTRO", "KESTRO\\Profiles\\default"},
    {"no INI file, user name in the registry", nullptr, "bob", 0, 0, "bob",
     "KESTRO\\Profiles\\default"},
    {"INI names the user", "[Settings]\r\nUser Name=jdoe\r\n", "bob", 0, 0, "jdoe",
     "KESTRO\\Profiles\\jdoe"},
    {"INI mode", "[Settings]\r\nUse Ini File=1\r\n", "bob", 1, 0, "KESTRO", nullptr},
    {"INI mode with a user", "[settings]\r\nuse ini file=1\r\nuser name=ann\r\n", nullptr, 1, 0,
     "ann", nullptr},
    {"INI mode, read only", "[Settings]\r\nUse Ini File=1\r\nRead Only=1\r\n", nullptr, 1, 1,
     "KESTRO", nullptr},
    {"registry, read only", "[Settings]\r\nRead Only=1\r\n", "bob", 0, 1, "KESTRO", "KESTRO"},
    {"registry, read only, INI user", "[Settings]\r\nRead Only=1\r\nUser Name=jdoe\r\n", nullptr,
     0, 1, "jdoe", "KESTRO"},
};

class ProfileStoreTest : public testing::Test {
protected:
    // Must stay the first member: the paths and the environment variable below are built from it,
    // and members are initialised in order of declaration.
    TempDir m_dir;
    std::string m_start = m_dir / "start";
    // The file the no-argument Choose arrives at once XDG_CONFIG_HOME points to m_dir/config;
    // StartFolderDecides relies on the two agreeing.
    std::string m_registry = m_dir / "config/palvenor/registry";
    pvtest::EnvVar m_config{"XDG_CONFIG_HOME", (m_dir / "config").c_str()};

    // Makes the start folder alone. The folder of m_registry is left out, so the first registry
    // write has to cope with its absence.
    void SetUp() override { ASSERT_TRUE(pv::MakeDirs(m_start)); }
    std::string IniPath() const { return m_start + "/KESTRO32.INI"; }
};

} // namespace

TEST_F(ProfileStoreTest, ModeTable) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, since an INI file or registry left by one row would change
        // the mode or user name of the next.
        TempDir dir;
        const std::string ini = dir / "KESTRO32.INI";
        const std::string reg = dir / "registry";
        if (c.ini)
            WriteFile(ini, c.ini);
        // The name has to be in the registry before Choose runs, because Choose is what picks it
        // up.
        if (c.regUserName)
            pv::UserRegistry(reg).WriteString("Software\\Kestro\\KESTRO\\Settings", "User Name",
                                              c.regUserName);
        ProfileStore store;
        store.Choose(dir.Path(), reg);
        // The path is set even in the rows where no such file exists.
        EXPECT_EQ(store.IniFilePath(), ini);
        EXPECT_EQ(store.UseIniFile(), c.useIni);
        EXPECT_EQ(store.ReadOnly(), c.readOnly);
        EXPECT_EQ(store.UserName(), c.userName);
        // In INI mode the profile name is the full path of the INI file; a null in the table
        // stands for that, as the path differs from row to row.
        EXPECT_EQ(store.ProfileName(), c.profileName ? std::string(c.profileName) : ini);
        EXPECT_EQ(store.RegistryKey(), c.useIni ? "" : "Kestro");
    }
}

TEST_F(ProfileStoreTest, LongUserNameIsCut) {
    // Of the 200 characters 127 are kept, and the profile name is built from the cut name, so the
    // two always agree.
    WriteFile(IniPath(), "[Settings]\nUser Name=" + std::string(200, 'u') + "\n");
    ProfileStore store;
    store.Choose(m_start, m_registry);
    EXPECT_EQ(store.UserName(), std::string(127, 'u'));
    EXPECT_EQ(store.ProfileName(), "KESTRO\\Profiles\\" + std::string(127, 'u'));
}

TEST_F(ProfileStoreTest, NoCurrentFolderMeansRegistryMode) {
    ProfileStore store;
    store.Choose("", m_registry);
    EXPECT_EQ(store.IniFilePath(), "");
    EXPECT_EQ(store.UseIniFile(), 0);
    EXPECT_EQ(store.ProfileName(), "KESTRO\\Profiles\\default");
    // The store must still be usable for writing and reading back, not merely report registry
    // mode.
    EXPECT_TRUE(store.WriteProfileInt("Chart", "Bars", 3));
    EXPECT_EQ(store.GetProfileInt("Chart", "Bars", 0), 3);
}

TEST_F(ProfileStoreTest, IniModeReadsAndWritesTheIniFile) {
    // The 600-character name is longer than a read in INI mode returns: 511 characters come back.
    WriteFile(IniPath(), "[Settings]\r\nUse Ini File=1\r\n[Chart]\r\nBars=250\r\nName=" +
                             std::string(600, 'n') + "\r\n");
    ProfileStore store;
    store.Choose(m_start, m_registry);
    // Found although the file spells them Chart and Bars.
    EXPECT_EQ(store.GetProfileInt("chart", "bars", 0), 250);
    EXPECT_EQ(store.GetProfileString("Chart", "Name", nullptr), std::string(511, 'n'));
    EXPECT_EQ(store.GetProfileString("Chart", "None", nullptr), "");
    EXPECT_EQ(store.GetProfileString("Chart", "None", "dflt"), "dflt");
    ASSERT_TRUE(store.WriteProfileInt("Chart", "Offset", -5));
    // A null value deletes the key, so the Bars=250 line has to be gone from the text read below.
    ASSERT_TRUE(store.WriteProfileString("Chart", "Bars", nullptr));
    const std::string text = ReadFile(IniPath());
    EXPECT_NE(text.find("Offset=-5\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Bars="), std::string::npos);
    // Neither Choose nor the writes in INI mode may create the registry file.
    EXPECT_FALSE(pvtest::Exists(m_registry));
}

TEST_F(ProfileStoreTest, ReadOnlyRefusesEveryWrite) {
    // The first text selects the INI file, the second the registry; both are read only.
    for (const char* ini : {"[Settings]\r\nUse Ini File=1\r\nRead Only=1\r\n[A]\r\nk=1\r\n",
                            "[Settings]\r\nRead Only=1\r\n"}) {
        SCOPED_TRACE(ini);
        WriteFile(IniPath(), ini);
        // Read-only registry mode uses the profile KESTRO with no user part, so section A lies
        // directly under it. With k=1 here and in the first INI text, the same reads hold in both
        // passes.
        pv::UserRegistry(m_registry).WriteInt("Software\\Kestro\\KESTRO\\A", "k", 1);
        // Both files are captured before Choose, so a change made by choosing would show up as
        // well as one made by a refused write.
        const std::string iniBefore = ReadFile(IniPath());
        const std::string regBefore = ReadFile(m_registry);
        ProfileStore store;
        store.Choose(m_start, m_registry);
        EXPECT_EQ(store.GetProfileInt("A", "k", 0), 1); // reads still work
        EXPECT_FALSE(store.WriteProfileInt("A", "k", 2));
        EXPECT_FALSE(store.WriteProfileString("A", "k", "2"));
        // Deleting a value counts as a write and is refused too.
        EXPECT_FALSE(store.WriteProfileString("A", "k", nullptr));
        EXPECT_EQ(store.GetProfileInt("A", "k", 0), 1);
        EXPECT_EQ(ReadFile(IniPath()), iniBefore);
        EXPECT_EQ(ReadFile(m_registry), regBefore);
    }
}

TEST_F(ProfileStoreTest, RegistryModeUsesTheUsersProfileKey) {
    WriteFile(IniPath(), "[Settings]\r\nUser Name=jdoe\r\n");
    const std::string before = ReadFile(IniPath());
    ProfileStore store;
    store.Choose(m_start, m_registry);
    // The key joins Software, the registry key Kestro, the profile name KESTRO\Profiles\jdoe and
    // the section.
    EXPECT_EQ(store.SectionKey("Settings"), "Software\\Kestro\\KESTRO\\Profiles\\jdoe\\Settings");
    ASSERT_TRUE(store.WriteProfileInt("Settings", "Width", -5));
    ASSERT_TRUE(store.WriteProfileString("Settings", "Font", "Arial,10"));
    EXPECT_EQ(ReadFile(IniPath()), before); // the INI file is never written

    // A second registry object on the same file checks where and with which type the values were
    // stored, without going through the store under test.
    pv::UserRegistry reg(m_registry);
    int n = 0;
    std::string s;
    ASSERT_TRUE(reg.GetInt("Software\\Kestro\\KESTRO\\Profiles\\jdoe\\Settings", "Width", n));
    EXPECT_EQ(n, -5);
    ASSERT_TRUE(reg.GetString("Software\\Kestro\\KESTRO\\Profiles\\jdoe\\Settings", "Font", s));
    EXPECT_EQ(s, "Arial,10");

    EXPECT_EQ(store.GetProfileInt("Settings", "Width", 0), -5);
    EXPECT_EQ(store.GetProfileString("Settings", "Font", nullptr), "Arial,10");
    // Types do not mix, as with registry values.
    EXPECT_EQ(store.GetProfileInt("Settings", "Font", 7), 7);
    // Width was written as a number, so a text read falls back to the default instead of giving
    // "-5".
    EXPECT_EQ(store.GetProfileString("Settings", "Width", "d"), "d");
    ASSERT_TRUE(store.WriteProfileString("Settings", "Font", nullptr));
    EXPECT_EQ(store.GetProfileString("Settings", "Font", nullptr), "");
    // Long texts are not cut in registry mode.
    ASSERT_TRUE(store.WriteProfileString("Settings", "Long", std::string(600, 'x').c_str()));
    // All 600 characters return, where INI mode stops at 511.
    EXPECT_EQ(store.GetProfileString("Settings", "Long", nullptr).size(), 600u);
}

TEST_F(ProfileStoreTest, StartFolderDecides) {
    // The no-argument form takes the current folder and the XDG registry.
    WriteFile(IniPath(), "[Settings]\r\nUse Ini File=1\r\n");
    const std::string other = m_dir / "other";
    ASSERT_TRUE(pv::MakeDirs(other));
    // The current folder belongs to the whole process, so it is noted here and set back before the
    // results are checked.
    const std::string cwd = pv::CurrentDir();
    ASSERT_EQ(::chdir(m_start.c_str()), 0);
    ProfileStore inIni;
    // The folder is looked up during this call: inIni keeps INI mode although the process moves on
    // to another folder afterwards.
    inIni.Choose();
    ASSERT_EQ(::chdir(other.c_str()), 0);
    ProfileStore inOther;
    inOther.Choose();
    ASSERT_EQ(::chdir(cwd.c_str()), 0);

    EXPECT_EQ(inIni.UseIniFile(), 1);
    EXPECT_EQ(inOther.UseIniFile(), 0);
    EXPECT_EQ(inOther.IniFilePath(), other + "/KESTRO32.INI");
    ASSERT_TRUE(inOther.WriteProfileInt("S", "k", 1));
    // Shows that the no-argument form found its registry through XDG_CONFIG_HOME.
    EXPECT_TRUE(pvtest::Exists(m_registry));
}

// A change that cannot be saved (here: the file size limit, which binds the
// superuser too) is reported once with the file and the reason, in either
// store; a save that works again re-arms the report.
TEST_F(ProfileStoreTest, AFailedSaveTellsTheUserOnce) {
    // Stands in for the message box: it keeps the text and answers OK at once, so the number of
    // reports can be counted.
    struct Recording : pv::Prompt {
        std::vector<std::string> texts;
        int Show(const std::string& text, const std::string&, unsigned) override {
            texts.push_back(text);
            return pv::IDOK;
        }
    } prompt;
    pv::Prompt* previous = pv::SetPrompt(&prompt);
    for (const char* ini : {"[Settings]\r\nUse Ini File=1\r\n", "[Settings]\r\n"}) {
        SCOPED_TRACE(ini);
        prompt.texts.clear();
        WriteFile(IniPath(), ini);
        ProfileStore store;
        store.Choose(m_start, m_registry);
        // Saves normally before the limit is set, so the failures below come from the limit and
        // not from the paths.
        ASSERT_TRUE(store.WriteProfileInt("Layout", "Bars", 1));
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default SIGXFSZ ends the process. Ignored, it lets the oversized write fail with an
        // error the store can report.
        auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Eight bytes are too few for either store; the line [Settings] alone takes ten. The hard
        // limit stays as it was, so the soft one can be raised again without privileges.
        small.rlim_cur = 8;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The results are kept and checked after the limit is lifted, because it applies to any
        // file this process writes, including redirected test output.
        const bool first = store.WriteProfileString("Layout", "Dock", "a long layout value");
        const bool second = store.WriteProfileInt("Layout", "Bars", 2);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        // Two failed saves, one message.
        ASSERT_EQ(prompt.texts.size(), 1u);
        const std::string file = store.UseIniFile() ? IniPath() : m_registry;
        EXPECT_NE(prompt.texts[0].find("could not be saved to " + file + " ("), std::string::npos) << prompt.texts[0];
        EXPECT_NE(prompt.texts[0].find("window layout"), std::string::npos);
        // Names the store refuses are not a failed save.
        EXPECT_FALSE(store.WriteProfileInt("Layout", "a=b\n", 1));
        EXPECT_EQ(prompt.texts.size(), 1u);
        ASSERT_TRUE(store.WriteProfileInt("Layout", "Bars", 3));
        EXPECT_EQ(store.GetProfileInt("Layout", "Bars", 0), 3);
    }
    // The recording prompt is a local object, so the former one is put back before it goes out of
    // scope.
    pv::SetPrompt(previous);
}
