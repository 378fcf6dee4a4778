/*
 * Serves deliberately awkward HTTP replies on a loopback port. One thread accepts connections and
 * gives each its own thread, which reads the request head, runs the behaviour chosen at
 * construction and closes the socket. The stopping flag is shared by all of them: the waits are
 * cut into short polls or sleeps that look at it, so the destructor can join every thread without
 * a long delay. The ready-made behaviours are closures that send through Write and pace themselves
 * with Pause. Two free helpers find a port that refuses connections and read the process's peak
 * memory.
 */
#include "support/BadServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace testing_support {

namespace {

// The request's head and as much of its body as comes at once: enough for a client to be
// waiting for the reply.
void ReadRequest(int fd, const std::atomic<bool>& stopping) {
    std::string got;
    char buf[4096];
    // The blank line that ends the head is searched for in all the bytes so far, since it may be
    // split across two reads. The 100 ms poll keeps a silent client from hiding the stopping flag.
    while (!stopping && got.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        got.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

BadServer::BadServer(Behaviour behaviour) : m_behaviour(std::move(behaviour)) {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the system picks a free one; getsockname reads it back below. Servers
    // can thus run side by side without agreeing on numbers.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(m_listen, 16);
    socklen_t len = sizeof a;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    // Started last, when the socket is listening and the port is known. A client that connects
    // earlier simply waits in the backlog.
    m_acceptor = std::thread([this] { Accept(); });
}

BadServer::~BadServer() {
    // The order matters: the flag ends the accept loop, and once that thread is joined nobody
    // polls the listener or adds to m_connections, so the socket can be closed and the list walked
    // without the lock.
    m_stopping = true;
    m_acceptor.join();
    close(m_listen);
    for (std::thread& t : m_connections) t.join();
}

void BadServer::Accept() {
    while (!m_stopping) {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0) continue;
        // A peer that stops reading ends the behaviour rather than holding it.
        timeval limit{1, 0};
        // A send stuck on a full buffer fails after one second, which makes Write return false.
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, fd] {
            ReadRequest(fd, m_stopping);
            if (!m_stopping) m_behaviour(fd, m_stopping);
            close(fd);
        });
    }
}

bool BadServer::Write(int fd, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error return; otherwise SIGPIPE could end the whole test process.
        const ssize_t n = send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

bool BadServer::Pause(double seconds, const std::atomic<bool>& stopping) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !stopping;
}

BadServer::Behaviour BadServer::Answer(int status, std::string body) {
    return [status, body](int fd, const std::atomic<bool>&) {
        Write(fd, "HTTP/1.1 " + std::to_string(status) +
                      " X\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
}

BadServer::Behaviour BadServer::Trickle(double seconds) {
    return [seconds](int fd, const std::atomic<bool>& stopping) {
        // The head promises 1000 bytes and the loop delivers them one at a time: at 0.5 seconds
        // each, the body takes about 500 seconds. A client that only times the gap between bytes
        // would keep waiting.
        if (!Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")) return;
        for (int i = 0; i < 1000; ++i)
            if (!Pause(seconds, stopping) || !Write(fd, "x")) return;
    };
}

BadServer::Behaviour BadServer::Silent() {
    return [](int, const std::atomic<bool>& stopping) {
        // Stays here to hold the connection open; returning would close the socket, and the client
        // would see an end instead of silence.
        while (Pause(0.1, stopping)) {
        }
    };
}

BadServer::Behaviour BadServer::Endless(const std::string& framing) {
    return [framing](int fd, const std::atomic<bool>& stopping) {
        std::string head = "HTTP/1.1 200 OK\r\n";
        if (framing == "headers") {
            if (!Write(fd, head)) return;
            // The blank line that closes the head is never sent, so the client stays in its header
            // parsing. Each line adds 1013 bytes.
            const std::string line = "X-Padding: " + std::string(1000, 'h') + "\r\n";
            while (!stopping && Write(fd, line)) {
            }
            return;
        }
        if (framing == "length") head += "Content-Length: 314572800\r\n";
        if (framing == "chunked") head += "Transfer-Encoding: chunked\r\n";
        if (framing == "close") head += "Connection: close\r\n";
        if (!Write(fd, head + "\r\n")) return;
        const std::string block(64 * 1024, 'b');
        char size[16];
        // A chunk begins with its size in hex: 65536 bytes give "10000".
        std::snprintf(size, sizeof size, "%zx\r\n", block.size());
        const std::string piece = framing == "chunked" ? size + block + "\r\n" : block;
        // Counts body bytes without the chunk framing, so it stops after 4800 blocks. No
        // zero-length chunk follows, so the chunked body is never properly finished.
        for (size_t sent = 0; !stopping && sent < 314572800 && Write(fd, piece); sent += block.size()) {
        }
    };
}

int RefusedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    // The port was bound but never listened on, and nothing reserves it after this close, so use
    // the number soon.
    close(s);
    return ntohs(a.sin_port);
}

size_t PeakResidentBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The line looks like "VmHWM:   2048 kB". Dropping the six characters of the label leaves a
    // number that stoull reads past the spaces and up to the unit, here giving 2097152 bytes.
    // Without such a line the result is 0.
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;  // in kB
    return 0;
}

}  // namespace testing_support
