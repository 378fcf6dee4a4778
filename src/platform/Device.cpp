// Local clock, language detection, version and the guarded URL opener.
#include "platform/Device.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/Log.h"

// Answers for the machine: time, language, browser and clipboard. The clock follows the machine
// until SetClock or AdvanceClock stores a value; from then on only OnFrame and those two move it.
// Browser and clipboard requests are remembered here as well as passed on.
extern char** environ;

namespace platform {

Device::Device(std::filesystem::path dataFolder)
    : m_dataFolder(std::move(dataFolder)), m_language(LanguageFromEnvironment()) {}

int64_t Device::MachineLocalTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const int64_t us = duration_cast<microseconds>(now.time_since_epoch()).count();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // A microsecond is 10 ticks, and tm_gmtoff is the local offset in seconds east of UTC: at
    // UTC+9 it adds 32,400 seconds.
    return kUnixEpochTicks + us * 10 + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

int64_t Device::NowTicks() const { return m_setTicks ? *m_setTicks : MachineLocalTicks(); }

void Device::SetClock(int64_t ticks) {
    m_setTicks = ticks;
    m_setFraction = 0;
}

void Device::AdvanceClock(double seconds) {
    if (!m_setTicks) SetClock(MachineLocalTicks());
    OnFrame(seconds);
}

void Device::OnFrame(double seconds) {
    if (!m_setTicks) return;
    m_setFraction += seconds * static_cast<double>(kTicksPerSecond);
    // Whole ticks move the clock and the rest is carried over, so short frames don't lose time:
    // 166,666.7 ticks add 166,666 and keep 0.7.
    const double whole = std::floor(m_setFraction);
    *m_setTicks += static_cast<int64_t>(whole);
    m_setFraction -= whole;
}

SystemLanguage Device::LanguageFromLocale(std::string_view loc) {
    if (loc.starts_with("ko")) return SystemLanguage::Korean;
    if (loc.starts_with("ja")) return SystemLanguage::Japanese;
    return SystemLanguage::English;
}

SystemLanguage Device::LanguageFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first variable that is set and not empty decides, even when its locale falls back to
        // English.
        if (v && *v) return LanguageFromLocale(v);
    }
    return SystemLanguage::English;
}

std::string Device::version() const { return ANVIL_VERSION; }

bool Device::OpenURL(const std::string& url) {
    // The whole address must match an allowed one exactly; a prefix is not enough.
    if (!m_allowedUrls.count(url)) {
        Log::Error("Device::OpenURL()[ address not allowed by the build ] : " + url);
        return false;
    }
    m_lastUrl = url;
    if (!launchBrowser) return true;
    return LaunchBrowser(url);
}

bool Device::CopyToClipboard(const std::string& text) {
    // Stored before the writer is tried, so clipboardText() gives this text even when the system
    // refuses it.
    m_clipboard = text;
    if (!m_clipboardWriter) {
        Log::Info("Device::CopyToClipboard()[ no system clipboard ] : kept for this run");
        return true;
    }
    if (m_clipboardWriter(text)) return true;
    Log::Warning("Device::CopyToClipboard()[ the system clipboard refused the text ]");
    return false;
}

}  // namespace platform
