// The desktop's transport: libcurl's multi interface on a network thread of its own. One request
// is on the wire at a time; the thread sleeps in curl_multi_poll until a socket, a timer, a new
// request or the end wakes it, so dropping the transport never waits for a server.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/HttpTransport.h"

namespace platform {

namespace {

struct Job {
    std::string url;
    HttpRequest request;
    HttpLimits limits;
    HttpTransport::Finished finished;
};

// The request on the wire and what has come back of it so far.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    HttpReply reply;
    size_t headerBytes = 0;
    // The last byte either way: a slow upload of a cloud copy is not a silent server.
    std::chrono::steady_clock::time_point lastHeard = std::chrono::steady_clock::now();
    curl_off_t sent = 0;
    std::string overLimit;  // why the transfer was cut, when a limit did it

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

size_t OnBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    const size_t cap = t->job.limits.maxReplyBytes;
    if (cap && t->reply.body.size() + bytes > cap) {
        t->overLimit = ReplyTooLargeError(cap);
        return 0;  // curl ends the transfer with a write error
    }
    t->reply.body.append(data, bytes);
    t->lastHeard = std::chrono::steady_clock::now();
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    if (int wait = RetryAfterFromHeaders(std::string_view(data, bytes))) t->reply.retryAfter = wait;
    t->headerBytes += bytes;
    const size_t cap = t->job.limits.maxHeaderBytes;
    if (cap && t->headerBytes > cap) {
        t->overLimit = HeadersTooLargeError(cap);
        return 0;
    }
    t->lastHeard = std::chrono::steady_clock::now();
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto* t = static_cast<Transfer*>(user);
    if (sent != t->sent) {
        t->sent = sent;
        t->lastHeard = std::chrono::steady_clock::now();
    }
    return 0;
}

long Millis(double seconds) { return seconds > 0 ? static_cast<long>(std::ceil(seconds * 1000)) : 0; }

class CurlTransport final : public HttpTransport {
public:
    CurlTransport() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_multi = curl_multi_init();
        m_thread = std::thread([this] { Run(); });
    }

    ~CurlTransport() override {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        curl_multi_wakeup(m_multi);
        m_thread.join();
        curl_multi_cleanup(m_multi);
    }

    void Start(std::string url, HttpRequest request, HttpLimits limits, Finished finished) override {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back({std::move(url), std::move(request), limits, std::move(finished)});
        }
        curl_multi_wakeup(m_multi);
    }

private:
    CURLM* m_multi = nullptr;
    std::mutex m_mutex;
    std::deque<Job> m_queue;
    bool m_stop = false;
    std::thread m_thread;
    std::unique_ptr<Transfer> m_current;  // the network thread's alone

    void Run() {
        for (;;) {
            std::optional<Job> next;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop) break;
                if (!m_current && !m_queue.empty()) {
                    next = std::move(m_queue.front());
                    m_queue.pop_front();
                }
            }
            if (next) Begin(std::move(*next));
            if (m_current) {
                int running = 0;
                curl_multi_perform(m_multi, &running);
                int left = 0;
                while (CURLMsg* msg = curl_multi_info_read(m_multi, &left))
                    if (msg->msg == CURLMSG_DONE && m_current && msg->easy_handle == m_current->easy)
                        End(msg->data.result);
                if (!m_current) continue;  // the next request goes at once
            }
            // Until a socket, one of curl's timers (the deadlines) or the silence limit needs us, or
            // Start or the end wakes us (a wake-up sent before this call still counts).
            curl_multi_poll(m_multi, nullptr, 0, CheckSilence(), nullptr);
        }
        if (m_current) {
            curl_multi_remove_handle(m_multi, m_current->easy);
            m_current.reset();
        }
    }

    // Ends the transfer when the server has sent nothing for readTimeout (curl's own speed check
    // averages over seconds, so a quick request body hides a silent server); the milliseconds
    // until the next look otherwise.
    int CheckSilence() {
        constexpr int kIdleLook = 1000;
        if (!m_current || m_current->job.limits.readTimeout <= 0) return kIdleLook;
        const double limit = m_current->job.limits.readTimeout;
        const double quiet =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_current->lastHeard).count();
        if (quiet < limit)
            return std::clamp(static_cast<int>(std::ceil((limit - quiet) * 1000)), 1, kIdleLook);
        m_current->overLimit = SilenceError(limit);
        End(CURLE_OPERATION_TIMEDOUT);
        return 0;
    }

    // Puts the job on the wire; a handle curl cannot make fails the job at once.
    void Begin(Job job) {
        auto t = std::make_unique<Transfer>();
        t->job = std::move(job);
        const HttpRequest& r = t->job.request;
        const HttpLimits& l = t->job.limits;
        CURL* e = t->easy = curl_easy_init();
        if (!e) {
            t->reply.error = "cannot make a request";
            return Hand(std::move(t));
        }
        curl_easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Dropping a request whose name is still being looked up must not wait for the lookup.
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Anvil/" ANVIL_VERSION);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(l.connectTimeout));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(l.requestTimeout));
        // A reply that says it is too large is refused before its body comes.
        if (l.maxReplyBytes)
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.maxReplyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        if (r.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            t->headers = curl_slist_append(t->headers, ("Content-Type: " + r.contentType).c_str());
        }
        if (!r.bearer.empty())
            t->headers = curl_slist_append(t->headers, ("Authorization: Bearer " + r.bearer).c_str());
        // Our server answers at once; waiting for a 100 Continue would only cost a second.
        t->headers = curl_slist_append(t->headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
            t->reply.error = "cannot start the request";
            return Hand(std::move(t));
        }
        m_current = std::move(t);
    }

    void End(CURLcode result) {
        std::unique_ptr<Transfer> t = std::move(m_current);
        curl_multi_remove_handle(m_multi, t->easy);
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            t->reply.status = static_cast<int>(status);
        } else {
            t->reply.status = 0;
            t->reply.body.clear();
            t->reply.body.shrink_to_fit();
            if (!t->overLimit.empty())
                t->reply.error = t->overLimit;
            else if (result == CURLE_FILESIZE_EXCEEDED)
                t->reply.error = ReplyTooLargeError(t->job.limits.maxReplyBytes);
            else
                t->reply.error = t->errorText[0] ? t->errorText : curl_easy_strerror(result);
        }
        Hand(std::move(t));
    }

    void Hand(std::unique_ptr<Transfer> t) {
        Finished finished = std::move(t->job.finished);
        HttpReply reply = std::move(t->reply);
        t.reset();
        finished(std::move(reply));
    }
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace platform
