// HttpClient in the browser: requests go through the browser's fetch (emscripten_fetch) one after
// another, as the desktop's worker sends them; the callbacks come on the main thread between
// frames, and Poll hands the replies over. No worker thread: the browser does the waiting.
#include <emscripten/fetch.h>
#include <sys/random.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/HttpClient.h"
#include "platform/Log.h"

namespace platform {

namespace {

// The most a reply may hold.
constexpr size_t kMaxReply = 4 * 1024 * 1024;

// What one fetch needs to outlive the call that starts it.
struct Pending {
    std::function<void(HttpReply)> finish;
    std::vector<std::string> headerStore;
    std::vector<const char*> headers;
    std::string body;
};

void Finished(emscripten_fetch_t* fetch, bool ok) {
    std::unique_ptr<Pending> p(static_cast<Pending*>(fetch->userData));
    HttpReply reply;
    if (fetch->status == 0) {
        reply.error = ok ? "no reply" : std::string("the request failed (") + fetch->statusText + ")";
    } else if (static_cast<size_t>(fetch->numBytes) > kMaxReply) {
        reply.error = "the reply is larger than " + std::to_string(kMaxReply) + " bytes";
    } else {
        reply.status = fetch->status;
        reply.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    p->finish(std::move(reply));
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { m_stop = true; }

void HttpClient::SetServer(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    m_server = std::move(url);
}

std::string HttpClient::server() const { return m_server; }

void HttpClient::Send(HttpRequest request, Done done) {
    ++m_inFlight;
    Job job{m_server, std::move(request), std::move(done), {}};
    if (job.server.empty()) {
        job.reply.error = "no server address";
        m_finished.push_back(std::move(job));
        return;
    }
    m_queue.push_back(std::move(job));
    if (m_queue.size() == 1) Work();
}

// Starts the request at the front of the queue.
void HttpClient::Work() {
    if (m_stop || m_queue.empty()) return;
    const Job& job = m_queue.front();
    const HttpRequest& r = job.request;
    auto finish = [this](HttpReply reply) {
        if (m_stop) return;
        m_queue.front().reply = std::move(reply);
        m_finished.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
        Work();
    };
    if (r.method != "GET" && r.method != "POST" && r.method != "PUT") {
        finish(HttpReply{0, {}, "unknown method " + r.method});
        return;
    }
    auto p = std::make_unique<Pending>();
    p->finish = finish;
    if (!r.bearer.empty()) {
        p->headerStore.push_back("Authorization");
        p->headerStore.push_back("Bearer " + r.bearer);
    }
    if (r.method != "GET") {
        p->headerStore.push_back("Content-Type");
        p->headerStore.push_back(r.contentType);
        p->body = r.body;
    }
    for (const std::string& h : p->headerStore) p->headers.push_back(h.c_str());
    p->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, r.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    // One deadline for the whole exchange: the browser does not tell connecting from reading.
    attr.timeoutMSecs = static_cast<unsigned long>((connectTimeout + readTimeout) * 1000);
    attr.requestHeaders = p->headers.data();
    if (r.method != "GET") {
        attr.requestData = p->body.data();
        attr.requestDataSize = p->body.size();
    }
    attr.onsuccess = [](emscripten_fetch_t* f) { Finished(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { Finished(f, false); };
    const std::string url = job.server + r.path;
    attr.userData = p.release();
    emscripten_fetch(&attr, url.c_str());
}

void HttpClient::Poll() {
    std::vector<Job> done;
    done.swap(m_finished);
    for (Job& job : done) {
        // Counted out before the caller runs, so a caller that sends again sees its own request.
        --m_inFlight;
        if (job.done) job.done(job.reply);
    }
}

bool HttpClient::WaitIdle(double) {
    // The browser answers only between frames, so nothing more arrives while this waits.
    Poll();
    return InFlight() == 0;
}

HttpReply HttpClient::Perform(const std::string&, const HttpRequest&) { return {}; }

std::string RandomSecretHex(size_t bytes) {
    std::string raw(bytes, '\0');
    // The browser's crypto.getRandomValues, at most 256 bytes a call.
    for (size_t at = 0; at < raw.size(); at += 256)
        if (getentropy(raw.data() + at, std::min<size_t>(256, raw.size() - at)) != 0)
            Log::Error("RandomSecretHex()[ getentropy failed ]");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : raw) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

}  // namespace platform
