// The document manager's commands against the stand-in server: several
// filters combined into the active list (merged, common to all, taken out
// of it) with the server's own counts, attachments written into their
// folder, a list hidden and shown again, a saved list deleted, and the
// model rebuild request read back from the user's folder on the server.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "lists/DocManager.h"
#include "lists/ISList.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/lists/support/ListSets.h"

namespace {

using namespace docmgr;

class DocManagerPeer : public pv::test::ListStandinSuite {
protected:
    void TearDown() override {
        active.ReleaseInstance();
        ListStandinSuite::TearDown();
    }
    std::unique_ptr<CResultSet> View(int kind, bool hidden = false) {
        int unused = 0;
        std::string call = DocViewCall(kind, 1, hidden);
        return std::unique_ptr<CResultSet>(server.QueryDataEx(call, &unused));
    }
    static int RowOf(const CResultSet& view, const std::string& column, const std::string& text) {
        for (int r = 0; r < view.GetStoredRowCount(); ++r)
            if (view.GetField(r, column) == text) return r;
        return -1;
    }
    std::set<std::string> Symbols(int instance) {
        std::vector<std::string> symbols;
        server.GetWorkListSymbols(&symbols, instance);
        return {symbols.begin(), symbols.end()};
    }
    // The securities filter `id` passes over stored list 14.
    std::set<std::string> Passing(int id) {
        CISList source, out;
        EXPECT_TRUE(source.Load(14, true));
        out.EnsureInstance();
        int unused = 0;
        std::string load = CallBuilder("work_filter_load").Int(id).Text();
        delete server.QueryDataEx(load, &unused);
        std::string run = CallBuilder("work_filter_execute")
                              .Null()
                              .Str("N")
                              .Int(source.m_instanceId)
                              .Int(out.m_instanceId)
                              .Str("N")
                              .Text();
        delete server.QueryDataEx(run, &unused);
        return Symbols(out.m_instanceId);
    }
    CISList active;
};

TEST_F(DocManagerPeer, SeveralFiltersCombineAsTheUserChose) {
    auto filters = View(kFilter);
    ASSERT_TRUE(filters);
    const int highs = RowOf(*filters, "ID", "1"), volume = RowOf(*filters, "ID", "3");
    ASSERT_GE(highs, 0);
    ASSERT_GE(volume, 0);
    const std::set<std::string> a = Passing(1), b = Passing(3);
    std::set<std::string> both, either = a;
    either.insert(b.begin(), b.end());
    for (const auto& s : a)
        if (b.count(s)) both.insert(s);
    // the two filters pass different securities of the list
    EXPECT_FALSE(a.empty() || b.empty());
    EXPECT_GT(either.size(), both.size());
    struct Case {
        int option;
        std::set<std::string> expected;
    } cases[] = {{kMergeFilters, either}, {kPassAllFilters, both}};
    for (const auto& c : cases) {
        ASSERT_TRUE(active.Load(14, true));
        const FILTER_RUN run = RunFilters(active, *filters, {highs, volume}, c.option);
        EXPECT_TRUE(run.changed);
        EXPECT_EQ(run.count, static_cast<int>(c.expected.size())) << c.option;
        EXPECT_EQ(Symbols(active.m_instanceId), c.expected) << c.option;
        active.ReleaseInstance();
    }
    // Taken out of the list: what neither filter passes stays.
    ASSERT_TRUE(active.Load(14, true));
    const std::set<std::string> all = Symbols(active.m_instanceId);
    const FILTER_RUN run = RunFilters(active, *filters, {highs, volume}, kExtractFilters);
    ASSERT_TRUE(run.changed);
    std::set<std::string> left;
    for (const auto& s : all)
        if (!either.count(s)) left.insert(s);
    EXPECT_EQ(Symbols(active.m_instanceId), left);
    EXPECT_EQ(active.m_count, static_cast<int>(left.size()));
    EXPECT_EQ(run.count, static_cast<int>(either.size()));
}

TEST_F(DocManagerPeer, AttachmentsAreWrittenIntoTheirFolderOnly) {
    auto docs = View(kAttachment);
    ASSERT_TRUE(docs);
    pvtest::TempDir dir;
    const std::string folder = dir / "Documents/Kestro";
    bool failed = true;
    const int notes = RowOf(*docs, "Attachment Title", "Notes.txt");
    ASSERT_GE(notes, 0);
    const std::string first = FetchAttachment(DocumentId(*docs, notes), "Notes.txt", folder, &failed);
    EXPECT_EQ(first, folder + "/Notes.txt");
    EXPECT_FALSE(failed);
    std::ifstream in(first);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("Plain notes kept on the server.", 0), 0u);
    // loaded again, it goes beside the first
    EXPECT_EQ(FetchAttachment(DocumentId(*docs, notes), "Notes.txt", folder, &failed), folder + "/Notes (2).txt");
    // the title "../../x" names no file: it is not even fetched
    EXPECT_EQ(AttachmentActionOf("../../x"), AttachmentAction::Skip);
    // an unknown attachment writes nothing
    EXPECT_EQ(FetchAttachment(99999, "y.txt", folder, &failed), "");
    EXPECT_FALSE(failed);
}

TEST_F(DocManagerPeer, AListIsHiddenShownAndASavedOneDeleted) {
    auto lists = View(kList, true);
    ASSERT_TRUE(lists);
    const int old = RowOf(*lists, "ID", "15");
    ASSERT_GE(old, 0);
    CDocCommands commands;
    auto hiddenOf15 = [&] {
        auto view = View(kList, true);
        return view ? view->GetField(RowOf(*view, "ID", "15"), "Hidden") : std::string();
    };
    EXPECT_EQ(commands.Hide(*lists, {old}), 1);
    EXPECT_EQ(hiddenOf15(), "Y");
    EXPECT_LT(RowOf(*View(kList), "ID", "15"), 0);  // gone without the show-hidden switch
    EXPECT_EQ(commands.Hide(*lists, {old}), 1);
    EXPECT_EQ(hiddenOf15(), "N");

    // A list saved for this test, then deleted.
    ASSERT_TRUE(active.Load(15, true));
    std::string save = CallBuilder("work_list_save")
                           .Spaced()
                           .Int(active.m_instanceId)
                           .Int(0)
                           .Str("DMSCRATCH")
                           .Str("Doc Manager Scratch")
                           .Int(1)
                           .Int(1)
                           .Text();
    ASSERT_TRUE(std::unique_ptr<CResultSet>(server.Query(save, kServerData)));
    auto view = View(kList, true);
    const int row = RowOf(*view, "List Title", "Doc Manager Scratch");
    ASSERT_GE(row, 0);
    EXPECT_EQ(commands.Delete(kList, *view, {row}), std::vector<int>{row});
    EXPECT_LT(RowOf(*View(kList, true), "List Title", "Doc Manager Scratch"), 0);
}

TEST_F(DocManagerPeer, TheRebuildRequestReachesTheUsersFolder) {
    auto models = View(kModel);
    ASSERT_TRUE(models);
    ASSERT_GT(models->GetStoredRowCount(), 0);
    std::string title;
    std::int32_t id = 0;
    // the model whose id needs more than 16 bits
    for (int r = 0; r < models->GetStoredRowCount() && id <= 65535; ++r) RebuildTitleAndId(*models, r, &title, &id);
    EXPECT_GT(id, 65535);
    pvtest::TempDir dir;
    EXPECT_EQ(SendRebuildRequest(dir.Path(), title, id, 20211213), "");
    ASSERT_EQ(server.DownloadFile(dir / "back.json", "\\000042\\private_user\\model_rebuild.json", 0, nullptr), 0);
    std::ifstream in(dir / "back.json", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), ModelRebuildRequest(title, id, 20211213));
    // a folder that cannot take the file: nothing is sent
    EXPECT_NE(SendRebuildRequest(dir / "missing/deeper", title, id, 20211213), "");
}

}  // namespace
