/*
 * Carries out HTTP requests through libcurl, blocking until each one ends. The request methods
 * build a Request on the stack, call Setup, add the options of their own verb and then call
 * Perform, which runs the transfer and turns its outcome into an HttpResult. Meanwhile libcurl
 * hands the body to OnWrite, which passes it to a sink or collects it in a ReplyBody, and leaves
 * flags that tell Perform why a transfer was stopped. Requests share only the one-time libcurl
 * set-up and the no-proxy list.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace pv::net {

namespace {

void GlobalInit() {
    // Requests may start on several threads, and call_once makes the later ones wait until the
    // set-up is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Perform comes here only after it has dealt with cancelling, the size cap and a sink that
// stopped, so those never end up as the generic error.
unsigned MapError(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return kErrorTimeout;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return kErrorBadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kErrorNameNotResolved;
    case CURLE_COULDNT_CONNECT: return kErrorCannotConnect;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return kErrorConnectionAborted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return kErrorSecureFailure;
    case CURLE_READ_ERROR: return kErrorLocalFile;
    default: return kErrorGeneric;
    }
}

// Loopback addresses never go through a proxy; the machine's own no-proxy
// list stays in force.
const std::string& NoProxyList() {
    static const std::string list = [] {
        std::string l = "127.0.0.1,localhost,::1";
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            const char* v = std::getenv(name);
            if (v && *v) {
                l += ',';
                l += v;
                break;
            }
        }
        return l;
    }();
    return list;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The body of a reply as it arrives. The first megabyte grows in one string
// as usual; the rest goes into blocks of its own taken from the system and
// given back the moment they are let go. A reply that runs up to the cap
// (one that never ends) so holds the cap and part of one block: no buffer
// that doubles, no copy of the old one beside the new, and nothing of it
// stays in the heap afterwards. A whole body is joined into one string
// block by block, each block given back once it is copied.
class ReplyBody {
public:
    ReplyBody() = default;
    // The blocks are raw mappings owned by this object; a copy would unmap them a second time.
    ReplyBody(const ReplyBody&) = delete;
    ReplyBody& operator=(const ReplyBody&) = delete;
    ~ReplyBody() { Release(); }

    std::size_t Size() const { return m_size; }

    // False when the system gives no memory for it.
    bool Append(const char* data, std::size_t n) {
        // Once a block exists nothing more goes into the head, which keeps the bytes in order.
        if (m_blocks.empty() && m_head.size() + n <= kHeadBytes) {
            m_head.append(data, n);
            m_size += n;
            return true;
        }
        if (m_blocks.empty()) {
            // Fills the head to exactly 1,048,576 bytes before the first block is mapped. With
            // 1,000,000 bytes held and 100,000 arriving, 48,576 go to the head and 51,424 start
            // the block.
            const std::size_t room = kHeadBytes - m_head.size();
            m_head.append(data, room);
            m_size += room;
            data += room;
            n -= room;
        }
        while (n > 0) {
            if (m_blocks.empty() || m_blocks.back().used == kBlockBytes) {
                void* mapped =
                    ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                // Part of the data may already be stored at this point; m_size counts just that
                // part, and OnWrite then drops the whole body.
                if (mapped == MAP_FAILED) return false;
                m_blocks.push_back({static_cast<char*>(mapped), 0});
            }
            Block& last = m_blocks.back();
            const std::size_t part = std::min(n, kBlockBytes - last.used);
            std::memcpy(last.data + last.used, data, part);
            last.used += part;
            m_size += part;
            data += part;
            n -= part;
        }
        return true;
    }

    // The whole body in one string; the buffer is empty afterwards.
    std::string Take() {
        if (m_blocks.empty()) {
            m_size = 0;
            return std::move(m_head);
        }
        std::string whole;
        // With the full size reserved up front, the appends below never have to regrow the string.
        whole.reserve(m_size);
        whole.append(m_head);
        std::string().swap(m_head);
        for (Block& b : m_blocks) {
            whole.append(b.data, b.used);
            ::munmap(b.data, kBlockBytes);
            b.data = nullptr;
        }
        m_blocks.clear();
        m_size = 0;
        return whole;
    }

    // Lets everything go (a reply over the cap, a failed request).
    void Release() {
        // Swapping with an empty temporary gives the memory back, whereas clear() may keep the
        // capacity.
        std::string().swap(m_head);
        for (Block& b : m_blocks)
            if (b.data) ::munmap(b.data, kBlockBytes);
        m_blocks.clear();
        m_size = 0;
    }

private:
    static constexpr std::size_t kHeadBytes = std::size_t{1} << 20;
    static constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
    struct Block {
        char* data;
        std::size_t used;
    };
    std::string m_head;
    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
};

// One request on its own easy handle.
class Request {
public:
    Request() {
        GlobalInit();
        m_curl = curl_easy_init();
        // An empty text here lets Perform see whether libcurl wrote a message of its own.
        m_error[0] = 0;
    }
    ~Request() {
        if (m_headers) curl_slist_free_all(m_headers);
        if (m_curl) curl_easy_cleanup(m_curl);
    }
    bool Ok() const { return m_curl != nullptr; }

    // Needs Ok() to be true, and is meant to run once per Request, since the headers are appended
    // to the list already there.
    void Setup(const std::string& url, const HttpOptions& options) {
        m_url = EncodeRequestTarget(url);
        curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its time-outs, which would be unsafe with several
        // threads.
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_NOPROXY, NoProxyList().c_str());
        curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
        // Certificates are verified (peer and host name) against the system store.
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // A redirect is not followed: the caller gets the 3xx status, which IsHttpFailure counts
        // as a failure.
        curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
        if (options.timeoutMs > 0) {
            curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, options.timeoutMs);
            curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // This option takes whole seconds, so the value is rounded up; rounding 500 ms down
            // would give 0 and switch the check off. A timeoutMs of 1500 allows 1.5 s to connect,
            // 2 s without progress and 4.5 s in all.
            curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, (options.timeoutMs + 999) / 1000);
            curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, options.timeoutMs * 3);
        }
        for (const auto& h : options.headers) m_headers = curl_slist_append(m_headers, h.c_str());
        // No "Expect: 100-continue" round trip before a body.
        m_headers = curl_slist_append(m_headers, "Expect:");
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Request::OnWrite);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
        m_waiting = options.waiting;
        m_maxBody = options.maxBodyBytes;
    }

    CURL* Handle() { return m_curl; }

    HttpResult Perform() {
        HttpResult result;
        // Lets libcurl refuse a reply whose announced length is over the cap before its body is
        // read. A reply that announces no length is caught by the count in OnWrite.
        if (m_maxBody > 0 && !m_sink) curl_easy_setopt(m_curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_maxBody));
        bool cancelled = false;
        const CURLcode code = m_waiting ? PerformWaiting(&cancelled) : curl_easy_perform(m_curl);
        // Has to be tested first: a cancelled transfer comes back with CURLE_OK and would
        // otherwise pass for a finished one.
        if (cancelled) {
            result.status = kErrorCancelled;
            result.errorText = "cancelled by the user";
            return result;
        }
        // When OnWrite stops at the cap, libcurl reports only a write error, so the flag is what
        // names the real cause.
        if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result.status = kErrorReplyTooLarge;
            result.errorText = "the reply is larger than " + std::to_string(m_maxBody) + " bytes";
            return result;
        }
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        // A sink that returns false also causes a write error, but a wanted one: the result then
        // carries the HTTP status. Without m_stopped the write error came from failed memory and
        // is mapped below.
        if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && m_stopped)) {
            result.status = static_cast<unsigned>(status);
            if (result.status < 300) result.body = m_body.Take();
            return result;
        }
        result.status = MapError(code);
        result.errorText = m_error[0] ? m_error : curl_easy_strerror(code);
        return result;
    }

    // Points to the caller's sink, which must outlive Perform. Set it before Perform, which leaves
    // out the size cap when a sink is there.
    const BodySink* m_sink = nullptr;

private:
    // The transfer driven in short polls, so the waiting hook runs between
    // them (every 50 ms at most) while nothing arrives.
    CURLcode PerformWaiting(bool* cancelled) {
        CURLM* multi = curl_multi_init();
        // Without a multi handle the request still runs, but the waiting hook is not called and
        // cannot cancel it.
        if (!multi) return curl_easy_perform(m_curl);
        curl_multi_add_handle(multi, m_curl);
        CURLcode code = CURLE_OK;
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                break;
            }
            // Leaves before the hook is asked again, so a transfer that has already finished can
            // no longer be cancelled.
            if (!running) break;
            if (!m_waiting()) {
                *cancelled = true;
                break;
            }
            // Returns early when the network has something to do, so the 50 ms do not slow down a
            // busy transfer.
            curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        }
        if (!*cancelled && code == CURLE_OK) {
            int left = 0;
            // curl_multi_perform reports only faults of the multi handle itself; the result of the
            // transfer comes in this message. It must be read before the handle is removed, which
            // makes the message invalid.
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_curl) code = msg->data.result;
        }
        // The easy handle is detached but not freed: Perform still asks it for the status, and
        // ~Request cleans it up.
        curl_multi_remove_handle(multi, m_curl);
        curl_multi_cleanup(multi);
        return code;
    }

    // Returning any count other than n makes libcurl end the transfer with CURLE_WRITE_ERROR.
    static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
        auto* r = static_cast<Request*>(self);
        const size_t n = size * count;
        long status = 0;
        curl_easy_getinfo(r->m_curl, CURLINFO_RESPONSE_CODE, &status);
        // Claiming the bytes as taken lets the transfer end normally, so Perform can report the
        // HTTP status.
        if (status >= 300) return n;  // the body of a failure is not read
        if (r->m_sink) {
            if (!(*r->m_sink)(data, n)) {
                r->m_stopped = true;
                return 0;
            }
            return n;
        }
        // Tested before the bytes are stored, so the body never exceeds the cap: with a cap of
        // 1000 and 900 held, a piece of 150 ends the request, while one of 100 still fits.
        if (r->m_maxBody > 0 && static_cast<long long>(r->m_body.Size() + n) > r->m_maxBody) {
            // What was read goes at once: the request fails anyway.
            r->m_tooLarge = true;
            r->m_body.Release();
            return 0;
        }
        if (!r->m_body.Append(data, n)) {
            // Neither flag is set here, so Perform reports kErrorGeneric.
            r->m_body.Release();
            return 0;
        }
        return n;
    }

    CURL* m_curl = nullptr;
    curl_slist* m_headers = nullptr;
    std::string m_url;
    ReplyBody m_body;
    bool m_stopped = false;
    bool m_tooLarge = false;
    std::function<bool()> m_waiting;
    long long m_maxBody = 0;
    char m_error[CURL_ERROR_SIZE];
};

size_t ReadFile(char* buffer, size_t size, size_t count, void* file) {
    const size_t n = std::fread(buffer, 1, size * count, static_cast<FILE*>(file));
    // libcurl takes 0 as the end of the file, so a read error needs the abort code to be told
    // apart from it.
    if (n == 0 && std::ferror(static_cast<FILE*>(file))) return CURL_READFUNC_ABORT;
    return n;
}

}  // namespace

HttpClient::~HttpClient() = default;

HttpResult HttpClient::Get(const std::string& url, const HttpOptions& options) {
    Request r;
    if (!r.Ok()) return {};
    r.Setup(url, options);
    curl_easy_setopt(r.Handle(), CURLOPT_HTTPGET, 1L);
    return r.Perform();
}

HttpResult HttpClient::Post(const std::string& url, const std::string& body, const HttpOptions& options) {
    Request r;
    if (!r.Ok()) return {};
    r.Setup(url, options);
    curl_easy_setopt(r.Handle(), CURLOPT_POST, 1L);
    // With an explicit size the body may contain zero bytes; otherwise libcurl would measure it as
    // a C string.
    curl_easy_setopt(r.Handle(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // libcurl does not copy this buffer; the caller's string stays alive until Perform returns.
    curl_easy_setopt(r.Handle(), CURLOPT_POSTFIELDS, body.data());
    return r.Perform();
}

HttpResult HttpClient::PutFile(const std::string& url, const std::string& path, const HttpOptions& options) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        HttpResult result;
        result.status = kErrorLocalFile;
        result.errorText = "cannot open the file to send";
        return result;
    }
    HttpResult result;
    {
        // The inner scope destroys the request, which holds the file pointer for ReadFile, before
        // the file is closed.
        Request r;
        if (r.Ok()) {
            // The length is found by seeking to the end; going back to the start is needed so that
            // the upload begins with the first byte.
            std::fseek(file, 0, SEEK_END);
            const long length = std::ftell(file);
            std::fseek(file, 0, SEEK_SET);
            r.Setup(url, options);
            curl_easy_setopt(r.Handle(), CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(r.Handle(), CURLOPT_UPLOAD_BUFFERSIZE, 65536L);
            curl_easy_setopt(r.Handle(), CURLOPT_READFUNCTION, &ReadFile);
            curl_easy_setopt(r.Handle(), CURLOPT_READDATA, file);
            curl_easy_setopt(r.Handle(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length < 0 ? 0 : length));
            result = r.Perform();
        }
    }
    std::fclose(file);
    return result;
}

HttpResult HttpClient::GetToSink(const std::string& url, const HttpOptions& options, const BodySink& sink) {
    Request r;
    if (!r.Ok()) return {};
    r.Setup(url, options);
    r.m_sink = &sink;
    curl_easy_setopt(r.Handle(), CURLOPT_HTTPGET, 1L);
    return r.Perform();
}

HttpClient& DefaultHttpClient() {
    static HttpClient client;
    return client;
}

// For example, "/a b?x=1+2" becomes "/a%20b?x=1%2B2". Escapes already present stay, so encoding
// the result again changes nothing.
std::string EncodeRequestTarget(const std::string& url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size() + 16);
    bool inQuery = false;
    for (size_t i = 0; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        bool encode = false;
        if (c == '%') {
            // The length test comes first, so a '%' among the last two characters is encoded
            // without reading past the end: "50%" becomes "50%25".
            encode = !(i + 2 < url.size() && IsHex(url[i + 1]) && IsHex(url[i + 2]));
        } else if (c <= 0x20 || c >= 0x7F) {
            encode = true;
        } else {
            switch (c) {
            case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
                encode = true;
                break;
            case '#': case '+':
                // Before the '?' a '+' is plain text and a '#' keeps its meaning as a delimiter;
                // after it both are encoded as part of a value.
                encode = inQuery;
                break;
            case '?':
                inQuery = true;
                break;
            default:
                break;
            }
        }
        if (encode) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace pv::net
