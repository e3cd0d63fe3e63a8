// The toolkit keeps the home folder it first read: a window test's process
// is in its own home (tests/support/ScratchHome.cpp) before the toolkit
// starts, so whatever the toolkit or the program saves beside the user's
// files (documents, recently used files, settings) lands there.
#include "platform/base/Paths.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <glib.h>

#include <string>

TEST(ScratchHomeGui, TheToolkitSavesIntoTheTestsHome) {
    const std::string home = pv::HomeDir();
    const std::string root = home.substr(0, home.rfind('/'));
    ASSERT_EQ(root.substr(root.rfind('/') + 1).rfind("pvtest-home.", 0), 0u) << home;
    EXPECT_EQ(std::string(g_get_tmp_dir()), root + "/tmp");
    EXPECT_EQ(std::string(g_get_home_dir()), home);
    EXPECT_EQ(std::string(g_get_user_config_dir()), home + "/.config");
    EXPECT_EQ(std::string(g_get_user_data_dir()), home + "/.local/share");
    EXPECT_EQ(std::string(g_get_user_cache_dir()), home + "/.cache");
    EXPECT_EQ(wxGetHomeDir().utf8_string(), home);
    const std::string documents = wxStandardPaths::Get().GetDocumentsDir().utf8_string();
    EXPECT_EQ(documents.rfind(home, 0), 0u) << documents;
}
