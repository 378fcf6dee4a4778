// Runs one of the build's programs (the game, a tool) as its own process, as a player would.
#pragma once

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

}  // namespace testing_support
