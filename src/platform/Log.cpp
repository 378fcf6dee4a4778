// spdlog-backed log with a console sink, an optional file sink and test captures.
#include "platform/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace platform {

// Sends log lines through one shared spdlog logger to the sinks in its list: the console, a log
// file once one is set, and one sink for each live LogCapture. State() builds the logger on first
// use, so logging works even without Init(). SetFile() and the captures work by adding and
// removing entries of that list. A capture and its sink share one Impl, which the sink fills and
// the capture's queries copy out under the Impl's mutex.
struct LogCapture::Impl {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

namespace {

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CaptureSink(std::shared_ptr<LogCapture::Impl> impl) : m_impl(std::move(impl)) {}
    LogCapture::Impl* impl() const { return m_impl.get(); }

protected:
    // Critical counts as Error, and whatever is below warn as Info. The payload is the bare
    // message without a sink's pattern, which is what lets Has() compare exact texts.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        LogLevel lv = msg.level >= spdlog::level::err    ? LogLevel::Error
                      : msg.level == spdlog::level::warn ? LogLevel::Warning
                                                         : LogLevel::Info;
        // The base class already holds the sink's own mutex here, but Lines() and Clear() lock
        // only the Impl's, so this one is needed as well.
        std::lock_guard lock(m_impl->mutex);
        m_impl->lines.push_back({lv, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}

private:
    std::shared_ptr<LogCapture::Impl> m_impl;
};

struct LogState {
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::sink> console;
    std::shared_ptr<spdlog::sinks::sink> file;
};

LogState& State() {
    static LogState s = [] {
        LogState st;
        st.console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        st.console->set_pattern("[%l] %v");
        st.logger = std::make_shared<spdlog::logger>("anvil", st.console);
        st.logger->set_level(spdlog::level::info);
        // Info lines may wait in a sink's buffer; a warning or an error flushes them out with it.
        st.logger->flush_on(spdlog::level::warn);
        return st;
    }();
    return s;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Warning: return spdlog::level::warn;
        default: return spdlog::level::info;
    }
}

}  // namespace

namespace Log {

void Init() { (void)State(); }

// The old file sink leaves the list before the new one is opened, so if opening fails, logging
// goes on without a file. With 4 MiB per file and two older ones kept, a regular log takes about
// 12 MiB.
void SetFile(const std::filesystem::path& file) {
    auto& s = State();
    auto& sinks = s.logger->sinks();
    if (s.file) sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
    s.file.reset();
    try {
        // A long-lived install must not fill the disk: the file starts over in a new one past
        // kFileBytes, keeping the kOldFiles before it ("anvil.1.log" ...). Only a plain file moves:
        // a device such as /dev/null is written as it is.
        std::error_code ec;
        const auto kind = std::filesystem::status(file, ec).type();
        if (kind == std::filesystem::file_type::not_found || kind == std::filesystem::file_type::regular)
            s.file =
                std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), kFileBytes, kOldFiles);
        else
            s.file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string());
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        sinks.push_back(s.file);
    } catch (const spdlog::spdlog_ex& e) {
        s.logger->warn("Log::SetFile()[ cannot open log file ] : {} ({})", file.string(), e.what());
    }
}

namespace {
// Remembered apart from the sink, because switching the console off overwrites the sink's level:
// after Warning, off and on again, the console is back at Warning. The starting value, trace,
// filters nothing.
spdlog::level::level_enum g_consoleLevel = spdlog::level::trace;
bool g_consoleOn = true;
}  // namespace

void SetConsoleLevel(LogLevel level) {
    g_consoleLevel = ToSpd(level);
    // While the console is off the level is only stored; setting it on the sink would turn output
    // back on.
    if (g_consoleOn) State().console->set_level(g_consoleLevel);
}

void SetConsoleEnabled(bool on) {
    g_consoleOn = on;
    State().console->set_level(on ? g_consoleLevel : spdlog::level::off);
}

// The text goes in as an argument, not as the format string, so braces in it are printed as they
// are.
void Error(std::string_view text) { State().logger->error("{}", text); }
void Warning(std::string_view text) { State().logger->warn("{}", text); }
void Info(std::string_view text) { State().logger->info("{}", text); }

}  // namespace Log

LogCapture::LogCapture() : m_impl(std::make_shared<Impl>()) {
    State().logger->sinks().push_back(std::make_shared<CaptureSink>(m_impl));
}

LogCapture::~LogCapture() {
    auto& sinks = State().logger->sinks();
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(),
                               [this](const auto& s) {
                                   // The cast gives null for console and file sinks, and comparing
                                   // the Impl leaves other live captures in place.
                                   auto* c = dynamic_cast<CaptureSink*>(s.get());
                                   return c && c->impl() == m_impl.get();
                               }),
                sinks.end());
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lines;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : Lines())
        if (l.level == level) out.push_back(l.text);
    return out;
}

size_t LogCapture::Count(LogLevel level, std::string_view part) const {
    size_t n = 0;
    for (auto& l : Lines())
        if (l.level == level && l.text.find(part) != std::string::npos) ++n;
    return n;
}

bool LogCapture::Has(LogLevel level, std::string_view text) const {
    for (auto& l : Lines())
        if (l.level == level && l.text == text) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->lines.clear();
}

}  // namespace platform
