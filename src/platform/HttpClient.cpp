// The worker of HttpClient on cpp-httplib's blocking client.
#include "platform/HttpClient.h"

#include <httplib.h>
#include <sodium.h>

#include <chrono>

#include "platform/Log.h"

namespace platform {

// Runs blocking HTTP calls on one worker thread and gives the replies back on the thread that
// polls. Send puts a job in m_queue, Work takes it out, fills in its reply through Perform and
// moves it to m_finished, and Poll empties that list into the callbacks. m_mutex guards both
// lists, the server address and m_stop. The thread can start in the constructor because m_worker
// is declared last, after the members Work uses.
HttpClient::HttpClient() : m_worker([this] { Work(); }) {}

// Jobs still queued are dropped without their callback; a request already under way is waited for,
// so this can block until it ends or times out.
HttpClient::~HttpClient() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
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

void HttpClient::Send(HttpRequest request, Done done) {
    // Counted before the job can reach m_finished, so Poll never takes the unsigned count below
    // zero.
    ++m_inFlight;
    std::lock_guard lock(m_mutex);
    // The job keeps the address of this moment, so a later SetServer leaves queued requests alone.
    Job job{m_server, std::move(request), std::move(done), {}};
    if (job.server.empty()) {
        job.reply.error = "no server address";
        m_finished.push_back(std::move(job));
        return;
    }
    m_queue.push_back(std::move(job));
    m_wake.notify_one();
}

void HttpClient::Poll() {
    std::vector<Job> done;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out so the callbacks run without the lock; a callback that calls Send would
        // otherwise lock a mutex its own thread already holds.
        done.swap(m_finished);
    }
    for (Job& job : done) {
        // Counted out before the caller runs, so a caller that sends again sees its own request.
        --m_inFlight;
        if (job.done) job.done(job.reply);
    }
}

bool HttpClient::WaitIdle(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Polls before looking at the clock, so even zero seconds hands over what is ready.
        Poll();
        if (InFlight() == 0) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void HttpClient::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs unlocked, so Send and Poll don't wait for the network.
        job.reply = Perform(job.server, job.request);
        std::lock_guard lock(m_mutex);
        m_finished.push_back(std::move(job));
    }
}

HttpReply HttpClient::Perform(const std::string& server, const HttpRequest& r) {
    HttpReply reply;
    try {
        httplib::Client client(server);
        if (!client.is_valid()) {
            reply.error = "not a server address: " + server;
            return reply;
        }
        const auto usec = [](double s) { return std::chrono::microseconds(static_cast<int64_t>(s * 1e6)); };
        client.set_connection_timeout(usec(connectTimeout));
        client.set_read_timeout(usec(readTimeout));
        client.set_write_timeout(usec(readTimeout));
        httplib::Headers headers;
        if (!r.bearer.empty()) headers.emplace("Authorization", "Bearer " + r.bearer);
        if (r.method != "GET" && r.method != "POST" && r.method != "PUT") {
            reply.error = "unknown method " + r.method;
            return reply;
        }
        httplib::Result res = r.method == "GET"    ? client.Get(r.path, headers)
                              : r.method == "POST" ? client.Post(r.path, headers, r.body, r.contentType)
                                                   : client.Put(r.path, headers, r.body, r.contentType);
        if (!res) {
            reply.error = httplib::to_string(res.error());
            return reply;
        }
        // An HTTP error such as 404 lands here too: status is set and error stays empty.
        reply.status = res->status;
        reply.body = res->body;
    } catch (const std::exception& e) {
        reply.error = e.what();
    }
    return reply;
}

std::string RandomSecretHex(size_t bytes) {
    if (sodium_init() < 0) Log::Error("RandomSecretHex()[ sodium_init failed ]");
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : raw) {
        // High half first: the byte 0xA7 gives 'a', then '7'.
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

}  // namespace platform
