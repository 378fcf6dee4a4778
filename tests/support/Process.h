// Runs one of the build's programs (the game, a tool) as its own process, as a player would.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out, err;
};

// Runs `argv` (argv[0] is the program's path) with `input` on standard input.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "");
// A program of this build by its name ("anvil", "savetool").
std::filesystem::path BuiltProgram(const std::string& name);

// `argv` left running in the background, its standard output and error going to the file `out`;
// killed when dropped while it still runs.
class BackgroundProcess {
public:
    BackgroundProcess(const std::vector<std::string>& argv, std::filesystem::path out);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    std::string Output() const;
    pid_t Pid() const { return m_pid; }
    // The port of its first "listening on http(s)://127.0.0.1:PORT" line, or 0 when none comes
    // within 20 seconds.
    int WaitForPort() const;
    // The exit status after `signal`, or -1 when it did not exit by itself within 20 seconds.
    int StopWith(int signal);

private:
    std::filesystem::path m_out;
    pid_t m_pid = -1;
    bool m_exited = false;
};

}  // namespace testing_support
