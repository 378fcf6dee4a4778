// HttpClient: HTTP requests off the frame. The build's transport sends them one after another
// (within the limits below); the replies wait until Poll, which the run calls once per frame and
// which hands each to its caller on the main thread. A frame never waits on the network.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HttpTransport.h"

namespace platform {

class HttpClient {
public:
    using Done = std::function<void(const HttpReply&)>;

    // The largest legitimate reply is a cloud copy: seven save forms of at most 64 KiB each, which
    // JSON escaping can make up to six times longer (2.6 MiB); the rest is room.
    static constexpr size_t kMaxReplyBytes = 4 * 1024 * 1024;

    double connectTimeout = 3;  // seconds to reach the server
    double readTimeout = 6;     // seconds the server may send nothing
    double requestTimeout = 8;  // seconds for the whole request
    size_t maxReplyBytes = kMaxReplyBytes;

    HttpClient();
    // Requests still in flight are dropped at once: their callers are never called.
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
    struct Finished {
        uint64_t id;
        HttpReply reply;
    };
    mutable std::mutex m_mutex;
    std::string m_server;
    std::vector<Finished> m_finished;  // filled by the transport's thread, emptied by Poll
    // The callers, kept on the main thread: only ids and replies cross to the network.
    std::map<uint64_t, Done> m_callers;
    uint64_t m_nextId = 0;
    std::atomic<size_t> m_inFlight{0};
    std::unique_ptr<HttpTransport> m_transport;

    void FinishNow(uint64_t id, std::string error);
};

// `bytes` random bytes from the system's secure source, as lowercase hex.
std::string RandomSecretHex(size_t bytes);

}  // namespace platform
