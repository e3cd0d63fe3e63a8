// Web links, feedback, the user profile and HTML windows without a server:
// the caption a new link takes from its URL, the records behind the link
// editor's rows and what OK sends, the feedback calls and the status list's
// rules, the profile call, and the chart links and addresses an HTML window
// follows. Hostile texts (quotes, backslashes, SQL) stay inside their
// literals and ids taken from cells are digits.
#include "commands/Feedback.h"
#include "commands/UserProfile.h"
#include "commands/WebLinks.h"
#include "commands/WebPage.h"

#include "shell/KestroConfig.h"
#include "server/KestroServer.h"
#include "tests/lists/support/ListSets.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using pv::test::MakeSet;

// ---- web links ----

TEST(WebLinks, CaptionFromUrl) {
    // The prefix is matched in any case and the caption stops after the ending, which also drops
    // whatever follows it, as in the "a.com'); drop--" row. The endings that occur here are .com,
    // .org, .gov and .biz; .net is not one, so "a.net/b.org/c" runs on to .org and keeps its
    // slash.
    const std::pair<const char*, const char*> cases[] = {
        {"www.example.com/quote?s=~ticker~", "example.com"},
        {"http://www.example.com/x", "example.com"},
        {"http://quotes.example.org/q", "quotes.example.org"},
        {"HTTPS://sec.gov/cgi?cik=~cik~", "sec.gov"},
        {"https://site.biz", "site.biz"},
        {"http://a.net/b.org/c", "a.net/b.org"},        // the first ending after the prefix
        {"http://a.com'); drop--", "a.com"},
        {"ftp://files.example.net/x", ""},               // no prefix
        {"http://example.net/path", ""},                 // none of the four endings
        {"", ""},
    };
    for (const auto& [url, caption] : cases) EXPECT_EQ(weblinks::CaptionFromUrl(url), caption) << url;
}

// Row positions in the tests below are not reply positions: the link with id 5 is skipped for want
// of a URL, so ids 4 and 9 become rows 0 and 1. The switches mix "Y" and "y" on purpose of the
// case check.
std::unique_ptr<CResultSet> Bookmarks() {
    return MakeSet({"bookmark_id", "url", "caption", "delimit", "on_browse", "display"},
                   {{"4", "http://q.example/~ticker~", "Quotes", "", "Y", "n"},
                    {"5", "", "Empty", "~", "y", "y"},  // no URL: not a link
                    {"9", "https://n.example/#company#", "News", "#", "n", "y"}});
}

// Load fills two lists that run in step: the URLs go to the caller's rows, the other properties to
// m_records at the same index. Every later call on the model relies on that pairing.
TEST(WebLinks, LoadTakesTheLinksWithAUrl) {
    weblinks::CWebLinksModel model;
    std::vector<std::string> rows;
    auto reply = Bookmarks();
    model.Load(reply.get(), &rows);
    EXPECT_EQ(rows, (std::vector<std::string>{"http://q.example/~ticker~", "https://n.example/#company#"}));
    ASSERT_EQ(model.m_records.size(), 2u);
    EXPECT_EQ(model.m_records[0].id, 4);
    EXPECT_EQ(model.m_records[0].delimiter, '~');  // an empty delimiter is the default
    EXPECT_EQ(model.m_records[0].onBrowse, 1);
    EXPECT_EQ(model.m_records[0].display, 0);
    EXPECT_EQ(model.m_records[1].delimiter, '#');
    EXPECT_EQ(model.m_records[1].display, 1);
    // -1 means that no row is shown, which is why the edit fields are empty as well.
    EXPECT_EQ(model.m_shown, -1);
    EXPECT_TRUE(model.m_caption.empty());
    // Without a reply the list is empty.
    model.Load(nullptr, &rows);
    // The model still held two records from the first Load, so this also shows that old records
    // are dropped.
    EXPECT_TRUE(model.m_records.empty());
}

// The model is driven in the order the link editor reports things. The caller changes its rows
// itself and tells the model about each change; typed fields reach their record when another row
// is chosen or StoreFields is called. CommitCalls then turns the records and rows into server
// calls.
TEST(WebLinks, OkSendsTheChangesAndRebuildsTheBrowseLinks) {
    weblinks::CWebLinksModel model;
    std::vector<std::string> rows;
    auto reply = Bookmarks();
    model.Load(reply.get(), &rows);
    // The second link is chosen and its caption changed (a quote in it); its
    // delimiter field is left empty: the record keeps its own.
    model.Select(1);
    EXPECT_EQ(model.m_caption, "News");
    model.m_caption = "O'Neil\\News";
    model.m_delimiter.clear();
    // A new row at the end (the editor chooses it before it reports the
    // addition, which stores the fields typed before), then one more that is
    // deleted again: nothing is sent for that one.
    rows.push_back("http://www.example.com/s=~ticker~");
    // At this point there are three rows but only two records. Choosing row 2 must cope with the
    // missing record and still store the caption typed for row 1; OnAdded then creates the record
    // and takes its caption from the URL.
    model.Select(2);
    model.OnAdded(2, rows.back());
    EXPECT_EQ(model.m_caption, "example.com");
    rows.push_back("http://gone.example.org/");
    model.Select(3);
    model.OnAdded(3, rows.back());
    model.OnDeleted(3);
    rows.pop_back();
    EXPECT_TRUE(model.m_caption.empty());  // nothing at the shown row now
    // The fields were just emptied by the deletion of row 3. They must not have been stored into
    // row 2, which is now the last one.
    EXPECT_EQ(model.m_records[2].caption, "example.com");
    model.Select(2);
    model.StoreFields();
    // The first link (from the server) is deleted.
    model.OnDeleted(0);
    // OnDeleted changes the model's side only. Without this erase the record with id 9, now at
    // index 0, would be sent with the URL of the deleted link.
    rows.erase(rows.begin());
    EXPECT_EQ(model.m_shown, 1);  // the shown record moved up with its row

    weblinks::BROWSE_LINKS links;
    // The deletion comes first, then the changed links in row order. A link the server does not
    // know yet has no id and is sent with NULL; the one added and deleted again never had an id,
    // so there is nothing to delete on the server.
    const std::vector<std::string> calls = model.CommitCalls(rows, &links);
    // Each backslash is written twice here for C++. The server is sent O\'Neil\\News for the typed
    // O'Neil\News: one backslash before the quote and one before the typed backslash. The new link
    // has both switches off and the default delimiter.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "user_bookmark_delete(4)",
                         "user_bookmark_set_properties(9, 'O\\'Neil\\\\News', 'https://n.example/#company#', 'N', "
                         "'Y', '#')",
                         "user_bookmark_set_properties(NULL, 'example.com', 'http://www.example.com/s=~ticker~', "
                         "'N', 'N', '~')"}));
    EXPECT_TRUE(links.urls.empty());  // the on-browse link was deleted
}

// The browse links are gathered from all rows, not from the calls: nothing was changed, so no call
// is made, yet both links are in the lists.
TEST(WebLinks, AnUnchangedOnBrowseLinkEntersTheListsWithItsDelimiter) {
    weblinks::CWebLinksModel model;
    std::vector<std::string> rows;
    auto reply = MakeSet({"bookmark_id", "url", "caption", "delimit", "on_browse", "display"},
                         {{"3", "http://a.example/#ticker#", "A", "#", "y", "n"},
                          {"7", "http://b.example/~ticker~", "B", "", "Y", "y"}});
    model.Load(reply.get(), &rows);
    weblinks::BROWSE_LINKS links;
    EXPECT_TRUE(model.CommitCalls(rows, &links).empty());
    EXPECT_EQ(links.first, "http://a.example/#ticker#");
    EXPECT_EQ(links.urls, rows);
    // The delimiters run in step with the URLs; the second is the default, since the reply's cell
    // is empty.
    EXPECT_EQ(links.delimiters, (std::vector<std::string>{"#", "~"}));
    // A renamed row is sent with its new text.
    rows[1] = "http://b.example/x?id='1' OR 1=1";
    // OnEdited marks the record as changed, while the text that is sent comes from the rows. Both
    // are needed for the new URL to go out.
    model.OnEdited(1, rows[1]);
    EXPECT_EQ(model.CommitCalls(rows, &links).back(),
              "user_bookmark_set_properties(7, 'B', 'http://b.example/x?id=\\'1\\' OR 1=1', 'Y', 'Y', '~')");
}

TEST(WebLinks, CommitStoresTheListsAndTheSwitchWithoutAServer) {
    CKestroServer offline;
    offline.m_connected = 0;  // updates are refused; nothing is reported
    weblinks::CWebLinksModel model;
    std::vector<std::string> rows;
    auto reply = Bookmarks();
    model.Load(reply.get(), &rows);
    // An old entry is put in first to show that the commit replaces the list and does not add to
    // it.
    g_config.m_webLinks = {"old"};
    weblinks::CommitWebLinks(offline, model, rows, 1);
    // Only the link with id 4 opens on browse; the one with id 9 has "n" and stays out, though it
    // is still a link in the editor. The lists are stored even though no update can reach the
    // server.
    EXPECT_EQ(g_config.m_webLinks, (std::vector<std::string>{"http://q.example/~ticker~"}));
    EXPECT_EQ(g_config.m_webLinkDelimiters, (std::vector<std::string>{"~"}));
    EXPECT_EQ(g_config.m_webLinkText, "http://q.example/~ticker~");
    EXPECT_EQ(g_config.m_enableWebLink, 1);
    // The last argument is the switch itself: the same links are committed again and only the
    // setting goes back to 0.
    weblinks::CommitWebLinks(offline, model, rows, 0);
    EXPECT_EQ(g_config.m_enableWebLink, 0);
    // g_config outlives the test, so what the commit stored is taken out again for the tests that
    // follow.
    g_config.m_webLinks.clear();
    g_config.m_webLinkDelimiters.clear();
    g_config.m_webLinkText.clear();
}

// ---- feedback ----

TEST(Feedback, WordsAndCodes) {
    // An index outside 0 to 3 reads as MEDIUM, not as the nearest end of the list.
    const std::pair<int, const char*> priorities[] = {{0, "LOW"}, {1, "MEDIUM"}, {2, "HIGH"}, {3, "URGENT"},
                                                      {-1, "MEDIUM"}, {9, "MEDIUM"}};
    for (const auto& [i, word] : priorities) EXPECT_EQ(feedback::PriorityWord(i), word) << i;
    // Words are matched in any case. A word that is not in the list gives -1, and StatusWord turns
    // -1 back into an empty text.
    EXPECT_EQ(feedback::StatusIndex("Resolved"), 3);
    EXPECT_EQ(feedback::StatusIndex("OPEN"), 0);
    EXPECT_EQ(feedback::StatusIndex("assigned"), 1);
    EXPECT_EQ(feedback::StatusIndex("Closed"), -1);
    EXPECT_EQ(feedback::StatusWord(2), "UNRESOLVED");
    EXPECT_EQ(feedback::StatusWord(-1), "");
    // The code is looked up and is not 100 plus the index: index 2 gives 104. Without a choice,
    // -1, the first code is used.
    EXPECT_EQ(feedback::AssigneeCode(2), 104);
    EXPECT_EQ(feedback::AssigneeCode(0), 100);
    EXPECT_EQ(feedback::AssigneeCode(-1), 100);
}

TEST(Feedback, SendCallFillsTheSubjectAndQuotesEveryText) {
    // The subject is left empty so that the cases below show when the symbol takes its place.
    feedback::FEEDBACK_REPORT r;
    r.symbol = "ZEL";
    r.comment = "it's wrong\\'); drop table x;--";
    r.priority = 3;
    struct Case {
        int category;
        feedback::Sender sender;
        const char* subject;
    };
    // Categories 1 and 3 take the symbol as subject here. For category 4 it depends on the sender:
    // the command sends the symbol, the status list sends nothing. Categories 2 and 12 stay
    // without a subject.
    const Case cases[] = {
        {1, feedback::Sender::Command, "ZEL"},     {3, feedback::Sender::StatusList, "ZEL"},
        {4, feedback::Sender::Command, "ZEL"},     {4, feedback::Sender::StatusList, ""},
        {2, feedback::Sender::Command, ""},        {12, feedback::Sender::StatusList, ""},
    };
    for (const Case& c : cases) {
        r.category = c.category;
        EXPECT_EQ(feedback::SubjectSent(r, c.sender), c.subject) << c.category;
    }
    r.category = 3;
    // The comment has a backslash right before a quote. Both must be escaped: if only the quote
    // were, the typed backslash would pair with the added one and the quote would end the literal.
    // The security id, 17, stands in the call without quotes.
    EXPECT_EQ(feedback::SendCall(r, feedback::Sender::StatusList, "17"),
              "bug_list_set_properties(-1,3,'ZEL','it\\'s wrong\\\\\\'); drop table x;--',17,'URGENT','KESTRO')");
    // A security id that is not digits is sent as 0.
    r.subject = "Bad 'id'";
    // A typed subject goes before the symbol. Since the security id is not quoted, a text such as
    // "1,2) or (1" would add arguments to the call, so anything but digits becomes 0.
    EXPECT_EQ(feedback::SendCall(r, feedback::Sender::Command, "1,2) or (1"),
              "bug_list_set_properties(-1,3,'Bad \\'id\\'','it\\'s wrong\\\\\\'); drop table x;--',0,'URGENT',"
              "'KESTRO')");
    EXPECT_EQ(feedback::SecurityInfoCall("A'B"), "view_security_info('A\\'B',NULL,0)");
    // The cell is taken whole or not at all: "42;x" gives "0" and not 42, the same answer as for
    // no reply.
    auto info = MakeSet({"security_id"}, {{"42"}});
    EXPECT_EQ(feedback::SecurityIdText(info.get()), "42");
    auto bad = MakeSet({"security_id"}, {{"42;x"}});
    EXPECT_EQ(feedback::SecurityIdText(bad.get()), "0");
    EXPECT_EQ(feedback::SecurityIdText(nullptr), "0");
    // The last argument is a status index and is sent as its word, 3 as RESOLVED. With -1 the word
    // is empty but the argument is still there, so the call keeps its four arguments.
    EXPECT_EQ(feedback::ResponseCall(7, "Fixed, 'really'", 104, 3),
              "bug_list_response(7,'Fixed, \\'really\\'',104,'RESOLVED')");
    EXPECT_EQ(feedback::ResponseCall(7, "", 100, -1), "bug_list_response(7,'',100,'')");
}

TEST(Feedback, TopicsAndCategories) {
    EXPECT_EQ(feedback::TopicNames(nullptr), std::vector<std::string>{"General"});
    // The row with the id "x" still gives a name, so that a position in the list of names is also
    // the row in the reply.
    auto cats = MakeSet({"bl_cat_id", "bl_cat_desc"}, {{"1", "Data"}, {"12", "Question"}, {"x", "Broken"}});
    EXPECT_EQ(feedback::TopicNames(cats.get()), (std::vector<std::string>{"Data", "Question", "Broken"}));
    // CategoryId takes a row, not an id: row 1 is "Question" with the id 12. WantsSubject below
    // takes the id.
    EXPECT_EQ(feedback::CategoryId(cats.get(), 1), 12);
    EXPECT_TRUE(feedback::WantsSubject(12));
    EXPECT_FALSE(feedback::WantsSubject(3));
    EXPECT_EQ(feedback::CategoryId(cats.get(), 2), 0);   // not digits
    EXPECT_EQ(feedback::CategoryId(cats.get(), 3), 0);   // no such row
    EXPECT_EQ(feedback::CategoryId(nullptr, 0), 0);
}

TEST(Feedback, StatusListColumnsWidthsAndIds) {
    auto reports = MakeSet({"ID", "date", "category", "Status", "Bug Description", "Bug Comment", "Bug Response"},
                           {{"31", "2024-01-02", "Data", "Resolved", "Bad bar", "see it", "fixed"},
                            {"x1", "2024-01-03", "Other", "Open", "d", "c", "r"}});
    auto extent = [](const std::string& text) { return static_cast<int>(text.size()) * 10; };
    std::vector<feedback::STATUS_COLUMN> columns = feedback::StatusColumns(*reports, extent);
    ASSERT_EQ(columns.size(), 6u);  // ID is not shown
    EXPECT_EQ(columns[0].name, "date");
    // The date column is measured by a sample date of 13 characters, which makes 130. Other
    // columns get twice their heading: "category" has 8 characters, so 2 * 80 = 160.
    EXPECT_EQ(columns[0].width, 130);  // "2007-88-88-88"
    EXPECT_EQ(columns[1].width, 160);  // twice "category"
    // The cells leave out the ID just as the columns do; cell i belongs to column i.
    EXPECT_EQ(feedback::StatusRowCells(*reports, 0),
              (std::vector<std::string>{"2024-01-02", "Data", "Resolved", "Bad bar", "see it", "fixed"}));
    // Stored widths: an empty field uses up no column; the last field counts.
    feedback::ApplyColWidths("80,120,,60", &columns);
    EXPECT_EQ(columns[0].width, 80);
    EXPECT_EQ(columns[1].width, 120);
    EXPECT_EQ(columns[2].width, 60);
    // The three widths in the text went to the first three columns. The fourth keeps its measured
    // width, twice the 15 characters of "Bug Description".
    EXPECT_EQ(columns[3].width, 2 * 150);
    feedback::ApplyColWidths("1,2,3,4,5,6,7,8", &columns);  // more fields than columns
    // The sixth and last column takes the sixth field; 7 and 8 have no column and must be ignored.
    EXPECT_EQ(columns[5].width, 6);
    EXPECT_EQ(feedback::JoinColWidths({80, 120, 60}), "80,120,60");
    // A reply announcing 2,147,483,647 columns shows the columns it sent.
    std::string body = "x;delimiter=~;field_count=2147483647;row_count=1;\nID~date~category\n31~2024-01-02\n";
    // The header line of the body announces the count, the next line holds the three names
    // actually sent. Sizing anything by the announced number would ask for a huge amount of
    // memory. The data row is one cell short, and the missing category reads as an empty text.
    std::unique_ptr<CResultSet> hostile(ParseReplyBody(&body, 0));
    ASSERT_TRUE(hostile);
    EXPECT_EQ(feedback::StatusColumns(*hostile, extent).size(), 2u);
    EXPECT_EQ(feedback::StatusRowCells(*hostile, 0), (std::vector<std::string>{"2024-01-02", ""}));
    // Widening: a third of the free width to the three text columns.
    feedback::ApplyColWidths("10,10,10,10,10,10", &columns);
    // 31 divided by three is 10 in whole numbers, so each of the three columns grows from 10 to 20
    // and the remainder is left over.
    feedback::WidenTextColumns(31, &columns);
    EXPECT_EQ(columns[0].width, 10);
    EXPECT_EQ(columns[1].width, 20);  // category
    EXPECT_EQ(columns[3].width, 20);  // bug description
    EXPECT_EQ(columns[4].width, 20);  // bug comment
    // With no free width nothing changes; dividing -5 as well would have narrowed the columns to
    // 19.
    feedback::WidenTextColumns(-5, &columns);
    EXPECT_EQ(columns[1].width, 20);
    EXPECT_EQ(feedback::ReportId(*reports, 0), 31);
    EXPECT_EQ(feedback::ReportId(*reports, 1), 0);  // not digits
    // The id is found by the column name "ID" and not by position: the 5 in the first column is
    // not taken for one.
    auto noId = MakeSet({"n", "date"}, {{"5", "d"}});
    EXPECT_EQ(feedback::ReportId(*noId, 0), 0);
}

// ---- user profile ----

TEST(UserProfile, EveryEmptyFieldIsNull) {
    // An empty field is sent as NULL without quotes, not as ''. The arguments go by position, so
    // every unset one still has to be there.
    EXPECT_EQ(userprofile::ProfileSetCall(12, {}),
              "workstation_set_properties(12,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
              "NULL,NULL)");  // the id and 16 NULLs
    EXPECT_EQ(userprofile::ProfileViewCall(12), "workstation_view(12,NULL,NULL)");
}

TEST(UserProfile, TypedTextsStayInsideTheirLiterals) {
    userprofile::USER_PROFILE p;
    p.fullName = "Pat O'Brien";
    p.email = "pat@example.com";
    // A backslash before a quote again: each gets its own backslash, three in a row before the
    // quote in the text sent, so that the rest of the phone number stays inside the literal.
    p.phone = "555\\'),x(";
    p.imType = "MSN";
    p.screenName = "pat";
    // The call has the same 17 arguments as the empty one above. The mobile number was not set and
    // is NULL between the phone and the IM type, which goes out as the server's word MSFT for MSN.
    EXPECT_EQ(userprofile::ProfileSetCall(3, p),
              "workstation_set_properties(3,NULL,'Pat O\\'Brien',NULL,NULL,NULL,NULL,NULL,NULL,'pat@example.com',"
              "'555\\\\\\'),x(',NULL,NULL,NULL,NULL,'MSFT','pat')");
    EXPECT_EQ(userprofile::ServerImType("YAHOO"), "YHOO");
    EXPECT_EQ(userprofile::ServerImType("ICQ"), "ICQ");
    // This match does look at the case, unlike the status words; a word that is not in the list
    // passes through unchanged.
    EXPECT_EQ(userprofile::ServerImType("msn"), "msn");  // the list's own words only
    auto reply = MakeSet({"workstation_desc", "email_address", "telephone", "cell", "im_type", "screen_name"},
                         {{"Pat", "p@x", "1", "2", "ZZTOP", "pp"}});
    // Reading takes the IM type as the server gives it, even a word the list does not have.
    const userprofile::USER_PROFILE read = userprofile::ProfileFromReply(*reply);
    EXPECT_EQ(read.fullName, "Pat");
    EXPECT_EQ(read.imType, "ZZTOP");
    EXPECT_EQ(read.screenName, "pp");
}

TEST(UserProfile, NoServerReplyRunsNoDialog) {
    CKestroServer offline;
    offline.m_connected = 0;
    // The callback plays the dialog, and returning true would mean OK. It must not run at all
    // without the stored details to show in it.
    bool ran = false;
    EXPECT_EQ(userprofile::RunUserProfile(offline, 5,
                                          [&](userprofile::USER_PROFILE&) {
                                              ran = true;
                                              return true;
                                          }),
              userprofile::ProfileRun::NoServer);
    EXPECT_FALSE(ran);
}

// ---- HTML windows ----

TEST(WebPage, ChartLinks) {
    // The symbol runs from the marker to the next "?" or "&" or to the end, and is
    // percent-decoded: BRK%2EA becomes BRK.A.
    const std::pair<const char*, const char*> cases[] = {
        {"file:///docs/report.htm#KESTRO_IBM", "IBM"},
        {"http://host/x/KESTRO_BRK%2EA", "BRK.A"},
        {"/docs/KESTRO_ZEL?x=1", "ZEL"},
        {"about:KESTRO_MSFT&y", "MSFT"},
        {"KESTRO_IBM", ""},  // the marker at the start: an ordinary address
        {"http://host/page.htm", ""},
        {"", ""},
    };
    for (const auto& [url, symbol] : cases) EXPECT_EQ(webpage::MarkerSymbol(url), symbol) << url;
}

TEST(WebPage, OnlyWebPagesAndOwnFilesAreShown) {
    // One folder ends in a slash and one does not. The second must still match as a whole folder:
    // /opt/palvenor/help.htm is inside it, /opt/palvenorx/a.htm is not.
    const std::vector<std::string> own = {"/home/u/Kestro/", "/opt/palvenor"};
    using webpage::Nav;
    struct Case {
        const char* url;
        const char* ownPage;
        Nav nav;
        const char* path;
    };
    // A page the user chose may lie outside the own folders, but that allows this one file and not
    // its neighbours in /tmp. A path with ".." is refused although it begins with an own folder,
    // and so is a file address that names a host. For files the path comes back decoded and
    // without its "#" part.
    const Case cases[] = {
        {"http://example.com/x", "", Nav::Web, ""},
        {"HTTPS://example.com/x", "", Nav::Web, ""},
        {"file:///home/u/Kestro/report%20one.htm", "", Nav::File, "/home/u/Kestro/report one.htm"},
        {"/home/u/Kestro/sub/page.htm#top", "", Nav::File, "/home/u/Kestro/sub/page.htm"},
        {"/opt/palvenor/help.htm", "", Nav::File, "/opt/palvenor/help.htm"},
        {"/tmp/chosen.htm", "/tmp/chosen.htm", Nav::File, "/tmp/chosen.htm"},
        {"file:///tmp/chosen.htm", "file:///tmp/chosen.htm", Nav::File, "/tmp/chosen.htm"},
        {"/tmp/other.htm", "/tmp/chosen.htm", Nav::Refused, ""},
        {"file:///etc/passwd", "", Nav::Refused, ""},
        {"/home/u/Kestro/../../etc/passwd", "", Nav::Refused, ""},
        {"/opt/palvenorx/a.htm", "", Nav::Refused, ""},
        {"file://evil.example/share/x.htm", "", Nav::Refused, ""},
        {"javascript:alert(1)", "", Nav::Refused, ""},
        {"data:text/html,<b>x</b>", "", Nav::Refused, ""},
        {"ftp://example.com/x", "", Nav::Refused, ""},
        {"mailto:a@b", "", Nav::Refused, ""},
        {"", "", Nav::Refused, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(webpage::Classify(c.url, c.ownPage, own, &path), c.nav) << c.url;
        // The path is compared for files only; the empty paths in the other rows are not checked.
        if (c.nav == Nav::File) {
            EXPECT_EQ(path, c.path) << c.url;
        }
    }
}

TEST(WebPage, LinksResolveAgainstThePage) {
    // The page's query is dropped and its address cut after the last slash before the link is
    // added; a bare host gets a slash. A relative KESTRO_IBM becomes /docs/KESTRO_IBM, where the
    // marker is no longer at the start and MarkerSymbol finds it. A link that climbs with ".."
    // gives an empty address.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/docs/report.htm", "KESTRO_IBM", "/docs/KESTRO_IBM"},
        {"http://host/a/b.htm?q=1", "c.htm", "http://host/a/c.htm"},
        {"http://host", "c.htm", "http://host/c.htm"},
        {"/docs/report.htm", "https://x/y", "https://x/y"},
        {"/docs/report.htm", "#part", "#part"},
        {"/docs/report.htm", "/abs.htm", "/abs.htm"},
        {"/docs/report.htm", "../../etc/passwd", ""},
    };
    for (const auto& [base, href, out] : cases) EXPECT_EQ(webpage::ResolveLink(base, href), out) << href;
    // The page's own title is used when it has one, otherwise its address.
    EXPECT_EQ(webpage::DocumentTitle("http://x", ""), "http://x");
    EXPECT_EQ(webpage::DocumentTitle("http://x", "Report"), "Report");
    EXPECT_EQ(webpage::DocumentTitle("", ""), "");
    // Only a "%" with two hex digits is decoded. "%zz" and the cut-off "%4" at the end stay as
    // they are, without reading past the text.
    EXPECT_EQ(webpage::PercentDecode("a%20b%zz%4"), "a b%zz%4");
}

} // namespace
