// The executable's body: command line, the run's services, the first scene, then either the
// automation script or the plain run.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/Automation.h"
#include "platform/Runtime.h"

namespace anvil {

struct AppOptions {
    bool headless = false;
    std::string dataDir;
    std::string resDir;
    std::optional<uint64_t> seed;
    std::optional<int64_t> clock;
    std::string language;  // "ko", "ja", "en" or empty for the system's
    std::string scene = "IntroScene";
    std::string script;  // file, or "-" for standard input
    int frames = 120;    // plain headless run: frames before the summary
    bool framesGiven = false;
    std::string screenshot;       // draw a frame off-screen into this PNG and stop
    std::string font;             // the font file instead of the installed Noto Sans CJK
    double quitAfter = 0;         // window: close by itself after this many seconds
    bool frameStats = false;      // window: print frame and CPU figures when it closes
    std::string adsFill = "ALL";  // "NONE": every advertisement load fails
    std::string server;           // the game server's address, stored for later runs; empty: the stored one
    bool saveWorker = true;       // false: save points are written between frames (a build without threads)
};

// Builds a run and puts the first scene on its way (built on the first frame).
// `audio` is the sound device (default: silent).
std::unique_ptr<platform::Runtime> StartGame(const AppOptions& options, std::string* error,
                                             std::unique_ptr<platform::AudioDevice> audio = nullptr);

// The automation script's game commands (setstate, store-buy, screenshot ...) for a run made by
// StartGame; `options` and `runtime` outlive the hooks.
platform::AutomationHooks GameAutomationHooks(const AppOptions& options, platform::Runtime& runtime);

// Exit status: 0 fine, 1 a script failure, 2 a command-line error or an unusable data folder.
int RunApp(int argc, char** argv);

}  // namespace anvil
