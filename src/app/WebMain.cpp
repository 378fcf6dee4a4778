// anvil in the browser: the same game as the desktop window, its loop handed to the browser,
// its data folder in IndexedDB (mounted and read by the page before main), and the automation
// script of `?script=` run a line per frame with each answer on the console as "anvil: LINE".
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "platform/Automation.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/Window.h"
#include "platform/web/WebLoop.h"

namespace {

using namespace anvil;

struct WebGame {
    AppOptions options;
    std::unique_ptr<platform::Runtime> rt;
    std::unique_ptr<platform::sdl::Window> window;
    std::unique_ptr<platform::ScriptRunner> runner;
    std::ostringstream out, err;
    std::vector<std::string> script;  // lines still to run, one per frame
    size_t lineNumber = 0;
    bool hidden = false;
    bool quitting = false;
    std::chrono::steady_clock::time_point lastTurn;
    double nextTurn = 0;         // seconds the last turn asked to take
    std::vector<double> turnMs;  // time each turn took, for `frame-times`
};

WebGame& Game() {
    static WebGame game;
    return game;
}

// Each line the runner printed, on the console.
void PrintAnswers() {
    WebGame& g = Game();
    for (std::ostringstream* s : {&g.out, &g.err}) {
        std::istringstream lines(s->str());
        for (std::string line; std::getline(lines, line);) platform::web::ConsoleLine("anvil: " + line);
        s->str({});
        s->clear();
    }
}

// Saves what is staged, stores the folder, then stops the loop.
void Quit() {
    WebGame& g = Game();
    if (g.quitting) return;
    g.quitting = true;
    g.rt->saveWriter().Flush();
    platform::web::SyncDataFolder([] { platform::web::ConsoleLine("anvil: quit"); });
}

// One command of the automation; false when it failed.
bool Command(const std::string& line) {
    WebGame& g = Game();
    if (!g.runner) return false;
    std::string error;
    bool quit = false;
    const bool ok = g.runner->Execute(line, error, quit);
    if (!ok) g.err << "error: line " << g.lineNumber << ": " << error << "\n";
    PrintAnswers();
    if (quit) Quit();
    return ok;
}

bool Frame() {
    WebGame& g = Game();
    if (g.quitting) return false;
    // The script starts once the game has loaded: after the first frame is on screen.
    if (!g.script.empty() && g.window->stats().drawn > 0) {
        const std::string line = g.script.front();
        g.script.erase(g.script.begin());
        ++g.lineNumber;
        if (!Command(line)) g.script.clear();  // the first failure ends the script
        if (g.quitting) return false;
    }
    if (g.hidden) return true;  // the browser stops the frames of a hidden tab; nothing steps
    // The browser calls at the display's rate; the window asks for fewer turns when idle.
    const auto now = std::chrono::steady_clock::now();
    if (now - g.lastTurn < std::chrono::duration<double>(g.nextTurn - 0.004)) return true;
    g.lastTurn = now;
    g.nextTurn = g.window->Step();
    platform::web::SetFrameInterval(g.nextTurn);
    g.turnMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count());
    if (!g.window->running()) {
        Quit();
        return false;
    }
    return true;
}

int Start() {
    WebGame& g = Game();
    AppOptions& o = g.options;
    o.dataDir = "/data";
    o.resDir = "/res";
    o.saveWorker = false;
    // `?renderer=software`: SDL's software renderer on a 2D canvas instead of WebGL.
    if (platform::web::QueryParameter("renderer") == "software") setenv("SDL_RENDER_DRIVER", "software", 1);
    o.language = platform::web::QueryParameter("language");
    // `?scene=NAME` starts in that scene, as --scene does.
    if (const std::string scene = platform::web::QueryParameter("scene"); !scene.empty()) o.scene = scene;
    if (o.language != "ko" && o.language != "ja" && o.language != "en") o.language.clear();
    // Online play with the server that serves the page.
    o.server = platform::web::PageOrigin();
    std::string error;
    const std::filesystem::path font =
        std::filesystem::path(o.resDir) / "Font" / platform::sdl::kFontFileName;
    std::unique_ptr<platform::AudioDevice> audio = platform::sdl::SdlAudioDevice::Open(&error);
    if (!audio) platform::Log::Warning("SdlAudioDevice::Open()[ " + error + " ] : running without sound");
    g.rt = StartGame(o, &error, std::move(audio));
    if (!g.rt) {
        std::cerr << "anvil: " << error << "\n";
        return 1;
    }
    platform::sdl::WindowOptions wo;
    wo.font = font;
    g.window = platform::sdl::Window::Open(*g.rt, wo, &error);
    if (!g.window) {
        std::cerr << "anvil: cannot draw in this page: " << error << "\n";
        return 1;
    }
    g.rt->device().SetClipboardWriter(platform::web::CopyToClipboard);
    platform::AutomationHooks hooks = GameAutomationHooks(g.options, *g.rt);
    // `where PATH`: the canvas rectangle of the widget at PATH ("x y width height", centre and
    // size in canvas units, y up), so that a test can touch it through the browser's own input.
    hooks.extra = [game = hooks.extra](const std::string& cmd, const std::string& args, std::string& output,
                                       std::string& error) {
        if (cmd == "frame-times") {
            // `frame-times`: the turns since the last call, "frames N mean MS p95 MS max MS".
            std::vector<double> t = std::exchange(Game().turnMs, {});
            std::sort(t.begin(), t.end());
            double sum = 0;
            for (double x : t) sum += x;
            std::ostringstream line;
            line.precision(3);
            line << "frames " << t.size() << " mean " << (t.empty() ? 0 : sum / static_cast<double>(t.size()))
                 << " p95 " << (t.empty() ? 0 : t[t.size() * 95 / 100]) << " max "
                 << (t.empty() ? 0 : t.back());
            output = line.str();
            return true;
        }
        if (cmd != "where") return game && game(cmd, args, output, error);
        platform::GameObject* o = platform::FindPath(Game().rt->engine(), args);
        const platform::Widget* w = nullptr;
        if (o) w = o->GetComponent<platform::Image>();
        if (o && !w) w = o->GetComponent<platform::Text>();
        if (o && !w) w = o->GetComponentInChildren<platform::Image>();
        if (!w) {
            error = "where: no widget at " + args;
            return true;
        }
        const platform::Rect r = w->WorldRect();
        std::ostringstream line;
        line << r.x << " " << r.y << " " << r.w << " " << r.h;
        output = line.str();
        return true;
    };
    g.runner = std::make_unique<platform::ScriptRunner>(*g.rt, std::move(hooks), g.out, g.err);
    std::istringstream script(platform::web::QueryParameter("script"));
    for (std::string line; std::getline(script, line);) g.script.push_back(line);
    platform::web::RunMainLoop(Frame);
    return 0;
}

}  // namespace

extern "C" {

// One automation command from the page (tests drive the game through it between touches).
EMSCRIPTEN_KEEPALIVE int anvil_web_command(const char* line) { return Command(line ? line : "") ? 1 : 0; }

// The page was hidden (1) or shown again (0): hidden, the game saves and stops stepping; shown,
// it steps on from the clock, so timers catch up as after a restart.
EMSCRIPTEN_KEEPALIVE void anvil_web_hidden(int hidden) {
    WebGame& g = Game();
    if (!g.rt || g.quitting) return;
    g.hidden = hidden != 0;
    if (g.window) g.window->SetHidden(g.hidden);
    if (g.hidden) {
        g.rt->saveWriter().Flush();
        platform::web::SyncDataFolder();
    }
}

// The browser's back gesture.
EMSCRIPTEN_KEEPALIVE void anvil_web_back() {
    if (Game().rt) Game().rt->engine().input().BackKey();
}
}

int main() { return Start(); }
