// The local database files of a data folder: symbol and name indexes, the
// lettered price file, the legacy record store (annotations, retractions,
// trendlines, old series and variants), condition, day, value and
// relative-strength files, news codes, the trendline store with its legacy
// import, the index filter over the value files, and chart events. A small,
// consistent folder (fuzz/data/localdb, written by tools/datafix) is copied
// to a scratch folder; the input replaces files of it, then every reader of
// the folder runs.
//
// Input: byte 0 is the index of one file in kFiles (modulo their count) and
// the rest replaces it; or byte 0 is 0xFF and the rest is a list of
// (index u8, length u16 little-endian, bytes) entries, each replacing one file.
// The readers run twice: with the folder's own layouts (index layout 1,
// price records of layout 2) and with the others (index layout 2, price
// records of layout 1).
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "store/Annotation.h"
#include "store/Trendline.h"
#include "data/ChartEvents.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "store/OldTArrays.h"
#include "store/OldVariant.h"
#include "filters/CustomFilter.h"
#include "filters/LocalFilter.h"
#include "fuzz/support/FuzzSupport.h"
#include "lists/LocalList.h"
#include "server/PriceHistory.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const kFiles[] = {
    "kestro.sym",   "kestro.nme",   "datafile.-A-", "DATAFILE.006", "DATAFILE.012", "DATAFILE.013",
    "DBINDEX.006",  "DBINDEX.012",  "DBINDEX.013",  "DATAFILE.007", "DBINDEX.007",  "Trend.dat",
    "Trend.idx",    "kestro.fc",    "kestro.fd",    "FILTERS/20240110.FDT", "PE.IDX", "RLSTRVAL.IDX",
    "djncodes.dat",
};
constexpr std::size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

std::string g_folder;
std::vector<std::string> g_original(kFileCount);
std::vector<bool> g_changed(kFileCount, false);

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put(std::size_t index, std::string_view bytes) {
    pv::fuzz::WriteFileBytes(g_folder + kFiles[index], bytes);
    g_changed[index] = true;
}

void RunReaders(int indexVersion, PriceRecordLayout layout) {
    g_priceRecordLayout = layout;
    CKestroLocal local;
    local.m_indexVersion = indexVersion;
    if (!local.OpenFolder(g_folder)) return;
    CLocalList list;
    local.GetSymbolList(&list);
    (void)local.GetCompanyName("IBM");
    (void)local.FindCompany("Int");
    NewsCodeSections codes;
    local.LoadNewsCodes(&codes);
    local.LoadFilterData();
    (void)local.ReadValueIndexFile({1, 2, 3, 4, 5, 6, 7, 8});
    (void)local.ReadRelativeStrength();
    {
        CLocalFilter filter;
        filter.SetLocalSelectedBit(1, 1);
        CLocalList days = list;
        local.LoadFilterDays(&days, &filter, 20240110);
        CLocalList run = list;
        local.RunFilter(&run, &filter);
    }
    for (const char* symbol : {"IBM", "ZEL"}) {
        CKestroBlock block;
        if (!local.LoadHistoryDefault(symbol, &block, -1)) continue;
        COldTArrays old;
        local.LoadOldSeries(block.m_oldRecordDir, &old);
        for (int tf = 0; tf < 4; ++tf) (void)old.GetSeriesLength(tf);
        COldTArrays kind3, kind11;
        local.LoadOldKind3(block.m_oldRecordDir, &kind3);
        local.LoadOldKind11(block.m_oldRecordDir, &kind11);
        COldVariant variant;
        local.GetVariantValue(block.m_oldRecordDir, &variant, &block);
        INTERVAL_BAR weekly[6], monthly[3];
        local.CompareValueSeries(&block, weekly, 6, monthly, 3);
        CAnnotationList annotations;
        local.LoadAnnotations(symbol, &annotations);
    }
    {
        // The index filter: the P/E value file (field 1) and the relative
        // strength (field 44).
        CCustomFilter custom;
        custom.m_items.push_back({1, 1, 1, 0.0f, 100.0f});
        custom.m_items.push_back({44, 1, 0, 10.0f, 0.0f});
        CLocalList run = list;
        local.RunIndexFilter(&run, &custom);
    }
    {
        CChartEventCache cache;
        LoadChartEventsInto(local, cache, "IBM");
    }
    local.LoadTrendIndex(g_folder.c_str());
    CTrendlineList lines;
    local.LoadTrendlines("IBM", &lines);
    // The legacy import writes the trendline store: the next input starts
    // from the folder as it was.
    local.ImportLegacyTrendlines(g_folder.c_str(), 1, 1);
    g_changed.assign(kFileCount, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = pv::fuzz::ScratchDir() + "localdb/";
    ::mkdir(g_folder.c_str(), 0700);
    ::mkdir((g_folder + "FILTERS").c_str(), 0700);
    const std::string base = std::string(PV_SOURCE_DIR) + "/fuzz/data/localdb/";
    for (std::size_t i = 0; i < kFileCount; ++i) {
        g_original[i] = ReadAll(base + kFiles[i]);
        Put(i, g_original[i]);
    }
    theApp.m_profile.Choose(pv::fuzz::ScratchDir(), pv::fuzz::ScratchDir() + "registry");
    g_priceRecordLayout = {2, 8};
    g_config.m_userNumber = 1;
    g_config.m_historyFromServer = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    for (std::size_t i = 0; i < kFileCount; ++i)
        if (g_changed[i]) {
            pv::fuzz::WriteFileBytes(g_folder + kFiles[i], g_original[i]);
            g_changed[i] = false;
        }
    if (data[0] != 0xFF) {
        Put(data[0] % kFileCount, pv::fuzz::Bytes(data + 1, size - 1));
    } else {
        std::size_t pos = 1;
        while (pos + 3 <= size) {
            const std::size_t index = data[pos] % kFileCount;
            const std::size_t length = data[pos + 1] | (static_cast<std::size_t>(data[pos + 2]) << 8);
            pos += 3;
            const std::size_t take = length < size - pos ? length : size - pos;
            Put(index, pv::fuzz::Bytes(data + pos, take));
            pos += take;
        }
    }
    RunReaders(1, {2, 8});
    RunReaders(2, {1, 1300});
    return 0;
}
