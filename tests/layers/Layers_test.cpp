// The layering check: reads the layer table (cmake/layers.txt) and fails when
// a source file of a folder of the table includes a header of a folder above
// its own or of a peer on its line, or when the top-level folder list is not
// in the table's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folder -> layer number, bottom first.
using LayerTable = std::map<std::string, int>;

LayerTable ParseLayers(std::istream& in) {
    LayerTable table;
    std::string line;
    int layer = 0;
    while (std::getline(in, line)) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string folder;
        bool any = false;
        while (words >> folder) {
            table[folder] = layer;
            any = true;
        }
        if (any) ++layer;
    }
    return table;
}

// The folder of the table that holds `path` (the longest match), or "".
std::string FolderOf(const LayerTable& table, const std::string& path) {
    std::string best;
    for (const auto& [folder, layer] : table) {
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/' && folder.size() > best.size())
            best = folder;
    }
    return best;
}

// The project includes of a source text ("dir/name.h" forms only).
std::vector<std::string> IncludesOf(const std::string& text) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, include)) out.push_back(m[1]);
    }
    return out;
}

// One line per include that reaches above the including file's layer.
std::vector<std::string> Violations(const LayerTable& table, const std::string& file, const std::string& text) {
    std::vector<std::string> out;
    const std::string own = FolderOf(table, file);
    if (own.empty()) return out;
    for (const std::string& header : IncludesOf(text)) {
        const std::string other = FolderOf(table, header);
        if (other.empty() || other == own) continue;
        if (table.at(other) < table.at(own)) continue;
        out.push_back(file + " (" + own + ") includes " + header + " (" + other + ")");
    }
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path SourceDir() { return fs::path(PV_SOURCE_DIR); }

LayerTable ProjectLayers() {
    std::ifstream in(SourceDir() / "cmake" / "layers.txt");
    return ParseLayers(in);
}

TEST(Layers, RuleSeesIncludesAboveAndAmongPeers) {
    std::istringstream text("low\n# a comment\nmid/a mid/b  # peers\nhigh\nhigh/sub\n");
    const LayerTable table = ParseLayers(text);
    ASSERT_EQ(table.size(), 5u);
    const struct {
        const char* file;
        const char* include;
        bool allowed;
    } cases[] = {
        {"mid/a/X.cpp", "low/Y.h", true},      // below
        {"mid/a/X.cpp", "mid/a/Y.h", true},    // own folder
        {"mid/a/X.cpp", "mid/b/Y.h", false},   // a peer
        {"mid/a/X.cpp", "high/Y.h", false},    // above
        {"high/X.cpp", "high/sub/Y.h", false}, // a nested folder of its own is a folder above
        {"high/sub/X.cpp", "high/Y.h", true},
        {"low/X.cpp", "other/Y.h", true},      // not in the table
        {"tests/X.cpp", "high/Y.h", true},     // outside the table
    };
    for (const auto& c : cases) {
        const std::string source = std::string("#include \"") + c.include + "\"\n";
        EXPECT_EQ(Violations(table, c.file, source).empty(), c.allowed) << c.file << " -> " << c.include;
    }
}

TEST(Layers, NoSourceIncludesAHeaderAboveItsLayer) {
    const LayerTable table = ProjectLayers();
    ASSERT_FALSE(table.empty());
    std::vector<std::string> violations;
    int files = 0;
    for (const auto& [folder, layer] : table) {
        const fs::path dir = SourceDir() / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string file = fs::relative(entry.path(), SourceDir()).generic_string();
            // A nested folder of the table is checked as that folder.
            if (FolderOf(table, file) != folder) continue;
            ++files;
            for (std::string& v : Violations(table, file, ReadFile(entry.path()))) violations.push_back(std::move(v));
        }
    }
    EXPECT_GT(files, 0);
    std::string report;
    for (const std::string& v : violations) report += "\n  " + v;
    EXPECT_TRUE(violations.empty()) << "includes above the including file's layer (cmake/layers.txt):" << report;
}

// A reader tells the layers apart by the folder names alone: no folder of the
// table lies inside another folder of the table (a core with its windows in a
// subfolder reads as one layer).
TEST(Layers, NoLayerFolderHoldsAnother) {
    const LayerTable table = ProjectLayers();
    ASSERT_FALSE(table.empty());
    for (const auto& [outer, outerLayer] : table)
        for (const auto& [inner, innerLayer] : table)
            EXPECT_TRUE(inner == outer || FolderOf(LayerTable{{outer, outerLayer}}, inner).empty())
                << inner << " lies inside " << outer << " in cmake/layers.txt";
}

TEST(Layers, TopLevelFolderListFollowsTheLayers) {
    const LayerTable table = ProjectLayers();
    const std::string text = ReadFile(SourceDir() / "CMakeLists.txt");
    const std::size_t start = text.find("set(PALVENOR_FOLDERS");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = text.find(')', start);
    ASSERT_NE(end, std::string::npos);
    std::istringstream lines(text.substr(start + 20, end - start - 20));
    std::string line;
    std::vector<std::string> folders;
    while (std::getline(lines, line)) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string folder;
        while (words >> folder) folders.push_back(folder);
    }
    ASSERT_FALSE(folders.empty());
    int previous = -1;
    for (const std::string& folder : folders) {
        ASSERT_TRUE(table.count(folder)) << folder << " is not in cmake/layers.txt";
        EXPECT_GE(table.at(folder), previous) << folder << " comes before a folder of a lower layer";
        previous = std::max(previous, table.at(folder));
    }
    // Every folder of the table with a build of its own is in the list.
    for (const auto& [folder, layer] : table) {
        if (fs::exists(SourceDir() / folder / "CMakeLists.txt"))
            EXPECT_NE(std::find(folders.begin(), folders.end(), folder), folders.end()) << folder;
    }
}

} // namespace
