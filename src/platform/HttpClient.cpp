// HttpClient over the build's transport: the order of replies, the count in flight, the limits.
#include "platform/HttpClient.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/Log.h"

namespace platform {

namespace {

// Headers beyond this are no server of ours: its replies carry a handful of short lines.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

// The scheme and host of a server address, as "http://host[:port]" or "https://..."; a bare
// "host:port" is plain HTTP.
bool IsServerAddress(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return !url.empty() && url.find_first_of("/?# ") == std::string::npos;
    const std::string name = url.substr(0, scheme);
    const std::string rest = url.substr(scheme + 3);
    return (name == "http" || name == "https") && !rest.empty() &&
           rest.find_first_of("/?# ") == std::string::npos;
}

}  // namespace

std::string ReplyTooLargeError(size_t maxBytes) {
    return "reply larger than " + std::to_string(maxBytes) + " bytes";
}

std::string HeadersTooLargeError(size_t maxBytes) {
    return "reply headers larger than " + std::to_string(maxBytes) + " bytes";
}

std::string SilenceError(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "nothing from the server for %g s", seconds);
    return text;
}

// Scans line by line and lets the first Retry-After decide: "Retry-After: 120" gives 120, while a
// value with anything but digits gives 0.
int RetryAfterFromHeaders(std::string_view lines) {
    static constexpr std::string_view kName = "retry-after:";
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        if (end == std::string_view::npos) end = lines.size();
        std::string_view line = lines.substr(at, end - at);
        at = end + 1;
        if (line.size() < kName.size()) continue;
        bool named = true;
        // kName is already lowercase, so lowering only the line's letters makes the match ignore
        // case.
        for (size_t i = 0; i < kName.size() && named; ++i)
            named = std::tolower(static_cast<unsigned char>(line[i])) == kName[i];
        if (!named) continue;
        line.remove_prefix(kName.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        // Nine digits at most keep the sum below within an int (999,999,999 fits).
        if (line.empty() || line.size() > 9) return 0;
        int seconds = 0;
        for (char c : line) {
            if (c < '0' || c > '9') return 0;
            seconds = seconds * 10 + (c - '0');
        }
        // Capped at one day, so 100000 becomes 86400.
        return std::min(seconds, 86'400);
    }
    return 0;
}

HttpClient::HttpClient() : m_transport(MakeHttpTransport()) {}

HttpClient::~HttpClient() {
    // First, so that no reply lands while the rest goes.
    m_transport.reset();
}

void HttpClient::SetServer(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    std::lock_guard lock(m_mutex);
    m_server = std::move(url);
}

std::string HttpClient::server() const {
    std::lock_guard lock(m_mutex);
    return m_server;
}

// Queues a failure just as the transport queues a reply, so the caller hears of it from Poll and
// never from inside Send.
void HttpClient::FinishNow(uint64_t id, std::string error) {
    HttpReply reply;
    reply.error = std::move(error);
    std::lock_guard lock(m_mutex);
    m_finished.push_back({id, std::move(reply)});
}

void HttpClient::Send(HttpRequest request, Done done) {
    ++m_inFlight;
    const uint64_t id = m_nextId++;
    // Stored before the transport starts, so the caller is in place whenever the reply lands. The
    // map and m_nextId have no lock because only Send and Poll use them; both belong on the main
    // thread.
    m_callers.emplace(id, std::move(done));
    // One copy serves both the checks and the URL, so they agree even if the server is changed
    // meanwhile.
    const std::string base = server();
    if (base.empty()) return FinishNow(id, "no server address");
    if (!IsServerAddress(base)) return FinishNow(id, "not a server address: " + base);
    if (request.method != "GET" && request.method != "POST" && request.method != "PUT")
        return FinishNow(id, "unknown method " + request.method);
    const std::string url = (base.find("://") == std::string::npos ? "http://" : "") + base + request.path;
    // The limits are copied per request; changing the fields later affects only later sends.
    HttpLimits limits{connectTimeout, readTimeout, requestTimeout, maxReplyBytes, kMaxHeaderBytes};
    // May run on the transport's thread, so it touches nothing but m_finished, under the lock.
    // Capturing this is sound because the destructor drops the transport before the other members
    // go.
    m_transport->Start(url, std::move(request), limits, [this, id](HttpReply reply) {
        std::lock_guard lock(m_mutex);
        m_finished.push_back({id, std::move(reply)});
    });
}

void HttpClient::Poll() {
    std::vector<Finished> done;
    {
        std::lock_guard lock(m_mutex);
        // Swapping under the lock lets the callers run without it. A caller may call Send, which
        // takes the same non-recursive mutex and would deadlock if it were still held. Failures
        // queued that way wait for the next Poll.
        done.swap(m_finished);
    }
    for (Finished& f : done) {
        auto it = m_callers.find(f.id);
        if (it == m_callers.end()) continue;
        Done caller = std::move(it->second);
        m_callers.erase(it);
        // Counted out before the caller runs, so a caller that sends again sees its own request.
        --m_inFlight;
        if (caller) caller(f.reply);
    }
}

// Polls before looking at the clock, so even a wait of 0 seconds hands over what has already
// arrived. Requests sent by the callers count too and prolong the wait.
bool HttpClient::WaitIdle(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        Poll();
        if (InFlight() == 0) return true;
        if (!m_transport->RepliesWhileWaiting() || std::chrono::steady_clock::now() >= until) return false;
        // A short pause keeps the loop from spinning while the transport works.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string RandomSecretHex(size_t bytes) {
    std::string raw(bytes, '\0');
    // The system's secure source (the kernel's, or the browser's crypto), at most 256 bytes a call.
    for (size_t at = 0; at < raw.size(); at += 256)
        if (getentropy(raw.data() + at, std::min<size_t>(256, raw.size() - at)) != 0)
            Log::Error("RandomSecretHex()[ getentropy failed ]");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : raw) {
        // High four bits first, then the low four: byte 0x5b becomes "5b", so the text is twice as
        // long as `bytes`.
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

}  // namespace platform
