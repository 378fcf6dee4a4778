// Device: the local clock in date-time ticks (100 ns since 0001-01-01, local time), the system
// language, the application version, the private data folder, opening web addresses and the
// clipboard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace platform {

enum class SystemLanguage { Korean, Japanese, English, Other };

class Device {
public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks
    // The last tick of 9999-12-31, the end of the calendar the clock counts in: a clock set no
    // later than that can run on for thousands of years before its count could overflow.
    static constexpr int64_t kLastTick = 3'155'378'975'999'999'999;

    explicit Device(std::filesystem::path dataFolder);

    // Now, in local date-time ticks. Machine time unless the clock was set.
    int64_t NowTicks() const;
    // From now on the clock starts at `ticks` and moves on with game time.
    void SetClock(int64_t ticks);
    // Moves a set clock forward (the machine's clock first becomes a set one).
    void AdvanceClock(double seconds);
    bool clockIsSet() const { return m_setTicks.has_value(); }
    // Called once per frame with its seconds; moves a set clock.
    void OnFrame(double seconds);
    static int64_t MachineLocalTicks();

    SystemLanguage language() const { return m_language; }
    void SetLanguage(SystemLanguage l) { m_language = l; }
    // "ko_KR.UTF-8" -> Korean, "ja_JP" -> Japanese, anything else -> English.
    static SystemLanguage LanguageFromLocale(std::string_view locale);
    static SystemLanguage LanguageFromEnvironment();
    // The language the application shows its texts in, as a per-application language setting: the
    // system language until the application sets one (none goes back to it). Drawing follows it
    // (font faces, line breaks).
    SystemLanguage textLanguage() const { return m_textLanguage.value_or(m_language); }
    void SetTextLanguage(std::optional<SystemLanguage> l) { m_textLanguage = l; }

    std::string version() const;
    const std::filesystem::path& dataFolder() const { return m_dataFolder; }

    // Only addresses the build allowed may be opened; others are refused with a log line.
    void AllowUrl(std::string url) { m_allowedUrls.insert(std::move(url)); }
    bool OpenURL(const std::string& url);
    // Addresses opened so far (the headless backend opens nothing).
    const std::string& lastOpenedUrl() const { return m_lastUrl; }
    bool launchBrowser = true;

    // The system clipboard. A backend with one installs its writer (the window: SDL's; the
    // browser: the page's); without one (headless) the text stays here alone, where the script
    // reads it. The writer says whether the system took the text.
    using ClipboardWriter = std::function<bool(const std::string&)>;
    void SetClipboardWriter(ClipboardWriter writer) { m_clipboardWriter = std::move(writer); }
    bool CopyToClipboard(const std::string& text);
    // The text copied last in this run.
    const std::string& clipboardText() const { return m_clipboard; }

private:
    std::filesystem::path m_dataFolder;
    std::optional<int64_t> m_setTicks;
    double m_setFraction = 0;  // sub-tick remainder of game time
    SystemLanguage m_language = SystemLanguage::English;
    std::optional<SystemLanguage> m_textLanguage;
    std::set<std::string> m_allowedUrls;
    std::string m_lastUrl;
    ClipboardWriter m_clipboardWriter;
    std::string m_clipboard;
};

// Shows the address in the system's browser (a new tab in the browser build). False when it
// could not be started.
bool LaunchBrowser(const std::string& url);

}  // namespace platform
