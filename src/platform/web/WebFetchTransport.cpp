// The HTTP transport in the browser: requests go through its fetch (emscripten_fetch), one after
// another in the order they were started, as the desktop's transport sends them. The browser does
// the waiting, so its replies arrive between frames, on the main thread.
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpTransport.h"

namespace platform {

namespace {

class FetchTransport final : public HttpTransport {
public:
    ~FetchTransport() override {
        // A fetch still running finds its transport gone and drops its reply.
        for (Job* job : m_queue) job->owner = nullptr;
        if (!m_queue.empty() && m_queue.front()->started) m_queue.pop_front();  // its fetch frees it
        for (Job* job : m_queue) delete job;
    }

    void Start(std::string url, HttpRequest request, HttpLimits limits, Finished finished) override {
        auto* job = new Job;
        job->owner = this;
        job->url = std::move(url);
        job->request = std::move(request);
        job->limits = limits;
        job->finished = std::move(finished);
        m_queue.push_back(job);
        if (m_queue.size() == 1) Next();
    }

    bool RepliesWhileWaiting() const override { return false; }

private:
    // What one fetch needs to outlive the call that starts it.
    struct Job {
        FetchTransport* owner = nullptr;
        std::string url;
        HttpRequest request;
        HttpLimits limits;
        Finished finished;
        bool started = false;
        std::vector<std::string> headerStore;
        std::vector<const char*> headers;
    };
    std::deque<Job*> m_queue;

    void Next() {
        while (!m_queue.empty()) {
            Job* job = m_queue.front();
            if (job->started) return;  // on the wire already (started by a caller's own reply)
            const HttpRequest& r = job->request;
            if (r.method != "GET" && r.method != "POST" && r.method != "PUT") {
                Finish(job, HttpReply{0, {}, "unknown method " + r.method});
                continue;
            }
            job->started = true;
            if (!r.bearer.empty())
                job->headerStore.insert(job->headerStore.end(), {"Authorization", "Bearer " + r.bearer});
            if (r.method != "GET")
                job->headerStore.insert(job->headerStore.end(), {"Content-Type", r.contentType});
            for (const std::string& h : job->headerStore) job->headers.push_back(h.c_str());
            job->headers.push_back(nullptr);

            emscripten_fetch_attr_t attr;
            emscripten_fetch_attr_init(&attr);
            std::strncpy(attr.requestMethod, r.method.c_str(), sizeof attr.requestMethod - 1);
            attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
            // The browser does not tell connecting from reading: the whole request's deadline.
            attr.timeoutMSecs = static_cast<unsigned long>(job->limits.requestTimeout * 1000);
            attr.requestHeaders = job->headers.data();
            if (r.method != "GET") {
                attr.requestData = r.body.data();
                attr.requestDataSize = r.body.size();
            }
            attr.onsuccess = [](emscripten_fetch_t* f) { Done(f); };
            attr.onerror = [](emscripten_fetch_t* f) { Done(f); };
            attr.userData = job;
            emscripten_fetch(&attr, job->url.c_str());
            return;
        }
    }

    static void Done(emscripten_fetch_t* fetch) {
        std::unique_ptr<Job> job(static_cast<Job*>(fetch->userData));
        HttpReply reply;
        const size_t most = job->limits.maxReplyBytes;
        if (fetch->status == 0) {
            reply.error = std::string("the request failed (") + fetch->statusText + ")";
        } else if (most && static_cast<size_t>(fetch->numBytes) > most) {
            reply.error = ReplyTooLargeError(most);
        } else {
            reply.status = fetch->status;
            reply.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            // The headers the page may read: the server's own origin shows them all.
            if (const size_t length = emscripten_fetch_get_response_headers_length(fetch)) {
                std::string headers(length + 1, '\0');
                emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
                reply.retryAfter = RetryAfterFromHeaders(headers.c_str());
            }
        }
        emscripten_fetch_close(fetch);
        FetchTransport* owner = job->owner;
        if (!owner) return;  // the transport went first
        owner->m_queue.pop_front();
        job->finished(std::move(reply));
        owner->Next();
    }

    // A job that never went on the wire.
    void Finish(Job* job, HttpReply reply) {
        m_queue.pop_front();
        std::unique_ptr<Job> gone(job);
        gone->finished(std::move(reply));
    }
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace platform
