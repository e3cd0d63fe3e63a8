// The HTTP client against small local servers: plain HTTP works, an HTTPS
// server whose certificate the system does not trust is refused.
#include "platform/net/HttpClient.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A python3 server answering every GET with "hello" plus the path and every
// PUT/POST with the byte count of its body; TLS when a certificate is given.
const char* kServer = R"PY(
import http.server, ssl, sys
class H(http.server.BaseHTTPRequestHandler):
    def reply(self, text):
        body = text.encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        if self.path.startswith("/hang"):
            import time; time.sleep(30)
        if self.path.startswith("/big"):
            self.send_response(200)
            self.end_headers()   # no Content-Length: the body runs to the close
            self.wfile.write(b"x" * 300000)
            return
        self.reply("hello " + self.path)
    def do_PUT(self):
        n = int(self.headers.get("Content-Length", 0))
        self.reply("got %d %s" % (len(self.rfile.read(n)), self.headers.get("Content-type", "")))
    do_POST = do_PUT
    def log_message(self, *a): pass
class S(http.server.ThreadingHTTPServer):
    daemon_threads = True
s = S(("127.0.0.1", 0), H)
if len(sys.argv) > 2:
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[2], sys.argv[3])
    s.socket = ctx.wrap_socket(s.socket, server_side=True)
open(sys.argv[1] + ".tmp", "w").write(str(s.server_address[1]))
import os; os.replace(sys.argv[1] + ".tmp", sys.argv[1])
s.serve_forever()
)PY";

// Owns one python3 child process and its scratch folder for the length of a test. The constructor
// returns once the child has published its port, or gives up with port() still 0, so each test
// asserts on port() before building a URL.
class LocalServer {
public:
    explicit LocalServer(bool tls) {
        dir_ = pvtest::MakeTempFolder("nettest-");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the child reads it.
        std::ofstream(dir_ + "/server.py") << kServer;
        std::vector<std::string> args = {PV_PYTHON, dir_ + "/server.py", dir_ + "/port"};
        if (tls) {
            const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout " +
                                    dir_ + "/key.pem -out " + dir_ + "/cert.pem >/dev/null 2>&1";
            // Returning here leaves pid_ at -1 and port_ at 0, so the test's assertion fails and
            // the destructor has no child to stop.
            if (std::system(cmd.c_str()) != 0) return;
            args.push_back(dir_ + "/cert.pem");
            args.push_back(dir_ + "/key.pem");
        }
        std::vector<char*> argv;
        // argv points into the strings held by args, so args must not change between here and
        // execvp.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            execvp(PV_PYTHON, argv.data());
            // Reached only when execvp fails; _exit skips the exit handlers and stream flushing
            // that belong to the parent test process.
            _exit(127);
        }
        // Waits up to 200 times 50 ms, about 10 seconds. The script writes the port under a
        // temporary name and then renames it, so a read never sees half a number.
        for (int i = 0; i < 200 && port_ == 0; ++i) {
            std::ifstream in(dir_ + "/port");
            if (!(in >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~LocalServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Reaps the child, so no zombie is left and the folder is removed only after the
            // server has ended.
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    int port() const { return port_; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

pv::net::HttpOptions Quick() {
    pv::net::HttpOptions o;
    o.timeoutMs = 5000;
    return o;
}

TEST(HttpClientPeer, PlainHttpMethodsAndWholeBodies) {
    LocalServer server(false);
    ASSERT_GT(server.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    auto& http = pv::net::DefaultHttpClient();
    auto r = http.Get(base + "/p?x=a b", Quick());
    EXPECT_EQ(r.status, 200u);
    // The server echoes the raw request path, so this shows that the space went over the wire as
    // %20.
    EXPECT_EQ(r.body, "hello /p?x=a%20b");
    r = http.Get(base + "/big", Quick());  // no Content-Length: read to the end
    EXPECT_EQ(r.status, 200u);
    EXPECT_EQ(r.body.size(), 300000u);
    pv::net::HttpOptions form = Quick();
    form.headers = {"Content-type: application/x-www-form-urlencoded"};
    r = http.Post(base + "/login", "a=1&b=2", form);
    EXPECT_EQ(r.body, "got 7 application/x-www-form-urlencoded");
    const std::string file = server.dir() + "/upload.bin";
    std::ofstream(file, std::ios::binary) << std::string(200000, 'z');
    r = http.PutFile(base + "/upload", file, Quick());
    // The reply ends in a space because the server prints an empty string for a missing
    // Content-type, so this also checks that PutFile sent none.
    EXPECT_EQ(r.body, "got 200000 ");
    size_t streamed = 0;
    r = http.GetToSink(base + "/big", Quick(), [&](const char*, size_t n) {
        streamed += n;
        return true;
    });
    EXPECT_EQ(streamed, 300000u);
}

TEST(HttpClientPeer, UntrustedCertificateIsRefused) {
    LocalServer server(true);
    ASSERT_GT(server.port(), 0) << "openssl or the TLS server failed to start";
    auto r = pv::net::DefaultHttpClient().Get("https://127.0.0.1:" + std::to_string(server.port()) + "/", Quick());
    // The certificate is self-signed, so the handshake must fail; status then holds the client's
    // own error code instead of an HTTP status.
    EXPECT_EQ(r.status, pv::net::kErrorSecureFailure) << r.errorText;
    EXPECT_TRUE(r.body.empty());
}

// A request that waits calls its hook often, so a window can repaint, and
// ends at once as cancelled when the hook says so; a body over the cap ends
// the request whether or not its length was announced.
TEST(HttpClientPeer, WaitingHookCancelsAndBodiesAreCapped) {
    LocalServer server(false);
    ASSERT_GT(server.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    auto& http = pv::net::DefaultHttpClient();
    pv::net::HttpOptions o = Quick();
    int calls = 0;
    // Returns true nine times and false on the tenth call. A count of exactly 10 below shows that
    // the hook is not called again after it has refused.
    o.waiting = [&] { return ++calls < 10; };
    const auto start = std::chrono::steady_clock::now();
    auto r = http.Get(base + "/hang", o);
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, pv::net::kErrorCancelled);
    EXPECT_EQ(calls, 10);
    // Three seconds is under the 5-second timeout and the server's 30-second sleep, so neither of
    // those can have ended the request.
    EXPECT_LT(spent, std::chrono::seconds(3));
    // The old hook must be replaced, since its counter is already at 10 and it would cancel at
    // once.
    o.waiting = [] { return true; };  // a hook that lets it run changes nothing
    EXPECT_EQ(http.Get(base + "/p", o).body, "hello /p");

    o.maxBodyBytes = 1000;
    for (const char* path : {"/big", "/announced-and-longer-than-the-cap"}) {
        pv::net::HttpOptions capped = o;
        // The second path gets a 40-byte reply with a Content-Length, which would fit under 1000,
        // so its cap drops to 10.
        if (path[1] == 'a') capped.maxBodyBytes = 10;
        r = http.Get(base + path, capped);
        EXPECT_EQ(r.status, pv::net::kErrorReplyTooLarge) << path;
        EXPECT_TRUE(r.body.empty());
    }
    // The cap is inclusive: a body of exactly maxBodyBytes is still delivered whole.
    o.maxBodyBytes = 300000;
    EXPECT_EQ(http.Get(base + "/big", o).body.size(), 300000u);
}

}  // namespace
