// The legacy record store: chain reading, frame checks, visibility and
// retraction, the annotation writers and the directory rewrite.
#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "store/DataFile.h"
#include "store/LegacyStore.h"
#include "tests/data/support/DataFixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace data_test;
using Strings = std::vector<std::string>;

namespace {

const char* kStore = R"({"indexVersion": 1, "layout": %d, "barCount": 8,
 "securities": [
  {"symbol": "IBM", "date": 20240105, "gen": {"days": 8}},
  {"symbol": "MSFT", "date": 20240105, "gen": {"days": 8}},
  {"symbol": "AAPL", "date": 20240105, "gen": {"days": 8}}],
 "legacy": [
  {"file": 6, "kind": 6, "symbols": ["IBM", "MSFT"], "user": 1, "number": 100, "date": 990315,
   "price": 12.5, "glyph": 7, "text": "old", "comment": "first comment"},
  {"file": 6, "kind": 6, "symbols": ["IBM"], "user": 1, "number": 101, "date": 30315, "text": "mid"},
  {"file": 6, "kind": 1, "symbols": ["IBM"], "user": 1, "number": 5000, "first": 100, "last": 100},
  {"file": 6, "kind": 6, "symbols": ["IBM"], "user": 1, "number": 100, "date": 20240105, "text": "after"},
  {"file": 6, "kind": 6, "symbols": ["IBM"], "user": 2, "number": 103, "date": 20240104, "text": "private of 2"},
  {"file": 6, "kind": 6, "symbols": ["AAPL"], "user": 1, "number": 200, "date": 20240101, "text": "bad", "trailer": 99},
  {"file": 6, "kind": 6, "symbols": ["AAPL"], "user": 1, "number": 201, "date": 20240102, "text": "good"}]})";

std::string Store(int layout) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, kStore, layout);
    return buf;
}

class LegacyStore : public LocalStoreTest {
protected:
    std::vector<std::string> Texts(CKestroLocal& local, const char* symbol) {
        CAnnotationList list;
        local.LoadAnnotations(symbol, &list);
        std::vector<std::string> out;
        for (const auto& a : list) out.push_back(a->m_text);
        return out;
    }
};


TEST_F(LegacyStore, ChainReadNewestFirstWithRetractionsAndTrailerCheck) {
    const std::string dir = WriteDataFolder("legacy-read", Store(2));
    CKestroLocal local;
    ASSERT_EQ(local.OpenFolder(dir), 1);
    // The retraction hides #100 written before it; the later #100 stays; user
    // 2's private record is not shown to user 1.
    EXPECT_EQ(Texts(local, "IBM"), (Strings{"after", "mid"}));
    // MSFT's chain never met the retraction.
    EXPECT_EQ(Texts(local, "MSFT"), (Strings{"old"}));
    // The older AAPL record has a wrong trailer: only the newest is read.
    EXPECT_EQ(Texts(local, "AAPL"), (Strings{"good"}));

    CAnnotationList list;
    local.LoadAnnotations("MSFT", &list);
    ASSERT_EQ(list.size(), 1u);
    const CAnnotation& a = *list[0];
    EXPECT_EQ(a.m_date, 19990315);
    EXPECT_FLOAT_EQ(a.m_price, 12.5f);
    EXPECT_EQ(a.m_bitmap, 7);
    EXPECT_EQ(a.m_comment, "first comment");
    EXPECT_EQ(a.m_symbol, "MSFT");
    EXPECT_EQ(a.m_linkedSymbols, (Strings{"IBM"}));
    EXPECT_EQ(a.m_docNumber, 100);
    EXPECT_EQ(a.m_localUser, 1);

    list.clear();
    local.LoadAnnotations("IBM", &list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->m_date, 20030315);

    g_config.m_userNumber = 2;
    EXPECT_EQ(Texts(local, "IBM"), (Strings{"private of 2"}));
}

TEST_F(LegacyStore, VisibilityMatrix) {
    struct Case {
        uint8_t owner0, ownerUser, share0, shareByte, readerUser;
        bool visible;
    } cases[] = {
        {0, 1, 0, 0, 1, true},    // own record, own user
        {0, 1, 0, 0, 2, false},   // own installation, other user, not shared
        {0, 1, 0, 1, 2, true},    // own installation, public
        {9, 1, 0, 1, 2, true},    // another installation, public
        {9, 1, 0, 1, 1, true},
        {9, 1, 0, 0, 1, false},   // another installation, share byte 0: nobody
        {9, 1, 7, 5, 5, true},    // shared with user 5 of any installation
        {9, 1, 7, 5, 1, false},
        {0, 1, 7, 5, 5, true},    // own installation, shared with user 5
        {0, 1, 7, 5, 3, false},
        {0, 3, 7, 5, 3, true},    // the owner always sees it
    };
    for (const Case& c : cases) {
        LEGACY_HEADER h;
        h.ownerKey[0] = c.owner0;
        h.ownerUser = c.ownerUser;
        h.shareKey[0] = c.share0;
        h.shareByte = c.shareByte;
        LEGACY_READER r;
        r.user = c.readerUser;
        EXPECT_EQ(IsVisibleLegacy(h, r), c.visible) << int(c.owner0) << " " << int(c.ownerUser) << " "
                                                     << int(c.share0) << " " << int(c.shareByte) << " "
                                                     << int(c.readerUser);
    }
    // Retractions: same owner user and range; keys as the reader sees them.
    LegacyRetractions t;
    LEGACY_HEADER ret;
    ret.ownerUser = 1;
    t.Add(ret, 10, 20);
    LEGACY_HEADER rec;
    rec.ownerUser = 1;
    rec.recordNumber = 15;
    LEGACY_READER reader;
    EXPECT_TRUE(t.Hides(rec, reader));
    rec.recordNumber = 21;
    EXPECT_FALSE(t.Hides(rec, reader));
    rec.recordNumber = 15;
    rec.ownerUser = 2;
    EXPECT_FALSE(t.Hides(rec, reader));
    rec.ownerUser = 1;
    rec.ownerKey[0] = 9;  // another installation's record is not hidden by ours
    EXPECT_FALSE(t.Hides(rec, reader));
}

TEST_F(LegacyStore, WritesReadBackAndRetractionsHide) {
    const std::string dir = WriteDataFolder("legacy-write", Store(2));
    CKestroLocal local;
    ASSERT_EQ(local.OpenFolder(dir), 1);
    CAnnotation a;
    a.m_symbol = "MSFT";
    a.m_linkedSymbols = {"AAPL", "NOPE"};
    a.m_date = 20240103;
    a.m_price = 3.25f;
    a.m_refDate = 20240105;
    a.m_refClose = 4.5f;
    a.m_text = "written";
    a.m_comment = "a comment";
    a.m_docNumber = 7000;
    a.m_bitmap = 12;
    ASSERT_EQ(local.SaveLegacyAnnotation(&a), 1);
    EXPECT_EQ(Texts(local, "MSFT"), (Strings{"written", "old"}));
    // The unknown linked symbol is passed over; AAPL got the record too.
    EXPECT_EQ(Texts(local, "AAPL"), (Strings{"written", "good"}));
    CAnnotationList list;
    local.LoadAnnotations("MSFT", &list);
    EXPECT_EQ(list[0]->m_comment, "a comment");
    EXPECT_FLOAT_EQ(list[0]->m_refClose, 4.5f);
    EXPECT_EQ(list[0]->m_linkedSymbols, (Strings{"AAPL", "NOPE"}));
    EXPECT_EQ(local.IsOwnLegacyRecord(list[0].get()), 1);

    g_config.m_lastDocNum = 9000;
    ASSERT_EQ(local.SaveLegacyNote(list[0].get()), 1);
    EXPECT_EQ(g_config.m_lastDocNum, 9001);
    EXPECT_EQ(Texts(local, "MSFT"), (Strings{"old"}));
    EXPECT_EQ(local.SaveLegacyNote(nullptr), 0);

    // A list whose first symbol is unknown fails at once and writes nothing.
    const std::string before = ReadFile(dir + "DATAFILE.006");
    CAnnotation unknown;
    unknown.m_symbol = "NOPE";
    unknown.m_linkedSymbols = {"IBM"};
    EXPECT_EQ(local.SaveLegacyAnnotation(&unknown), 0);
    EXPECT_EQ(ReadFile(dir + "DATAFILE.006"), before);
}

// The first two style bytes are the placement and text-box flags; the third
// byte and the owner key are the store's own and ride along in the note.
// Neither ever reaches the display category or the server owner.
TEST_F(LegacyStore, StyleBytesAndOwnerKeyKeepTheirPlaces) {
    std::string json = Store(2);
    json.insert(json.rfind(']'),
                R"(,{"file": 6, "kind": 6, "symbols": ["MSFT"], "owner": [9, 8, 7], "user": 3, "share": 1,
                    "number": 300, "date": 20240104, "glyph": 4, "display": 0, "style": [1, 1, 3],
                    "text": "foreign"})");
    const std::string dir = WriteDataFolder("legacy-style", json);
    CKestroLocal local;
    ASSERT_EQ(local.OpenFolder(dir), 1);
    CAnnotationList list;
    local.LoadAnnotations("MSFT", &list);
    ASSERT_EQ(list.size(), 2u);
    // category, at price, text on chart, third style, record number, owner
    // key, owner user, access, server owner
    auto fields = [](const CAnnotation& a) {
        return std::vector<int>{a.m_category, a.m_atPrice, a.m_textOnChart, a.m_thirdStyle, a.m_docNumber,
                                a.m_ownerKey[0], a.m_ownerKey[1], a.m_ownerKey[2], a.m_localUser, a.m_access,
                                a.m_owner};
    };
    const CAnnotation& f = *list[0];
    EXPECT_EQ(f.m_text, "foreign");
    EXPECT_EQ(f.m_display, 0);
    EXPECT_EQ(fields(f), (std::vector<int>{0, 1, 1, 3, 300, 9, 8, 7, 3, 1, 0}));
    EXPECT_EQ(local.IsOwnLegacyRecord(&f), 0);

    // Its retraction carries the foreign key and so hides exactly that record.
    ASSERT_EQ(local.SaveLegacyNote(list[0].get()), 1);
    EXPECT_EQ(Texts(local, "MSFT"), (Strings{"old"}));

    // Writing: the category is not part of the record; the third style byte
    // is. The written note becomes this installation's, so its retraction
    // hides the new record.
    CAnnotation a;
    a.m_symbol = "MSFT";
    a.m_text = "styled";
    a.m_date = 20240105;
    a.m_docNumber = 301;
    a.m_category = 3;
    a.m_atPrice = 1;
    a.m_thirdStyle = 5;
    CKestroLocal::SetOwnerKey(&a, CKestroLocal::kPublisherKey);
    ASSERT_EQ(local.SaveLegacyAnnotation(&a), 1);
    EXPECT_EQ(std::vector<int>(a.m_ownerKey, a.m_ownerKey + 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(a.m_localUser, 1);
    list.clear();
    local.LoadAnnotations("MSFT", &list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->m_text, "styled");
    EXPECT_EQ(fields(*list[0]), (std::vector<int>{0, 1, 0, 5, 301, 0, 0, 0, 1, 0, 0}));
    ASSERT_EQ(local.SaveLegacyNote(&a), 1);
    EXPECT_EQ(Texts(local, "MSFT"), (Strings{"old"}));
}

TEST_F(LegacyStore, DirectoryRewriteUsesTheRecordsOwnLayout) {
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        g_priceRecordLayout = {layout, 8};
        const std::string dir = WriteDataFolder("legacy-dir" + std::to_string(layout), Store(layout));
        CKestroLocal local;
        ASSERT_EQ(local.OpenFolder(dir), 1);
        const std::string price = ReadFile(dir + "datafile.-A-");
        CAnnotation a;
        a.m_symbol = "MSFT";
        a.m_text = "x";
        ASSERT_EQ(local.SaveLegacyAnnotation(&a), 1);
        const std::string after = ReadFile(dir + "datafile.-A-");
        ASSERT_EQ(after.size(), price.size());
        // Only MSFT's directory changed: record 1, at offset 45 (layout 1) or
        // 181 (layout 2) of the record.
        const std::size_t recordSize = layout == 1 ? 10000 : 236 + 20 * 8;
        const std::size_t dirAt = recordSize + (layout == 1 ? 45 : 181);
        for (std::size_t i = 0; i < price.size(); ++i)
            if (price[i] != after[i]) {
                EXPECT_GE(i, dirAt);
                EXPECT_LT(i, dirAt + 55);
            }
        CKestroBlock block;
        std::string path;
        int record = 0;
        ASSERT_TRUE(local.PriceRecordOf(1, &path, &record));
        ASSERT_EQ(block.ReadPriceRecord(path.c_str(), record), 1);
        CAnnotationList list;
        local.LoadLegacyAnnotations(&block, &list);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[1]->m_text, "x");
    }
}

bool g_failStep = false;
int g_failAt = 0;
bool FailingHook(int step) { return !(g_failStep && step == g_failAt); }

TEST_F(LegacyStore, AFailureBetweenDataAndIndexLeavesTheChainIntact) {
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        const std::string dir = WriteDataFolder("legacy-fail" + std::to_string(step), Store(2));
        CKestroLocal local;
        ASSERT_EQ(local.OpenFolder(dir), 1);
        local.m_legacyWriteHook = FailingHook;
        const std::string data = ReadFile(dir + "DATAFILE.006");
        const std::string index = ReadFile(dir + "DBINDEX.006");
        g_failStep = true;
        g_failAt = step;
        CAnnotation a;
        a.m_symbol = "IBM";
        a.m_text = "lost";
        EXPECT_EQ(local.SaveLegacyAnnotation(&a), 0);
        g_failStep = false;
        EXPECT_EQ(ReadFile(dir + "DATAFILE.006"), data);
        EXPECT_EQ(ReadFile(dir + "DBINDEX.006"), index);
        EXPECT_EQ(Texts(local, "IBM"), (Strings{"after", "mid"}));
        // The next write goes through normally.
        a.m_text = "kept";
        a.m_date = 20250101;
        EXPECT_EQ(local.SaveLegacyAnnotation(&a), 1);
        EXPECT_EQ(Texts(local, "IBM"), (Strings{"kept", "after", "mid"}));
    }
}

int g_killStep = 0;
int g_killCall = 0;
bool KillingHook(int step) {
    if (step == g_killStep && --g_killCall == 0) ::_exit(0);  // as a kill -9 would end it
    return true;
}

// An annotation linked to IBM and MSFT, its save killed half way (in a child
// process): after the next open it shows under both symbols or under
// neither, never under one only.
TEST_F(LegacyStore, ALinkKilledHalfWayShowsUnderAllOrNoneOfItsSymbols) {
    struct Kill {
        int step, call;
        bool shown;
    };
    // After MSFT's index entry (IBM's is written too); after IBM's directory.
    for (const Kill& kill : {Kill{2, 2, false}, Kill{3, 1, true}}) {
        SCOPED_TRACE(kill.step);
        const std::string dir = WriteDataFolder("legacy-kill" + std::to_string(kill.step), Store(2));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CKestroLocal local;
            local.OpenFolder(dir);
            g_killStep = kill.step;
            g_killCall = kill.call;
            local.m_legacyWriteHook = KillingHook;
            CAnnotation a;
            a.m_symbol = "IBM";
            a.m_linkedSymbols = {"MSFT"};
            a.m_text = "both";
            a.m_date = 20250101;
            local.SaveLegacyAnnotation(&a);
            ::_exit(3);  // not killed: the hook never ran
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        CKestroLocal local;
        ASSERT_EQ(local.OpenFolder(dir), 1);
        const Strings ibm = Texts(local, "IBM");
        const Strings msft = Texts(local, "MSFT");
        EXPECT_EQ(!ibm.empty() && ibm.front() == "both", kill.shown) << ::testing::PrintToString(ibm);
        EXPECT_EQ(!msft.empty() && msft.front() == "both", kill.shown) << ::testing::PrintToString(msft);
        // The next link goes through normally.
        CAnnotation b;
        b.m_symbol = "MSFT";
        b.m_linkedSymbols = {"IBM"};
        b.m_text = "next";
        b.m_date = 20260101;
        ASSERT_EQ(local.SaveLegacyAnnotation(&b), 1);
        EXPECT_EQ(Texts(local, "IBM").front(), "next");
        EXPECT_EQ(Texts(local, "MSFT").front(), "next");
    }
}

TEST_F(LegacyStore, AFullDirectoryRefusesTheLink) {
    std::string json = Store(2);
    // Fill IBM's directory with ten other file numbers besides 6.
    std::string extra;
    for (int n = 20; n < 30; ++n)
        extra += R"(,{"file": )" + std::to_string(n) + R"(, "kind": 13, "symbols": ["MSFT"], "user": 1, "entries": []})";
    json.insert(json.rfind(']'), extra);
    const std::string dir = WriteDataFolder("legacy-full", json);
    CKestroLocal local;
    ASSERT_EQ(local.OpenFolder(dir), 1);
    CAnnotation a;
    a.m_symbol = "MSFT";
    a.m_text = "fits";
    EXPECT_EQ(local.SaveLegacyAnnotation(&a), 1);  // file 6 already has a slot
    std::vector<unsigned char> record(27 + 4, 0);
    record[12] = 13;
    record[22] = 4;
    std::memcpy(record.data() + 23, "MSFT", 4);
    record[27] = 31;
    EXPECT_EQ(local.AppendLegacyRecord(31, record), 0);  // no free slot for file 31
}

TEST_F(LegacyStore, OwnershipWithAndWithoutAnAdministrator) {
    CKestroLocal local;
    g_config.m_userNumber = 4;
    CAnnotation own, other, publisher;
    own.m_localUser = 4;
    other.m_localUser = 5;
    publisher.m_localUser = 6;
    CKestroLocal::SetOwnerKey(&publisher, CKestroLocal::kPublisherKey);
    EXPECT_EQ(local.m_adminUserNumber, -1);  // off unless the setting names one
    EXPECT_EQ(local.IsOwnLegacyRecord(&own), 1);
    EXPECT_EQ(local.IsOwnLegacyRecord(&other), 0);
    EXPECT_EQ(local.IsOwnLegacyRecord(&publisher), 0);
    local.m_adminUserNumber = 4;
    EXPECT_EQ(local.IsOwnLegacyRecord(&other), 1);
    EXPECT_EQ(local.IsOwnLegacyRecord(&publisher), 0);
}

TEST_F(LegacyStore, DamagedStoreFilesAreReadWithoutACrash) {
    const std::string dir = WriteDataFolder("legacy-damaged", Store(2));
    for (const char* name : {"DATAFILE.006", "DBINDEX.006"}) {
        ForEachDamagedCopy(dir + name, [&] {
            CKestroLocal local;
            local.OpenFolder(dir);
            for (const char* s : {"IBM", "MSFT", "AAPL"}) {
                CAnnotationList list;
                local.LoadAnnotations(s, &list);
                EXPECT_LE(list.size(), 3u);
            }
        });
    }
}

} // namespace
