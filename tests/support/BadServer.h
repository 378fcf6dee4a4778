// A server that misbehaves on purpose, on a real loopback socket: each connection's request is
// read, then `Behaviour` writes (or does not write) the reply. For the client's deadlines and caps.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class BadServer {
public:
    // Writes the reply on `fd`; it should return soon once `stopping` is true.
    using Behaviour = std::function<void(int fd, const std::atomic<bool>& stopping)>;

    explicit BadServer(Behaviour behaviour);
    ~BadServer();
    BadServer(const BadServer&) = delete;
    BadServer& operator=(const BadServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int Port() const { return m_port; }

    // Behaviours. Each writes the whole of `text` (false once the peer is gone or we stop).
    static bool Write(int fd, const std::string& text);
    // Waits `seconds`, or less when stopping; false when stopping.
    static bool Pause(double seconds, const std::atomic<bool>& stopping);
    // A complete reply.
    static Behaviour Answer(int status, std::string body);
    // A 200 whose head comes at once and whose body comes a byte every `seconds`.
    static Behaviour Trickle(double seconds);
    // Reads the request and never answers.
    static Behaviour Silent();
    // A 200 whose body never ends: "length" says 300 MB in Content-Length, "chunked" sends
    // chunks, "close" sends bytes until the connection ends; "headers" sends header lines forever.
    static Behaviour Endless(const std::string& framing);

private:
    Behaviour m_behaviour;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;

    void Accept();
};

// A loopback port nobody listens on right now.
int RefusedPort();

// This process's resident memory at its peak so far, in bytes (VmHWM of /proc/self/status).
size_t PeakResidentBytes();

}  // namespace testing_support
