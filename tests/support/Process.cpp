/*
 * Starts other programs with fork and execv and hands back what they printed and how they ended.
 * RunProcess waits for its child and collects the output from files in a temporary folder, while
 * BackgroundProcess leaves its child running and rereads the output file on request. WaitForPort
 * polls that file and StopWith polls the child itself. m_pid and m_exited together tell whether
 * there is still a child to signal and reap.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "support/SaveFiles.h"
#include "support/TestRun.h"

namespace testing_support {

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input) {
    // Files rather than pipes: nothing can block however much either side writes.
    const auto dir = MakeTempDir("process");
    const auto in = dir / "in", out = dir / "out", err = dir / "err";
    WriteBytes(in, input);
    ProcessResult r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fin = open(in.c_str(), O_RDONLY),
                  fout = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                  ferr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fin, 0);
        dup2(fout, 1);
        dup2(ferr, 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv could not start the program. _exit skips the atexit handlers and
        // stdio buffers copied from the parent, and the caller sees status 127.
        _exit(127);
    }
    int status = 0;
    // A failed fork or a child ended by a signal leaves r.status at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = ReadBytes(out);
    r.err = ReadBytes(err);
    std::filesystem::remove_all(dir);
    return r;
}

std::filesystem::path BuiltProgram(const std::string& name) {
    return std::filesystem::path(ANVIL_EXE).parent_path() / name;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, std::filesystem::path out)
    : m_out(std::move(out)) {
    m_pid = fork();
    if (m_pid == 0) {
        const int fout = open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fout, 1);
        dup2(fout, 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
}

BackgroundProcess::~BackgroundProcess() {
    // Once StopWith has reaped the child, its pid may be given to another process, so it must not
    // be signalled again.
    if (m_pid <= 0 || m_exited) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

std::string BackgroundProcess::Output() const { return ReadBytes(m_out); }

int BackgroundProcess::WaitForPort() const {
    using namespace std::chrono_literals;
    static const std::regex line(R"(listening on https?://127\.0\.0\.1:(\d+))");
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
        std::smatch m;
        const std::string out = Output();
        if (std::regex_search(out, m, line)) return std::stoi(m[1]);
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

int BackgroundProcess::StopWith(int signal) {
    using namespace std::chrono_literals;
    if (m_pid <= 0 || m_exited) return -1;
    kill(m_pid, signal);
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs. A child that dies of the signal also
        // yields -1 but sets m_exited; after a timeout m_exited stays false, so the destructor
        // still kills it.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

}  // namespace testing_support
