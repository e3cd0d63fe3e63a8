// The desktop entry and MIME package of the program's document types: the
// texts shipped in res/desktop are the ones start-up writes, and start-up
// writes them only when they are missing or differ.
#include "shell/ShellTypes.h"

#include "platform/base/FileIO.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::string Shipped(const char* name) {
    const char* root = std::getenv("PV_SOURCE_DIR");
    std::string text;
    EXPECT_TRUE(pv::ReadFileBounded(std::string(root ? root : PV_SOURCE_DIR) + "/res/desktop/" + name, text, 1 << 20));
    return text;
}

TEST(ShellTypes, ShippedFilesAreTheGeneratedOnes) {
    EXPECT_EQ(Shipped("palvenor.desktop"), DesktopEntryText("palvenor"));
    EXPECT_EQ(Shipped("palvenor.xml"), MimePackageText());
    const std::string xml = MimePackageText();
    for (const char* glob : {"*.ich", "*.isr", "*.gpi", "*.cmp", "*.icp", "*.cdt", "*.lst"})
        EXPECT_NE(xml.find(std::string("<glob pattern=\"") + glob + "\"/>"), std::string::npos) << glob;
    // Types other programs own are not claimed.
    for (const char* glob : {"*.htm", "*.csv"})
        EXPECT_EQ(xml.find(glob), std::string::npos) << glob;
}

TEST(ShellTypes, ProgramPathIsQuotedForTheExecLine) {
    const std::string entry = DesktopEntryText("/opt/my apps/palvenor");
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/palvenor\" %f\n"), std::string::npos);
    EXPECT_NE(DesktopEntryText("/opt/100%/a$b").find("Exec=\"/opt/100%%/a\\\\$b\" %f\n"), std::string::npos);
}

TEST(ShellTypes, WrittenOnceIntoTheDataFolder) {
    pvtest::TempDir dir;
    SHELL_REGISTRATION first = RegisterShellFileTypes(dir.Path(), "/usr/bin/palvenor", false);
    EXPECT_TRUE(first.desktopEntryWritten);
    EXPECT_TRUE(first.mimePackageWritten);
    EXPECT_EQ(first.error, "");
    std::string text;
    ASSERT_TRUE(pv::ReadFileBounded(dir.Path() + "/applications/palvenor.desktop", text, 1 << 20));
    EXPECT_NE(text.find("Exec=/usr/bin/palvenor %f"), std::string::npos);
    const SHELL_REGISTRATION again = RegisterShellFileTypes(dir.Path(), "/usr/bin/palvenor", false);
    EXPECT_FALSE(again.desktopEntryWritten || again.mimePackageWritten);
    // Another program place rewrites only the entry.
    const SHELL_REGISTRATION moved = RegisterShellFileTypes(dir.Path(), "/opt/palvenor", false);
    EXPECT_TRUE(moved.desktopEntryWritten);
    EXPECT_FALSE(moved.mimePackageWritten);
    EXPECT_FALSE(RegisterShellFileTypes("relative", "/opt/palvenor", false).error.empty());
}

} // namespace
