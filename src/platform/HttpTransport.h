// HttpTransport: what puts HttpClient's requests on the wire. The desktop build speaks through
// libcurl on a network thread of its own (platform/curl); another build provides its own
// MakeHttpTransport with the same limits and the same failures.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct HttpRequest {
    std::string method = "GET";  // GET, POST or PUT
    std::string path;            // with its query
    std::string body;
    std::string contentType = "application/json";
    std::string bearer;  // the Authorization: Bearer token, when not empty
};

struct HttpReply {
    int status = 0;  // 0 when no reply came
    std::string body;
    std::string error;   // the transport error; empty when a reply came (whatever its status)
    int retryAfter = 0;  // seconds the reply's Retry-After asks to wait; 0 without one
    bool transportFailed() const { return !error.empty(); }
};

// Every request gets these (HttpClient fills them); passing one is a transport error (status 0),
// as a refused connection is. A zero means no limit.
struct HttpLimits {
    double connectTimeout = 0;  // seconds to reach the server (name, connection, TLS)
    double readTimeout = 0;     // seconds the server may send nothing (since the start or its last byte)
    double requestTimeout = 0;  // seconds for the whole request, from sending to the reply's last byte
    size_t maxReplyBytes = 0;   // the reply's body
    size_t maxHeaderBytes = 0;  // the reply's status line and headers together
};

class HttpTransport {
public:
    // Runs exactly once per request, on any thread, unless the transport is destroyed first.
    using Finished = std::function<void(HttpReply)>;

    // Destroying the transport drops the requests in flight at once: their Finished never runs.
    virtual ~HttpTransport() = default;

    // `url` is the server's address with the request's path. Requests go on the wire one after
    // another in the order they were started, so the server sees them in the game's order.
    virtual void Start(std::string url, HttpRequest request, HttpLimits limits, Finished finished) = 0;
    // Whether replies can arrive while the main thread waits for them (HttpClient::WaitIdle). The
    // browser's come only between frames, so there a wait looks once and returns.
    virtual bool RepliesWhileWaiting() const { return true; }
};

// The build's transport.
std::unique_ptr<HttpTransport> MakeHttpTransport();

// The error texts every transport gives for the limits.
std::string ReplyTooLargeError(size_t maxBytes);
std::string HeadersTooLargeError(size_t maxBytes);
std::string SilenceError(double seconds);
// The seconds a Retry-After among these header lines asks for (whole seconds, at most a day; the
// date form is not used), or 0 without one.
int RetryAfterFromHeaders(std::string_view lines);

}  // namespace platform
