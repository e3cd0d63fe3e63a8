#pragma once
// HTTP and HTTPS requests on libcurl. Every request is synchronous and uses a
// handle of its own; nothing survives it. Certificates are always verified
// against the system's certificate store; plain http:// stays possible.
// Only the http and https schemes are accepted.
#include <functional>
#include <string>
#include <vector>

namespace pv::net {

// Transport error numbers. Every one is above 12000, so a caller that treats
// a result of 300 or more as failure counts them as failures too.
enum : unsigned {
    kErrorGeneric = 12001,         // any other transport failure
    kErrorTimeout = 12002,         // no answer within the time-outs
    kErrorBadUrl = 12005,          // the URL could not be used
    kErrorNameNotResolved = 12007, // the host name did not resolve
    kErrorCannotConnect = 12029,   // the connection was refused or failed
    kErrorCancelled = 12017,       // the waiting hook asked to stop (the user pressed Cancel)
    kErrorConnectionAborted = 12030,  // the connection closed before a reply
    kErrorSecureFailure = 12175,   // TLS failed (for example an unverified certificate)
    kErrorLocalFile = 12500,       // the local file of an upload or download failed
    kErrorReplyTooLarge = 12501,   // the reply body was larger than HttpOptions::maxBodyBytes
};

struct HttpOptions {
    // Connect, send and receive time-outs, each this many milliseconds; the
    // whole request is given at most three of them. 0: no time-outs are set.
    long timeoutMs = 0;
    // Request headers, "Name: value" each; they replace the library's own
    // headers of the same name.
    std::vector<std::string> headers;
    // Called about every 50 milliseconds while the request waits for the
    // network; returning false ends the request with kErrorCancelled. Null:
    // the request just waits.
    std::function<bool()> waiting;
    // Largest body kept in HttpResult::body (0: no limit); a larger one ends
    // the request with kErrorReplyTooLarge. Streamed bodies (GetToSink) are
    // not limited.
    long long maxBodyBytes = 0;
};

struct HttpResult {
    // The HTTP status; a transport error number (above 12000); or 0 when no
    // request could be made at all. Callers treat 0 and 300 or more as failure.
    unsigned status = 0;
    // The whole body, read to its end, when the status is below 300.
    std::string body;
    // Text of a transport error (never holds the URL); empty otherwise.
    std::string errorText;
};

// Receives the body of a streamed download block by block; return false to
// stop the transfer.
using BodySink = std::function<bool(const char* data, size_t size)>;

class HttpClient {
public:
    virtual ~HttpClient();
    virtual HttpResult Get(const std::string& url, const HttpOptions& options);
    virtual HttpResult Post(const std::string& url, const std::string& body, const HttpOptions& options);
    // PUT of a local file, streamed in 64-kilobyte blocks with its length as
    // the content length. kErrorLocalFile when the file cannot be read.
    virtual HttpResult PutFile(const std::string& url, const std::string& path, const HttpOptions& options);
    // GET whose body (only for a status below 300) goes block by block to
    // `sink` instead of HttpResult::body.
    virtual HttpResult GetToSink(const std::string& url, const HttpOptions& options, const BodySink& sink);
};

// The libcurl client shared by the whole program.
HttpClient& DefaultHttpClient();

// True for a result that is not a successful reply: 0 (no request could be
// made), an HTTP status of 300 or more, or a transport error number.
inline bool IsHttpFailure(unsigned status) { return status == 0 || status >= 300; }

// Makes a URL a valid request target (RFC 3986): every byte that may not
// stand in a URL (control characters, blanks, bytes above 127, and
// "<>\^`{|} ) is percent-encoded; in the query part '#' and '+' are encoded
// too, so a conforming server decodes each value to exactly the text that was
// put in. A '%' followed by two hexadecimal digits is kept as an escape; any
// other '%' becomes %25.
std::string EncodeRequestTarget(const std::string& url);

}  // namespace pv::net
