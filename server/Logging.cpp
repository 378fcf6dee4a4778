// Logging: the text and JSON forms and the reopenable file; see Logging.h.
#include "Logging.h"

#include <spdlog/details/null_mutex.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace anvil::server {

namespace {

// Appends to a file; Reopen() starts on the file now at that path.
class ReopenableFileSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Throws when the path cannot be opened, so MakeLog fails at once instead of handing back a
    // logger that drops its lines.
    explicit ReopenableFileSink(std::string path) : m_path(std::move(path)) {
        if (!Open()) throw std::runtime_error("cannot open the log file " + m_path);
    }
    ~ReopenableFileSink() override {
        if (m_file) std::fclose(m_file);
    }
    // Takes the mutex that base_sink holds around sink_it_ and flush_, so no line is written to a
    // file while it is being closed and replaced.
    bool Reopen() {
        std::lock_guard lock(mutex_);
        if (m_file) std::fclose(m_file);
        m_file = nullptr;
        return Open();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // After a Reopen() that failed there is no file: lines are dropped until a later Reopen()
        // succeeds.
        if (!m_file) return;
        spdlog::memory_buf_t out;
        formatter_->format(msg, out);
        std::fwrite(out.data(), 1, out.size(), m_file);
    }
    void flush_() override {
        if (m_file) std::fflush(m_file);
    }

private:
    bool Open() {
        m_file = std::fopen(m_path.c_str(), "ae");
        return m_file != nullptr;
    }
    std::string m_path;
    std::FILE* m_file = nullptr;
};

// The message as the inside of a JSON string.
class JsonMessage : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        // Dumping a JSON string escapes quotes, backslashes and control characters; the replace
        // handler turns bad UTF-8 into U+FFFD where the default would throw.
        std::string text = nlohmann::json(std::string(msg.payload.data(), msg.payload.size()))
                               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Cuts the quotes that dump() adds, since the pattern in MakeLog has its own: a"b is
        // dumped as "a\"b" and appended as a\"b.
        dest.append(text.data() + 1, text.data() + text.size() - 1);
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<JsonMessage>(); }
};

}  // namespace

std::shared_ptr<spdlog::logger> MakeLog(const LogOptions& options) {
    spdlog::sink_ptr sink;
    if (options.file.empty())
        sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    else
        sink = std::make_shared<ReopenableFileSink>(options.file);
    auto log = std::make_shared<spdlog::logger>("anvil-server", sink);
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
    if (options.format == "json") {
        // The flag is added before the pattern is set, because set_pattern compiles the text with
        // the flags known by then.
        formatter->add_flag<JsonMessage>('*').set_pattern(
            R"({"time":"%Y-%m-%dT%H:%M:%S.%e%z","level":"%l","message":"%*"})");
    } else {
        formatter->set_pattern("[%Y-%m-%dT%H:%M:%S.%e%z] [%l] %v");
    }
    log->set_formatter(std::move(formatter));
    log->set_level(spdlog::level::from_str(options.level));
    // Every line from debug up is flushed as it is logged, not held in a buffer.
    log->flush_on(spdlog::level::debug);
    return log;
}

bool ReopenLog(const std::shared_ptr<spdlog::logger>& log) {
    // Only a file sink needs work; a log to standard output falls through to true.
    for (auto& sink : log->sinks()) {
        if (auto* file = dynamic_cast<ReopenableFileSink*>(sink.get())) return file->Reopen();
    }
    return true;
}

}  // namespace anvil::server
