// Logging: the server's log, as text or one JSON object a line, to standard output or to a file
// that SIGHUP reopens (after a rotation). Times are UTC, with their offset.
#pragma once

#include <memory>
#include <string>

namespace spdlog {
class logger;
}

namespace anvil::server {

struct LogOptions {
    std::string format = "text";  // "text" or "json"
    std::string level = "info";   // "debug", "info", "warn" or "error"
    std::string file;             // standard output when empty
};

// Throws std::runtime_error when the file cannot be opened.
std::shared_ptr<spdlog::logger> MakeLog(const LogOptions& options);
// Opens the log file again (a no-op for standard output); false when it cannot.
bool ReopenLog(const std::shared_ptr<spdlog::logger>& log);

}  // namespace anvil::server
