// HttpClient: HTTP requests off the frame. A worker thread sends them one after another (with
// connect and read timeouts); the replies wait until Poll, which the run calls once per frame and
// which hands each to its caller on the main thread. A frame never waits on the network.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    std::string error;  // the transport error; empty when a reply came (whatever its status)
    bool transportFailed() const { return !error.empty(); }
};

class HttpClient {
public:
    using Done = std::function<void(const HttpReply&)>;

    double connectTimeout = 3;  // seconds
    double readTimeout = 10;    // seconds

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // "http://host:port" or "https://host:port"; empty: no server, every Send fails at once.
    void SetServer(std::string url);
    std::string server() const;
    bool HasServer() const { return !server().empty(); }

    // Queues the request; `done` runs in a later Poll (never inside Send).
    void Send(HttpRequest request, Done done);
    // Hands the finished replies to their callers, in the order they were sent.
    void Poll();
    // Requests sent whose reply has not been handed over yet.
    size_t InFlight() const { return m_inFlight.load(); }
    // Polls in real time until nothing is in flight; false when `seconds` pass first.
    bool WaitIdle(double seconds);

private:
    struct Job {
        std::string server;
        HttpRequest request;
        Done done;
        HttpReply reply;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::vector<Job> m_finished;
    std::string m_server;
    std::atomic<size_t> m_inFlight{0};
    bool m_stop = false;
    std::thread m_worker;

    void Work();
    HttpReply Perform(const std::string& server, const HttpRequest& request);
};

// `bytes` random bytes from the system's secure source, as lowercase hex.
std::string RandomSecretHex(size_t bytes);

}  // namespace platform
