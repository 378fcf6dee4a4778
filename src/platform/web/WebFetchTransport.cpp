// The HTTP transport in the browser: requests go through its fetch, one after another in the
// order they were started, as the desktop's transport sends them. The browser does the waiting,
// so replies arrive between frames, on the main thread. The reply is read as it streams in, so a
// body past the limit is cut off when it passes it, not held whole first; silence and the whole
// request's deadline abort the fetch.
#include <emscripten.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/HttpTransport.h"

// clang-format off
// Starts request `id`; calls _anvil_web_fetched(id, status, data, size, error, retryAfter) once:
// status 0 with an error text ("too large", "silent", "deadline" or the browser's), or the status,
// the body and the Retry-After header's value, in memory the receiver frees.
EM_JS(void, anvil_fetch_start, (int id, const char* method, const char* url, const char* bearer,
                                const char* contentType, const char* body, int bodySize,
                                double requestMs, double silenceMs, double most), {
    var fetches = Module.anvilFetches || (Module.anvilFetches = {});
    var ctl = new AbortController();
    var why = "";
    var deadline = 0, silence = 0;
    function stop(reason) { if (!why) why = reason; ctl.abort(); }
    function quiet() {
        if (silenceMs > 0) { clearTimeout(silence); silence = setTimeout(function () { stop("silent"); }, silenceMs); }
    }
    function text(s) {
        if (!s) return 0;
        var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
        stringToUTF8(s, p, n);
        return p;
    }
    function done(status, bytes, error, retryAfter) {
        clearTimeout(deadline);
        clearTimeout(silence);
        if (!fetches[id]) return;  // aborted by the game: nobody waits
        delete fetches[id];
        var p = 0, n = 0;
        if (bytes) { n = bytes.length; p = _malloc(n || 1); HEAPU8.set(bytes, p); }
        Module._anvil_web_fetched(id, status, p, n, text(error), text(retryAfter));
    }
    fetches[id] = function () { stop("gone"); delete fetches[id]; };
    if (requestMs > 0) deadline = setTimeout(function () { stop("deadline"); }, requestMs);
    quiet();
    var headers = {};
    var b = UTF8ToString(bearer);
    if (b) headers["Authorization"] = "Bearer " + b;
    var m = UTF8ToString(method);
    var init = { method: m, headers: headers, signal: ctl.signal, cache: "no-store", credentials: "same-origin" };
    if (m !== "GET") { headers["Content-Type"] = UTF8ToString(contentType); init.body = HEAPU8.slice(body, body + bodySize); }
    fetch(UTF8ToString(url), init).then(function (res) {
        quiet();
        var length = res.headers.get("Content-Length");
        if (most > 0 && length !== null && Number(length) > most) { stop("too large"); throw new Error("too large"); }
        var reader = res.body.getReader(), chunks = [], total = 0;
        function next() {
            return reader.read().then(function (r) {
                if (r.done) {
                    var all = new Uint8Array(total), at = 0;
                    for (var i = 0; i < chunks.length; ++i) { all.set(chunks[i], at); at += chunks[i].length; }
                    done(res.status, all, "", res.headers.get("Retry-After"));
                    return;
                }
                quiet();
                total += r.value.length;
                if (most > 0 && total > most) { stop("too large"); throw new Error("too large"); }
                chunks.push(r.value);
                return next();
            });
        }
        return next();
    }).catch(function (err) { done(0, null, why || String(err && err.message || err), null); });
});
EM_JS(void, anvil_fetch_abort, (int id), {
    var fetches = Module.anvilFetches;
    if (fetches && fetches[id]) fetches[id]();
});
// clang-format on

namespace platform {

namespace {

class FetchTransport;

// The requests on the wire by id, so that a reply finds its transport only while it exists.
std::map<int, FetchTransport*>& OnTheWire() {
    static std::map<int, FetchTransport*> wire;
    return wire;
}

class FetchTransport final : public HttpTransport {
public:
    ~FetchTransport() override {
        // A fetch still running is aborted; its reply, if one comes, finds nobody.
        if (!m_queue.empty() && m_queue.front().id != 0) {
            OnTheWire().erase(m_queue.front().id);
            anvil_fetch_abort(m_queue.front().id);
        }
    }

    void Start(std::string url, HttpRequest request, HttpLimits limits, Finished finished) override {
        m_queue.push_back(Job{0, std::move(url), std::move(request), limits, std::move(finished)});
        if (m_queue.size() == 1) Next();
    }

    bool RepliesWhileWaiting() const override { return false; }

    // A reply (or the failure) of the request on the wire.
    void Fetched(int status, std::string body, const std::string& error, const std::string& retryAfter) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        HttpReply reply;
        if (error == "too large")
            reply.error = ReplyTooLargeError(job.limits.maxReplyBytes);
        else if (error == "silent")
            reply.error = SilenceError(job.limits.readTimeout);
        else if (error == "deadline")
            reply.error =
                "no reply within " + std::to_string(static_cast<int>(job.limits.requestTimeout)) + " s";
        else if (status == 0)
            reply.error = "the request failed (" + (error.empty() ? std::string("no reply") : error) + ")";
        else {
            reply.status = status;
            reply.body = std::move(body);
            if (!retryAfter.empty())
                reply.retryAfter = RetryAfterFromHeaders("Retry-After: " + retryAfter + "\r\n");
        }
        job.finished(std::move(reply));
        Next();
    }

private:
    struct Job {
        int id = 0;  // on the wire once not 0
        std::string url;
        HttpRequest request;
        HttpLimits limits;
        Finished finished;
    };
    std::deque<Job> m_queue;

    void Next() {
        static int lastId = 0;
        while (!m_queue.empty()) {
            Job& job = m_queue.front();
            if (job.id != 0) return;  // on the wire already
            const HttpRequest& r = job.request;
            if (r.method != "GET" && r.method != "POST" && r.method != "PUT") {
                Job gone = std::move(job);
                m_queue.pop_front();
                gone.finished(HttpReply{0, {}, "unknown method " + r.method});
                continue;
            }
            job.id = ++lastId;
            OnTheWire()[job.id] = this;
            // The browser does not tell connecting from reading: the silence limit covers both.
            const double silence =
                job.limits.readTimeout > 0 ? job.limits.readTimeout : job.limits.connectTimeout;
            anvil_fetch_start(job.id, r.method.c_str(), job.url.c_str(), r.bearer.c_str(),
                              r.contentType.c_str(), r.body.data(), static_cast<int>(r.body.size()),
                              job.limits.requestTimeout * 1000, silence * 1000,
                              static_cast<double>(job.limits.maxReplyBytes));
            return;
        }
    }
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace platform

extern "C" {
EMSCRIPTEN_KEEPALIVE void anvil_web_fetched(int id, int status, char* data, int size, char* error,
                                            char* retryAfter) {
    std::string body = data ? std::string(data, static_cast<size_t>(size)) : std::string();
    std::string why = error ? error : "";
    std::string wait = retryAfter ? retryAfter : "";
    std::free(data);
    std::free(error);
    std::free(retryAfter);
    auto& wire = platform::OnTheWire();
    auto found = wire.find(id);
    if (found == wire.end()) return;  // the transport went first
    platform::FetchTransport* owner = found->second;
    wire.erase(found);
    owner->Fetched(status, std::move(body), why, wait);
}
}
