/*
 * Checks how a document derives its names from its path and how it is stored in an archive.
 * TestDoc supplies the file operations without touching the disk, so a load merely sets the path
 * that the name getters work from. While the flag m_titleFromFileName is set, the title comes from
 * the path; otherwise the stored title is used. The archive test writes a document, reads it into
 * a second one and then feeds shortened data to others.
 */
#include "platform/base/KestroDoc.h"

#include <gtest/gtest.h>

namespace {

// The least a document must be: the three file operations.
class TestDoc : public CKestroDoc {
public:
    bool LoadFile(const std::string& path) override {
        m_path = path;
        m_modified = false;
        return true;
    }
    // Nothing is written; a save only takes over the path and clears the modified flag, just as a
    // load does.
    bool SaveFile(const std::string& path) override { return LoadFile(path); }
    void ResetContents() override {
        m_path.clear();
        m_title = "(untitled)";
        m_modified = false;
        m_titleFromFileName = true;
    }
};

} // namespace

TEST(KestroDoc, FreshDocument) {
    TestDoc doc;
    // The flag is set and the path is empty, so the derived title is empty even though a stored
    // title exists.
    EXPECT_EQ(doc.GetTitle(), "");
    EXPECT_EQ(doc.GetStoredTitle(), "(untitled)");
    EXPECT_EQ(doc.GetPath(), "");
    EXPECT_EQ(doc.GetFileName(), "");
    EXPECT_EQ(doc.GetFolder(), "");
    EXPECT_EQ(doc.m_docId, 0);
    EXPECT_TRUE(doc.m_titleFromFileName);
    EXPECT_FALSE(doc.m_modified);
}

TEST(KestroDoc, NamesFromThePath) {
    struct Case {
        std::string path;
        std::string fileName;
        std::string title;
        std::string folder;
    };
    // The title drops what follows the last dot, so "a.b.lst" gives "a.b", and ".hidden" gives an
    // empty title. A dot in a folder name does not count. Without any separator, the folder comes
    // back as the path itself.
    const std::vector<Case> cases = {
        {"/home/u/lists/tech.lst", "tech.lst", "tech", "/home/u/lists/"},
        {"C:\\lists\\tech.lst", "tech.lst", "tech", "C:\\lists\\"},
        {"tech.lst", "tech.lst", "tech", "tech.lst"},
        {"/d/a.b.lst", "a.b.lst", "a.b", "/d/"},
        {"/d/noext", "noext", "noext", "/d/"},
        {"/d.x/noext", "noext", "noext", "/d.x/"},
        {"/d/", "", "", "/d/"},
        {"/d/.hidden", ".hidden", "", "/d/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TestDoc doc;
        ASSERT_TRUE(doc.LoadFile(c.path));
        EXPECT_EQ(doc.GetPath(), c.path);
        EXPECT_EQ(doc.GetFileName(), c.fileName);
        EXPECT_EQ(doc.GetTitle(), c.title);
        EXPECT_EQ(doc.GetFolder(), c.folder);
    }
}

TEST(KestroDoc, StoredTitleWhenFlagIsClear) {
    TestDoc doc;
    doc.LoadFile("/x/macro.chm");
    doc.SetTitle("My Macro");
    EXPECT_EQ(doc.GetTitle(), "macro"); // SetTitle leaves the flag alone
    doc.m_titleFromFileName = false;
    EXPECT_EQ(doc.GetTitle(), "My Macro");
    EXPECT_EQ(doc.GetStoredTitle(), "My Macro");
}

TEST(KestroDoc, ArchiveForm) {
    TestDoc doc;
    doc.m_path = "/x/tech.lst";
    doc.SetTitle(std::string(300, 't'));
    doc.m_docId = -42;
    pv::ArchiveWriter w;
    doc.Serialize(w);
    // The path has a one-byte length, 0x0B for 11 characters. The longer title has the marker FF
    // and then 2C 01, low byte first: 0x012C is 300. The id -42 follows as four bytes, also low
    // byte first.
    const std::string expected = std::string("\x0B/x/tech.lst") + "\xFF\x2C\x01" +
                                 std::string(300, 't') + std::string("\xD6\xFF\xFF\xFF", 4);
    EXPECT_EQ(w.Data(), expected);

    TestDoc back;
    pv::ArchiveReader r(w.Data());
    back.Serialize(r);
    EXPECT_TRUE(r.Ok());
    // Nothing may be left over, which shows that reading takes exactly the bytes writing made.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.m_path, doc.m_path);
    EXPECT_EQ(back.GetStoredTitle(), doc.GetStoredTitle());
    EXPECT_EQ(back.m_docId, -42);

    // Cut anywhere: the reader fails and the document keeps what it had.
    for (std::size_t n = 0; n < expected.size(); n += 7) {
        TestDoc cut;
        pv::ArchiveReader rc(std::string_view(expected).substr(0, n));
        cut.Serialize(rc);
        EXPECT_TRUE(rc.Failed()) << n;
        EXPECT_EQ(cut.m_path, "");
        EXPECT_EQ(cut.GetStoredTitle(), "(untitled)");
    }
}
