// Uploads, downloads, published images and attachments saved as files,
// against the stand-in server, which sends downloads in short writes.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <memory>
#include <random>

#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/server/support/RecordingHttp.h"
#include "tests/support/StandinServer.h"

namespace {

using pv::test::ScriptedPrompt;
using pv::test::StandinServer;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Progress : IDownloadProgress {
    int cancelAfter = -1;  // blocks before Cancel is reported
    int blocks = 0;
    int lastPos = -1;
    bool CheckCancelButton() override {
        ++blocks;
        return cancelAfter >= 0 && blocks > cancelAfter;
    }
    void SetPos(int position) override {
        EXPECT_GE(position, lastPos);
        lastPos = position;
    }
};

class TransferPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        standin_ = new StandinServer(StandinServer::Options{1, "", {}, {"--download-chunk", "700"}});
        ASSERT_TRUE(standin_->Start()) << standin_->Error();
    }
    static void TearDownTestSuite() {
        delete standin_;
        standin_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        standin_->ClearFaults();
        for (auto* h : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost, &server.m_intervalHost,
                        &server.m_newsHost, &server.m_edgarHost})
            *h = standin_->Host();
        server.SetPrompt(&prompt);
        std::string message;
        ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1);
        standin_->ClearLog();
    }
    static StandinServer* standin_;
    ScriptedPrompt prompt;
    CKestroServer server;
    pvtest::TempDir dir;
};
StandinServer* TransferPeer::standin_ = nullptr;

TEST_F(TransferPeer, OneMegabyteUpAndDownByteIdentical) {
    std::string data(1 << 20, '\0');
    std::mt19937 rng(5);
    for (auto& c : data) c = static_cast<char>(rng());
    WriteAll(dir / "big.bin", data);
    EXPECT_EQ(server.UploadFile(dir / "big.bin", "big.bin", nullptr, "user", nullptr), 0);
    auto requests = standin_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].body, "<1048576 bytes>");

    Progress progress;
    progress.m_total = 1 << 20;
    const std::time_t stamp = 1700000000;
    EXPECT_EQ(server.DownloadFile(dir / "copy.bin", "\\000042\\user\\big.bin", stamp, &progress, 1 << 20), 0);
    EXPECT_TRUE(ReadAll(dir / "copy.bin") == data);
    EXPECT_GT(progress.blocks, 1);
    EXPECT_EQ(progress.m_received, 1 << 20);
    EXPECT_EQ(progress.lastPos, 100);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "copy.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, stamp);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"big.bin", "copy.bin"}));
}

TEST_F(TransferPeer, FailedOrShortDownloadsLeaveTheOldFile) {
    WriteAll(dir / "up.txt", std::string(5000, 'u'));
    ASSERT_EQ(server.UploadFile(dir / "up.txt", "up.txt", nullptr, "user", nullptr), 0);
    WriteAll(dir / "old.txt", "old contents");
    struct Case {
        const char* name;
        const char* fault;
        const char* remote;
        long long expected;
        int cancelAfter;
    } cases[] = {
        {"404", nullptr, "/000042/user/none.txt", -1, -1},
        {"cut short", "download:truncate:count=2", "/000042/user/up.txt", -1, -1},
        {"dropped", "download:drop:count=2", "/000042/user/up.txt", -1, -1},
        {"size differs from the listing", nullptr, "/000042/user/up.txt", 5001, -1},
        {"cancelled", nullptr, "/000042/user/up.txt", -1, 0},
        {"outside the files folder", nullptr, "/../../etc/passwd", -1, -1},
    };
    for (const auto& c : cases) {
        if (c.fault) {
            ASSERT_TRUE(standin_->AddFault(c.fault));
        }
        Progress progress;
        progress.cancelAfter = c.cancelAfter;
        EXPECT_EQ(server.DownloadFile(dir / "old.txt", c.remote, 1700000000, &progress, c.expected), -1) << c.name;
        EXPECT_TRUE(ReadAll(dir / "old.txt") == "old contents") << c.name;
        Progress second;
        second.cancelAfter = c.cancelAfter;
        EXPECT_EQ(server.DownloadFile(dir / "new.txt", c.remote, 0, &second, c.expected), -1) << c.name;
        EXPECT_FALSE(Exists(dir / "new.txt")) << c.name << ": a failed download writes no file";
        if (c.fault) {
            EXPECT_EQ(std::string(c.fault).find(standin_->Requests().back().fault), 9u) << c.name;
        }
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"old.txt", "up.txt"})) << c.name;
    }
    // The same file complete replaces the old one.
    EXPECT_EQ(server.DownloadFile(dir / "old.txt", "/000042/user/up.txt", 0, nullptr, 5000), 0);
    EXPECT_TRUE(ReadAll(dir / "old.txt") == std::string(5000, 'u'));
}

TEST_F(TransferPeer, UploadFailuresAndPublishedAddress) {
    WriteAll(dir / "chart.png", "png bytes");
    EXPECT_EQ(server.UploadFile(dir / "missing.png", "x.png", nullptr, nullptr, nullptr), -1);
    EXPECT_TRUE(standin_->Requests().empty());
    ASSERT_TRUE(standin_->AddFault("upload:drop:count=1"));
    EXPECT_EQ(server.UploadFile(dir / "chart.png", "chart.png", nullptr, nullptr, nullptr), -1);
    std::string session;
    EXPECT_EQ(server.GetSession(standin_->Host(), &session), 0);  // forgotten after the transport error
    ASSERT_TRUE(standin_->AddFault("upload:status=500:count=1"));
    EXPECT_EQ(server.UploadFile(dir / "chart.png", "chart.png", nullptr, nullptr, nullptr), -1);

    server.m_snapshotFolder = "images";
    server.m_snapshotMaxFiles = 5;
    std::string url;
    EXPECT_EQ(server.PublishFile(dir / "chart.png", "chart.png", &url), 0);
    EXPECT_EQ(url, "http://" + standin_->Host() + "/000042/images/chart.png");
    const auto requests = standin_->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests.back().path.find("dir_map=public_user&thumbs=true&session="), std::string::npos);
    EXPECT_NE(requests.back().path.find("&folder=images&max_files=5"), std::string::npos);
    // The published image is where its address points.
    EXPECT_EQ(server.DownloadFile(dir / "back.png", url.substr(url.find("/000042")), 0, nullptr), 0);
    EXPECT_EQ(ReadAll(dir / "back.png"), "png bytes");
}

TEST_F(TransferPeer, AttachmentTitledWithAPathLandsInsideTheFolder) {
    std::string call = BuildCall("doc_view", "ATTACHMENT", 1, "N");
    std::unique_ptr<CResultSet> docs(server.QueryData(call));
    ASSERT_TRUE(docs);
    int row = -1;
    for (int r = 0; r < docs->GetRowCount(); ++r)
        if (docs->GetField(r, "Attachment Title") == "../../x") row = r;
    ASSERT_GE(row, 0);
    const std::string folder = dir / "a/b/downloads";
    std::string path;
    EXPECT_EQ(server.SaveAttachment(BuildCall("attachment_view", ReplyAtoi(docs->GetField(row, "ID"))), kServerData,
                                    folder, docs->GetField(row, "Attachment Title"), &path),
              1);
    EXPECT_EQ(path, folder + "/x");
    // (The text form keeps the reply's last line end in the last cell.)
    EXPECT_EQ(ReadAll(path).rfind("bytes of an attachment with a path for a title", 0), 0u);
    EXPECT_FALSE(Exists(dir / "a/x"));
    EXPECT_FALSE(Exists(dir / "x"));
    // A title with nothing usable writes nothing; an unknown attachment neither.
    EXPECT_EQ(server.SaveAttachment(BuildCall("attachment_view", 9001), kServerData, folder, "../..", &path), 0);
    EXPECT_EQ(server.SaveAttachment(BuildCall("attachment_view", 99999), kServerData, folder, "y", &path), 0);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"x"});
}

// The stand-in as a server must behave: uploads stay inside the user's
// folder, a workstation named without a session and a NUL in a path are
// refused, and a too-large body is refused before any of it is sent.
TEST_F(TransferPeer, StandinRefusesWhatAServerMustRefuse) {
    WriteAll(dir / "up.txt", "mine");
    server.m_snapshotFolder = "..";
    std::string url;
    for (const char* map : {"..", "."})
        EXPECT_EQ(server.UploadFile(dir / "up.txt", "escape.txt", nullptr, map, nullptr), -1) << map;
    EXPECT_EQ(server.PublishFile(dir / "up.txt", "escape.txt", &url), -1);
    for (const char* path : {"/escape.txt", "/000042/escape.txt"})
        EXPECT_EQ(server.DownloadFile(dir / "back.txt", path, 0, nullptr), -1) << path;
    EXPECT_EQ(server.UploadFile(dir / "up.txt", "kept.txt", nullptr, "user", nullptr), 0);

    pv::net::HttpClient& http = pv::net::DefaultHttpClient();
    const std::string base = standin_->BaseUrl();
    EXPECT_EQ(http.Get(base + "/iproc?query=wp_get_dates(5,NULL)&server=data&WID=42&LID=0", {}).status, 401u);
    EXPECT_EQ(http.Get(base + "/000042/user/kept.txt%00.png", {}).status, 400u);
    EXPECT_EQ(http.Get(base + "/000042/user/kept.txt", {}).status, 200u);

    // 200 MB announced and none sent: the answer comes without the body.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(standin_->Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string head = "PUT /upload?datafile=huge.bin&dir_map=user HTTP/1.0\r\nContent-Length: 200000000\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    char reply[64] = {0};
    const ssize_t got = ::recv(fd, reply, sizeof reply - 1, 0);
    ::close(fd);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(reply).rfind("HTTP/1.0 413", 0), 0u) << reply;
}

}  // namespace
