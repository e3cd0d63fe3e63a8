// Upload forms, work-list call texts and the filter catalogue's arithmetic,
// without a network.
#include <gtest/gtest.h>

#include <fstream>

#include "server/KestroServer.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/server/support/RecordingHttp.h"

namespace {

using pv::test::RecordedRequest;
using pv::test::RecordingHttp;
using pv::test::ReplySet;

// Fixture for the calls below: each test gets its own temporary folder and a server whose requests
// end in the recording transport, so tests check the exact URL, headers and body. Logon and data
// share one host, which lets a single session entry serve both.
struct Calls : pv::test::HttpSession {
    pvtest::TempDir dir;
    // The base set-up runs first, so the values assigned here are the ones the test sees.
    void SetUp() override {
        HttpSession::SetUp();
        server.m_logonHost = server.m_dataHost = "localhost";
        server.m_useSessions = 0;
    }
};

TEST_F(Calls, UploadFormsAndResults) {
    std::ofstream(dir / "a b.txt") << "data";
    server.SetSession("localhost", "S1");
    http.script = RecordingHttp::Always(200);
    EXPECT_EQ(server.UploadFile(dir / "a b.txt", "a b&c.txt", nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].method, "PUT");
    // The name is percent-encoded: "a b&c.txt" becomes "a%20b%26c.txt". A bare '&' would end the
    // datafile value and start another parameter.
    EXPECT_EQ(http.requests[0].url, "http://localhost/upload?datafile=a%20b%26c.txt&dir_map=public_user&session=S1");
    // For a PUT the recorder's body holds the path of the file, not its content "data".
    EXPECT_EQ(http.requests[0].body, dir / "a b.txt");
    const auto& headers = http.options[0].headers;
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0], "User-Agent: Palvenor Build 1397");
    EXPECT_EQ(headers[1], "Content-type: application/octet-stream");
    // Only the prefix is compared, as the rest depends on when the test ran.
    EXPECT_EQ(headers[2].rfind("Last-Modified: ", 0), 0u);
    EXPECT_EQ(http.options[0].timeoutMs, 40000);
    // A complete query is used as given, on the given host.
    EXPECT_EQ(server.UploadFile(dir / "a b.txt", "x", "up.kestro.example:443", "user", "datafile=x&dir_map=m"), 0);
    // Port 443 selects https and stays in the address. The given query gains no session or other
    // parameter.
    EXPECT_EQ(http.requests[1].url, "https://up.kestro.example:443/upload?datafile=x&dir_map=m");
    // Only a status that was read and is below 300 counts as accepted.
    struct {
        // Status 0 is below 300 yet gives -1, because it means no status was read.
        unsigned status;
        int result;
    } results[] = {{200, 0}, {204, 0}, {0, -1}, {301, -1}, {500, -1}, {12029, -1}};
    for (const auto& r : results) {
        http.script = RecordingHttp::Always(r.status);
        EXPECT_EQ(server.UploadFile(dir / "a b.txt", "x", nullptr, "user", nullptr), r.result) << r.status;
    }
    std::string session;
    EXPECT_EQ(server.GetSession("localhost", &session), 0);  // the transport error forgot it
}

TEST_F(Calls, PublishAddressAndImageHostLogon) {
    std::ofstream(dir / "c.png") << "png";
    server.m_workstationId = 42;
    server.m_snapshotFolder = "images";
    server.m_snapshotHistory = 1;
    server.m_snapshotRefreshRate = 30;
    server.SetSession("localhost", "S1");
    std::string url;
    EXPECT_EQ(server.PublishFile(dir / "c.png", "c.png", &url), 0);
    // The public address has the workstation id padded to six digits, 42 as "000042", then the
    // folder and the name. The session appears only in the upload request.
    EXPECT_EQ(url, "http://localhost/000042/images/c.png");
    EXPECT_EQ(http.requests.back().url,
              "http://localhost/upload?datafile=c.png&dir_map=public_user&thumbs=true&session=S1&folder=images"
              "&serialize=true&refresh_rate=30");
    // The image host refuses the logon: its message, -1, nothing uploaded.
    server.m_snapshotHost = "127.0.0.7:81";
    http.script = RecordingHttp::Always(200, ReplySet({"logon response", "session"}, {{"Not allowed", ""}}));
    // Taken before both refused logons, so the loop below covers the requests of each and proves
    // that neither led to an upload.
    const size_t sent = http.requests.size();
    EXPECT_EQ(server.PublishFile(dir / "c.png", "c.png", &url), -1);
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Not allowed"});
    http.script = RecordingHttp::Always(500);
    EXPECT_EQ(server.PublishFile(dir / "c.png", "c.png", &url), -1);
    // A failed request brings no message from the server, so the user sees a text naming the host
    // instead.
    EXPECT_EQ(prompt.messages.back(), "Unable to Logon to Server 127.0.0.7:81");
    for (size_t i = sent; i < http.requests.size(); ++i) EXPECT_NE(http.requests[i].method, "PUT");
    // Accepted: the session is kept for the image host.
    http.script = [](const RecordedRequest& r) {
        pv::net::HttpResult res;
        res.status = 200;
        // Only the logon needs a reply set; for the PUT the status 200 is enough.
        if (r.method != "PUT") res.body = ReplySet({"logon response", "session"}, {{"logon_accepted", "IMG"}});
        return res;
    };
    EXPECT_EQ(server.PublishFile(dir / "c.png", "c.png", &url), 0);
    EXPECT_EQ(server.m_snapshotSession, "IMG");
    EXPECT_EQ(url, "http://127.0.0.7:81/000042/images/c.png");
}

TEST_F(Calls, WorkListCallTexts) {
    http.script = RecordingHttp::Always(200, ReplySet({"a"}, {{"1"}}));
    // Texts that fail the symbol rule never go out: "A~B~C" would be three
    // symbols on the server.
    std::vector<std::string> symbols = {"IBM", "MSFT", "O'X", "A~B~C", std::string(86, 'K'), "DELL"};
    // Three of the six are dropped: the quote in "O'X" would end the quoted list early, '~' is the
    // list's own separator, and the 86-character text is too long. The others keep their order.
    EXPECT_EQ(server.WorkListAddSymbols(&symbols, 0, 57), 1);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url,
              "http://localhost/iproc?query=wp_work_list_add(57, '~', 'IBM~MSFT~DELL')&server=data");
    symbols = {"KA'L", "X~Y"};
    // With each symbol dropped the call still returns 1, and the request count stays at one.
    EXPECT_EQ(server.WorkListAddSymbols(&symbols, 0, 57), 1);
    EXPECT_EQ(http.requests.size(), 1u); // nothing to send
    // A failed batch is passed over; the next is still sent, even while disabled.
    server.m_disabled = 1;
    http.script = RecordingHttp::Always(500);
    symbols = std::vector<std::string>(25, "");
    for (int i = 0; i < 25; ++i) symbols[static_cast<size_t>(i)] = "T" + std::to_string(i);
    // The 25 symbols need two requests. Both fail with 500, yet the result is 1, so the return
    // value does not tell whether the server took the symbols.
    EXPECT_EQ(server.WorkListDeleteSymbols(&symbols, 3), 1);
    EXPECT_EQ(http.Count("work_list_delete(3, '~', "), 2);
}

TEST_F(Calls, FilterCountAndBitSetSize) {
    // Filter ids 0-249 in 240 rows (ten ids missing): 250 filters, 32 bytes.
    std::vector<std::vector<std::string>> rows;
    // Ids 3, 28, 53 and so on up to 228 are left out, ten in all.
    for (int id = 0; id < 250; ++id)
        if (id % 25 != 3) rows.push_back({std::to_string(id), "F" + std::to_string(id), "", "0", "n"});
    ASSERT_EQ(rows.size(), 240u);
    const std::string columns = ReplySet({"filter_id", "filter_name", "filter_desc", "old_filter_id", "history_enabled"}, rows);
    http.script = [&](const RecordedRequest& r) {
        pv::net::HttpResult res;
        res.status = 200;
        // Other requests get status 200 with an empty body, so the load finds filters but no
        // categories.
        if (r.url.find("filter_view_columns") != std::string::npos) res.body = columns;
        return res;  // an empty category list
    };
    EXPECT_EQ(server.GetFilterCount(), 0);
    EXPECT_EQ(server.GetFilterBitsetBytes(), 64);
    server.LoadFilterCatalog();
    // The count is the highest id plus one, 249 + 1, not the 240 rows, so an id can serve directly
    // as a bit position.
    EXPECT_EQ(server.GetFilterCount(), 250);
    // Rounded up to whole bytes: (250 + 7) / 8 = 32, where 240 filters would need only 30.
    EXPECT_EQ(server.GetFilterBitsetBytes(), 32);
    // Without categories the catalogue does not count as loaded, which is why the next call asks
    // again.
    EXPECT_EQ(server.m_filterCatalogLoaded, 0);
    server.LoadFilterCatalog();  // no categories yet: the filter list comes again
    EXPECT_EQ(http.Count("filter_view_columns"), 2);
    // Up to 8 filters the size is 64 bytes, as it is before any load; from 9 on it is the
    // rounded-up division, so 16 gives 2 and 17 gives 3.
    for (auto [count, bytes] : {std::pair{8, 64}, {9, 2}, {16, 2}, {17, 3}, {1, 64}}) {
        server.m_filterNames.assign(static_cast<size_t>(count), "f");
        EXPECT_EQ(server.GetFilterBitsetBytes(), bytes) << count;
    }
}

TEST_F(Calls, ListTypes) {
    http.script = RecordingHttp::Always(500);
    // A failed lookup returns 1 and is not remembered.
    EXPECT_EQ(server.LoadListTypes("Basket"), 1);
    http.script = RecordingHttp::Always(
        200, ReplySet({"list_type_id", "list_type_name"}, {{"4", "Basket"}, {"9", "basket"}, {"5", "Normal"}}));
    // Names match without regard to case, so "BASKET" fits both id 4 and id 9.
    EXPECT_EQ(server.LoadListTypes("BASKET"), 4);  // asked again after the failure; the first row wins
    EXPECT_EQ(server.LoadListTypes("Normal"), 5);
    // An unknown name gives 1, the same result as a failed lookup.
    EXPECT_EQ(server.LoadListTypes("none"), 1);
    // Four calls made two requests: the failed one and the first that succeeded, whose list
    // answered the last two.
    EXPECT_EQ(http.Count("lookup('List Type')"), 2);
}

}  // namespace
