// The list editor's core: import titles, export names and failures, checked
// pastes and searches, Alphabetize, and the OK position rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lists/ListEditor.h"
#include "platform/base/Prompt.h"
#include "tests/platform_base/support/TempDir.h"

namespace {

// Keeps the message texts and answers OK at once, so no test waits for a user.
struct Prompts : pv::Prompt {
    std::vector<std::string> shown;
    int Show(const std::string& text, const std::string&, unsigned) override {
        shown.push_back(text);
        return pv::IDOK;
    }
};

struct ListEditorTest : ::testing::Test {
    Prompts prompts;
    pv::Prompt* previous = nullptr;
    pvtest::TempDir dir;
    CListEditorModel m;
    void SetUp() override { previous = pv::SetPrompt(&prompts); }
    void TearDown() override { pv::SetPrompt(previous); }
    // Binary mode keeps each "\r\n" as written on every platform. The stream is a temporary and
    // closes before the path is returned, so the file can be read right away.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (std::filesystem::path(dir.Path()) / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(ListEditorTest, ImportReplacesTheSymbolsAndTakesATitleOnlyWhenThereIsNone) {
    // A title already set wins over the file's first line, and "(untitled)" in the file counts as
    // no title. In all three cases that line must not end up among the symbols.
    struct Case {
        std::string title, file, expected;
    } cases[] = {{"", "Tech Leaders\r\nIBM\r\nMSFT\r\n", "Tech Leaders"},
                 {"Mine", "Tech Leaders\r\nIBM\r\nMSFT\r\n", "Mine"},
                 {"", "(untitled)\r\nIBM\r\nMSFT\r\n", ""}};
    for (const auto& c : cases) {
        m.Start({"AA", "BB", "CC"}, c.title);
        ASSERT_TRUE(m.Import(Write("in.lst", c.file)));
        EXPECT_EQ(m.m_title, c.expected);
        EXPECT_EQ(m.m_entries, (std::vector<std::string>{"IBM", "MSFT"}));
        EXPECT_TRUE(m.m_changed && m.m_editorChanged);
    }
    const std::string missing = (std::filesystem::path(dir.Path()) / "none.lst").string();
    EXPECT_FALSE(m.Import(missing));
    EXPECT_EQ(prompts.shown, (std::vector<std::string>{"Unable to load stock list " + missing}));
    // A file that cannot be read leaves the entries of the last good import in place.
    EXPECT_EQ(m.m_entries.size(), 2u);
}

TEST_F(ListEditorTest, ExportAddsTheExtensionDetachesAndReportsAFailure) {
    // The lower-case and the empty entry show what export does to the text: symbols are written in
    // upper case and empty entries are left out.
    m.Start({"ibm", "", "MSFT"}, "Exported");
    m.m_changed = true;
    const std::string bare = (std::filesystem::path(dir.Path()) / "picks").string();
    ASSERT_TRUE(m.Export(bare));
    EXPECT_EQ(m.m_filePath, bare + ".LST");
    EXPECT_TRUE(m.m_detached);
    EXPECT_FALSE(m.m_changed);
    std::ifstream in(bare + ".LST", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "Exported\r\nIBM\r\nMSFT\r\n");
    // A name that already has an extension, even another one, is used as it stands.
    const std::string typed = (std::filesystem::path(dir.Path()) / "picks.txt").string();
    ASSERT_TRUE(m.Export(typed));
    EXPECT_EQ(m.m_filePath, typed);

    CListEditorModel fresh;
    fresh.Start({"IBM"}, "");
    fresh.m_changed = true;
    // The folders do not exist, so opening the file fails. The model must then keep its changed
    // flag and take neither the path nor the detached state, or unsaved work would look saved.
    const std::string nowhere = (std::filesystem::path(dir.Path()) / "no" / "such" / "x.lst").string();
    EXPECT_FALSE(fresh.Export(nowhere));
    EXPECT_FALSE(fresh.m_detached);
    EXPECT_TRUE(fresh.m_filePath.empty());
    EXPECT_TRUE(fresh.m_changed);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0], "Unable to save stock list " + nowhere);
}

TEST_F(ListEditorTest, PasteAppendsRepeatsButOnlyListSymbols) {
    m.Start({"AA", ""}, "");
    // Repeats and lower case are kept here, and the empty entry from Start() is gone. The last
    // symbol has 16 characters, one too many; all rejected entries are told in a single message.
    m.Paste("IBM\r\nIBM, bad symbol;A~B;\"msft\";ABCDEFGHIJKLMNOP");
    EXPECT_EQ(m.m_entries, (std::vector<std::string>{"AA", "IBM", "IBM", "msft"}));
    EXPECT_TRUE(m.m_changed);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].find("bad symbol"), std::string::npos);
    EXPECT_NE(prompts.shown[0].find("A~B"), std::string::npos);
}

TEST_F(ListEditorTest, SearchAddsOnlySymbolsNotHeldInAnyCase) {
    m.Start({"IBM", "msft"}, "");
    // Both held symbols match despite their case. The second ORCL is compared with the one just
    // added, so it goes in once, and skipped symbols raise no message.
    m.AddSearched({"ibm", "MSFT", "", "ORCL", "ORCL"});
    EXPECT_EQ(m.m_entries, (std::vector<std::string>{"IBM", "msft", "ORCL"}));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ListEditorTest, AlphabetizeSortsBytesAndDropsEmptyEntries) {
    m.Start({"b", "", "B", "a1", "A", ""}, "");
    m.Alphabetize();
    // Byte order puts all capitals before small letters: A is 65, B 66, a 97 and b 98. Sorting
    // alone does not mark the list as changed.
    EXPECT_EQ(m.m_entries, (std::vector<std::string>{"A", "B", "a1", "b"}));
    EXPECT_FALSE(m.m_changed);
}

TEST_F(ListEditorTest, OkPositionRules) {
    m.Start({"A", "B", "C"}, "T");
    struct Case {
        int selected, position, current;
        int expectPosition, expectCurrent;
    } cases[] = {{1, 0, 2, 1, -1}, {5, 2, 1, 2, 1}, {-1, 7, 1, -1, 1}, {-1, 1, 3, -1, -1}, {-1, 0, -1, 0, -1}};
    for (const auto& c : cases) {
        const auto r = m.Accept(c.selected, c.position, c.current);
        EXPECT_EQ(r.position, c.expectPosition) << c.selected << " " << c.position << " " << c.current;
        EXPECT_EQ(r.current, c.expectCurrent);
        EXPECT_EQ(r.symbols.size(), 3u);
        EXPECT_FALSE(r.modified);
    }
    // Clearing counts as a change and cuts the tie to the file: Accept() now reports modified, and
    // title and path are empty.
    m.ClearList();
    const auto r = m.Accept(-1, 0, -1);
    EXPECT_TRUE(r.symbols.empty());
    EXPECT_TRUE(r.modified);
    EXPECT_TRUE(m.m_detached);
    EXPECT_TRUE(m.m_title.empty());
    EXPECT_TRUE(m.m_filePath.empty());
}

}  // namespace
