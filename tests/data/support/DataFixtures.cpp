/*
 * Gives the local store tests files they can break freely. Each test gets its own scratch folder,
 * filled by the datafix script from a JSON spec, and the code under test then runs against damaged
 * copies of a file in it. The fixture sets process-wide globals before a test and puts the record
 * layout and user number back after it, so later tests in the same process do not inherit them.
 */
#include "tests/data/support/DataFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace data_test {

// Asking twice for one name within a test wipes what the first call left, so folders needed
// together must have different names.
std::string ScratchDir(const std::string& name) {
    const char* bin = std::getenv("PV_BINARY_DIR");
    // One folder per test, so that tests may run in parallel.
    std::string test = "none";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name();
    const std::filesystem::path dir =
        std::filesystem::path(bin ? bin : PV_BINARY_DIR) / "test-scratch" / "data" / test / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string WriteDataFolder(const std::string& name, const std::string& json) {
    const std::string dir = ScratchDir(name);
    const std::string spec = dir + "spec.json.in";
    WriteFile(spec, json);
    const char* src = std::getenv("PV_SOURCE_DIR");
    const std::string tool = std::string(src ? src : PV_SOURCE_DIR) + "/tools/datafix/datafix.py";
    const std::string cmd = std::string("'" PV_PYTHON "' '") + tool + "' '" + spec + "' '" + dir + "'";
    // The script reports failure through a non-zero exit status; callers then get an empty path.
    if (std::system(cmd.c_str()) != 0) return {};
    return dir;
}

void ForEachDamagedCopy(const std::string& path, const std::function<void(bool cut)>& check, int maxCuts) {
    const std::string original = ReadFile(path);
    const std::size_t n = original.size();
    // The + 1 keeps the step above zero for short files and the cuts within maxCuts: 1000 bytes
    // with 64 cuts give step 16 and 63 lengths, 0 to 992. Length 0, the empty file, comes first.
    const std::size_t step = n / static_cast<std::size_t>(maxCuts) + 1;
    for (std::size_t len = 0; len < n; len += step) {
        WriteFile(path, original.substr(0, len));
        check(true);
    }
    // Large counts and offsets: every even position gets 0x7FFF, then 0xFFFF.
    for (std::size_t at = 0; at + 1 < n && at < 64; at += 2) {
        for (unsigned v : {0x7FFFu, 0xFFFFu}) {
            std::string copy = original;
            // Low byte first, so 0x7FFF is stored as FF 7F.
            copy[at] = static_cast<char>(v & 0xFF);
            copy[at + 1] = static_cast<char>(v >> 8);
            WriteFile(path, copy);
            check(false);
        }
    }
    WriteFile(path, original);
}

void ForEachDamagedCopy(const std::string& path, const std::function<void()>& check, int maxCuts) {
    ForEachDamagedCopy(path, std::function<void(bool)>([&check](bool) { check(); }), maxCuts);
}

} // namespace data_test

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"

namespace data_test {
void UseScratchProfile() {
    const std::string dir = ScratchDir("profile");
    theApp.m_profile.Choose(dir, dir + "registry");
}

void LocalStoreTest::SetUp() {
    UseScratchProfile();
    g_priceRecordLayout = {2, 8};
    g_config.m_userNumber = 1;
    g_config.m_historyFromServer = 0;
}

void LocalStoreTest::TearDown() {
    g_priceRecordLayout = {};
    g_config.m_userNumber = 0;
}
} // namespace data_test
