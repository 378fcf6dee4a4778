// Log: error, warning and info lines through spdlog, to standard error and to a log file in the
// data folder. LogCapture collects the lines a test provokes so it can check their exact texts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

namespace Log {
// Console (standard error) only until a file is given; safe to call again with another file.
void Init();
// The log file's size before it moves to "<name>.1<ext>", and how many such older files stay.
inline constexpr std::size_t kFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kOldFiles = 2;
void SetFile(const std::filesystem::path& file);
// Lines below `level` are not written to the console (they still reach captures and the file).
void SetConsoleLevel(LogLevel level);
// Turns console output off and on again (tools that report captured lines themselves, fuzzers).
void SetConsoleEnabled(bool on);
void Error(std::string_view text);
void Warning(std::string_view text);
void Info(std::string_view text);
}  // namespace Log

struct LogLine {
    LogLevel level;
    std::string text;
};

// While alive, every log line is also recorded here.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    // Number of lines of that level whose text contains `part`.
    size_t Count(LogLevel level, std::string_view part) const;
    bool Has(LogLevel level, std::string_view text) const;  // an exact line
    void Clear();

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace platform
