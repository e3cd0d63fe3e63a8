// The local condition filter and its ".flt" file.
#include "filters/FilterCatalog.h"
#include "filters/LocalFilter.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Takes the build directory from the environment, or the compiled-in one if the variable is unset.
// The running test's name is part of the path, so tests that use the same file name do not
// overwrite each other. The directory is created before the path is returned.
std::string Scratch(const std::string& name) {
    const char* bin = std::getenv("PV_BINARY_DIR");
    const auto dir = std::filesystem::path(bin ? bin : PV_BINARY_DIR) / "test-scratch" / "filters" /
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Binary mode matters because the tests check exact offsets; text mode could translate line ends
// on some platforms. A missing file gives an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A catalogue of 100 filters: local condition i maps to server id i + 10 for
// the even conditions.
class FakeCatalog : public IFilterCatalog {
public:
    bool IsLoaded() const override { return loaded; }
    void Load() override { loaded = true; }
    // 13 bytes are 104 bits, so the ids that fit run from 0 to 103.
    int GetBitsetBytes() const override { return 13; }
    // Condition 4 maps to id 14; odd conditions and those not above 0 give 0, meaning no server
    // filter.
    int GetServerFilterId(int local) const override { return local % 2 == 0 && local > 0 ? local + 10 : 0; }
    const unsigned char* GetSecurityBits(const std::string&) const override { return nullptr; }
    std::unique_ptr<CResultSet> ViewDetail(int) override {
        // The reply announces far more rows than the six it holds.
        auto rs = std::make_unique<CResultSet>(2147483647, 2);
        rs->AddName("filter_id");
        rs->AddName("filter_state");
        // Ids 5 and 7 are the usable ones. 0 and -3 are not positive, 104 is the first id past the
        // bitset, and 200 is well beyond it.
        for (auto [id, state] : std::vector<std::pair<const char*, const char*>>{
                 {"5", "y"}, {"7", "N"}, {"0", "y"}, {"-3", "y"}, {"104", "y"}, {"200", "n"}}) {
            rs->BeginRow();
            rs->AddCell(id);
            rs->AddCell(state);
        }
        return rs;
    }
    bool loaded = false;
};

TEST(LocalFilter, FileRoundTripAndShortFile) {
    CLocalFilter f;
    f.m_title = std::string(81, 'T');
    f.m_passAll = 0;
    f.m_serverId = 321;
    f.SetLocalSelectedBit(4, 1);
    // 191 is the last bit of a 24-byte set, so the round trip covers both ends.
    f.SetLocalSelectedBit(191, 1);
    f.SetLocalStateBit(4, 1);
    const std::string path = Scratch("f.flt");
    ASSERT_TRUE(f.SaveFile(path));
    const std::string bytes = Read(path);
    // The two local bitsets of 24 bytes each start at offset 85, and 85 + 48 makes 133.
    ASSERT_EQ(bytes.size(), 133u);
    // The title keeps 79 characters and a terminator, so two of the 81 are lost on saving.
    EXPECT_EQ(bytes[79], '\0');
    EXPECT_EQ(bytes[81], 0);
    // 321 is 0x141, and its low byte 0x41 is stored first, at offset 83.
    EXPECT_EQ(static_cast<unsigned char>(bytes[83]), 321 & 0xFF);
    // Bits count from the lowest in each byte, so bit 4 sets 0x10 in the first byte.
    EXPECT_EQ(bytes[85], 0x10);

    CLocalFilter back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_EQ(back.m_title, std::string(79, 'T'));
    EXPECT_EQ(back.m_passAll, 0);
    EXPECT_EQ(back.m_serverId, 321);
    EXPECT_EQ(back.m_localSelected, f.m_localSelected);
    EXPECT_EQ(back.m_localState, f.m_localState);
    EXPECT_EQ(back.GetPath(), path);
    EXPECT_EQ(back.m_serverBitsetSize, kDefaultServerBitsetBytes);  // no catalogue

    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before it is loaded. It is one byte short of the full size.
    std::ofstream(Scratch("short.flt"), std::ios::binary) << bytes.substr(0, 132);
    CLocalFilter shortFile;
    EXPECT_FALSE(shortFile.LoadFile(Scratch("short.flt")));
    EXPECT_FALSE(shortFile.LoadFile(Scratch("missing.flt")));
}

TEST(LocalFilter, CatalogueMappingAndServerFilters) {
    FakeCatalog catalog;
    // The pointer is global and the catalogue is local to this test, so it is set back to null
    // further down, before the catalogue goes.
    g_pFilterCatalog = &catalog;
    CLocalFilter f;
    f.SetLocalSelectedBit(4, 1);
    f.SetLocalStateBit(4, 1);
    f.SetLocalSelectedBit(3, 1);
    const std::string path = Scratch("map.flt");
    ASSERT_TRUE(f.SaveFile(path));
    CLocalFilter back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_EQ(back.m_serverBitsetSize, 13);
    // Loading carries both the selected and the state bit of condition 4 over to server id 14.
    EXPECT_EQ(back.GetSelectedBit(14), 1);
    EXPECT_EQ(back.GetStateBit(14), 1);
    EXPECT_EQ(back.GetSelectedBit(13), 0);  // odd conditions have no server id
    EXPECT_EQ(back.GetSelectedBit(104), 0);
    // Reading past the bitset gives 0 instead of touching memory outside it.
    EXPECT_EQ(back.GetSelectedBit(1000), 0);

    CLocalFilter server;
    // Sizes the server bitsets from the catalogue before the reply sets bits in them.
    server.AllocServerBits();
    ASSERT_TRUE(server.LoadFromServer(9, "Name", "Title"));
    EXPECT_EQ(server.m_name, "Name");
    EXPECT_EQ(server.m_title, "Title");
    EXPECT_EQ(server.m_serverId, 9);
    EXPECT_EQ(server.GetSelectedBit(5), 1);
    // The state bit is the reverse of the reply: "y" leaves it at 0 and "N" sets it, as id 7
    // shows.
    EXPECT_EQ(server.GetStateBit(5), 0);
    EXPECT_EQ(server.GetSelectedBit(7), 1);
    EXPECT_EQ(server.GetStateBit(7), 1);
    EXPECT_EQ(server.GetSelectedBit(0), 0);
    EXPECT_EQ(server.GetSelectedBit(104), 0);  // beyond 13 x 8 bits
    g_pFilterCatalog = nullptr;

    CLocalFilter copy;
    // The catalogue is already gone, so the copied bits can come only from the source object.
    copy = server;
    EXPECT_EQ(copy.m_serverSelected, server.m_serverSelected);
    // Clear and ResetContents leave access, type and read-only at 0.
    for (const bool reset : {false, true}) {
        // Set anew in each round, because the first round has already put them back to 0.
        copy.m_access = 2;
        copy.m_type = 1;
        copy.m_readOnly = true;
        if (reset)
            copy.ResetContents();
        else
            copy.Clear();
        EXPECT_EQ(copy.m_title, reset ? "(untitled)" : "");
        EXPECT_EQ(copy.m_access, 0);
        EXPECT_EQ(copy.m_type, 0);
        EXPECT_FALSE(copy.m_readOnly);
    }
    // The server bits are cleared as well, not just the descriptive members.
    EXPECT_EQ(copy.GetSelectedBit(5), 0);
}

} // namespace
