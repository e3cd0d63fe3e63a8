/*
 * Gives each record test an emptied folder of its own, and turns a JSON spec into a price file by
 * running a Python script through the shell.
 */
#include "RecordFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace records_test {

std::string ScratchDir(const std::string& name) {
    const char* bin = std::getenv("PV_BINARY_DIR");
    std::filesystem::path dir = std::filesystem::path(bin ? bin : PV_BINARY_DIR) / "records_scratch" / name;
    // Files of an earlier run go first, so two tests using the same name would wipe each other's
    // folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string WritePriceFile(const std::string& dir, const std::string& json) {
    const std::string spec = dir + "/spec.json";
    const std::string out = dir + "/prices.dat";
    // The temporary stream closes at the end of this statement, so the spec is on disk before the
    // tool reads it.
    std::ofstream(spec) << json;
    const char* src = std::getenv("PV_SOURCE_DIR");
    const std::string tool = std::string(src ? src : PV_SOURCE_DIR) + "/tools/pricefix/pricefix.py";
    const std::string cmd = std::string("'" PV_PYTHON "' '") + tool + "' '" + spec + "' '" + out + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return out;
}

} // namespace records_test
