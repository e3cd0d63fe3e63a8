#pragma once
// Shared helpers of the local-database tests: scratch folders, data folders
// written by tools/datafix, damaged copies of files.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace data_test {

// A fresh, empty folder under the build tree.
std::string ScratchDir(const std::string& name);
// Runs tools/datafix on `json` into a fresh folder; returns the folder
// (with a trailing '/'), empty on failure.
std::string WriteDataFolder(const std::string& name, const std::string& json);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Truncated copies (every length below the original, thinned to at most
// `maxCuts`) and copies with each 16/32-bit field position set to 0x7FFF..;
// runs `check` after writing each copy over `path`, then restores it.
void ForEachDamagedCopy(const std::string& path, const std::function<void()>& check, int maxCuts = 64);
// The same, telling `check` whether the copy is cut short (a truncated copy)
// or has a damaged field.
void ForEachDamagedCopy(const std::string& path, const std::function<void(bool cut)>& check, int maxCuts = 64);

} // namespace data_test

namespace data_test {
// Points the application's profile store at a scratch folder, so that
// settings written by the code under test stay there.
void UseScratchProfile();

// A test of the local store as user 1 reads it: a scratch profile, price
// records of layout {2, 8} and no histories from the server; the layout and
// the user are put back at the end.
class LocalStoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
} // namespace data_test
