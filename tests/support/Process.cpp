#include "support/Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = ReadBytes(out);
    r.err = ReadBytes(err);
    std::filesystem::remove_all(dir);
    return r;
}

std::filesystem::path BuiltProgram(const std::string& name) {
    return std::filesystem::path(ANVIL_EXE).parent_path() / name;
}

}  // namespace testing_support
