// Command line and run loop of the anvil executable.
#include "app/App.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>

#include "core/FileServer.h"
#include "core/InfoManagement.h"
#include "core/JsonText.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "game/UIOptionDlg.h"
#include "online/CloudMgr.h"
#include "online/UINickNameDlg.h"
#include "online/UIRankList.h"
#include "online/UITransferDlg.h"
#include "platform/Automation.h"
#include "platform/Log.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/Window.h"
#include "scenes/Builders.h"
#include "scenes/Scenes.h"
#include "store/HouseAdCreatives.h"
#include "store/InappMgr.h"
#include "store/StoreCatalogue.h"

namespace anvil {

using platform::SystemLanguage;

namespace {

// The games service tells what came; its screens open here.
void ShowOnlineScreens(CloudMgr& cloud) {
    cloud.onSignedIn.AddListener([] { UINickNameDlg::OfferOnce(); });
    cloud.onNewPlayer.AddListener([] { NoticeNewPlayer(); });
    cloud.onRankingReady.AddListener([] { UIRankListDlg::OpenDlg(); });
    cloud.onAchievementsReady.AddListener(
        [](const std::vector<AchievementProgress>& list) { UIAchievementDlg::OpenDlg(list); });
}

}  // namespace

std::unique_ptr<platform::Runtime> StartGame(const AppOptions& o, std::string* error,
                                             std::unique_ptr<platform::AudioDevice> audio) {
    platform::RuntimeOptions ro;
    ro.audio = std::move(audio);
    ro.dataDir = o.dataDir;
    ro.resDir = o.resDir;
    if (o.seed) {
        ro.seed = *o.seed;
        ro.seeded = true;
    }
    ro.clockTicks = o.clock;
    ro.adsFill = o.adsFill != "NONE";
    ro.saveWorker = o.saveWorker;
    if (o.language == "ko") ro.language = SystemLanguage::Korean;
    if (o.language == "ja") ro.language = SystemLanguage::Japanese;
    if (o.language == "en") ro.language = SystemLanguage::English;
    auto rt = platform::Runtime::Create(std::move(ro), error);
    if (!rt) return nullptr;
    GameInfoMgr::Instance();  // the state container ties the managements to their save files
    rt->device().AllowUrl(GameInfoMgr::GetReviewURL());
    for (const std::string& url : UIOptionDlg::linkUrls)
        if (!url.empty()) rt->device().AllowUrl(url);
    // Asked at each showing (and by the banner as screens change): the advertisements promote
    // only the modes this build registers, and never the one on screen.
    rt->houseAds().creatives = [&engine = rt->engine()] {
        return HouseAdCreatives([&engine](std::string_view mode) { return HasMode(engine, mode); },
                                ShownMode(engine));
    };
    // The development store sells the game's products at their list prices.
    rt->devStore().catalogue = [] { return StoreCatalogue(); };
    rt->devStore().sheetTexts = [] { return StoreSheetTexts(); };
    RegisterScenes(rt->engine());
    RegisterTemplates(rt->resources());
    if (!rt->engine().LoadSceneAsync(o.scene)) {
        if (error) *error = "unknown scene '" + o.scene + "' (scenes: IntroScene, MainScene, DiceScene)";
        return nullptr;
    }
    // The games service signs in as the game starts, whichever scene it starts in.
    if (!o.server.empty()) CloudMgr::SetServerUrl(o.server);
    CloudMgr::StartOnline();
    if (CloudMgr::Exists()) ShowOnlineScreens(*CloudMgr::Instance());
    return rt;
}

namespace {

// Off-screen frames for `--screenshot` and the script's `screenshot`, made on first use.
struct Screenshots {
    // Both references must outlive this object, and the automation hooks in turn keep a reference
    // to the object itself.
    const AppOptions& options;
    platform::Runtime& rt;
    std::unique_ptr<platform::sdl::Offscreen> offscreen;

    // Returns an empty string on success and the error text otherwise; RunApp tests for exactly
    // that.
    std::string Take(const std::string& file) {
        std::error_code ec;
        // The error_code form reports trouble through `ec` instead of throwing. A path that does
        // not exist yet passes the test below, an existing regular file is written over, and a
        // folder or a device node is refused.
        const auto status = std::filesystem::status(file, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return "'" + file + "' exists and is not a regular file";
        // The renderer is kept for later shots. When the font or the renderer cannot be had, the
        // pointer stays null, so the next call tries again from the start.
        if (!offscreen) {
            std::string error;
            // Without a font, Create is skipped and the text FindFont left in `error` is what the
            // caller gets.
            auto font = platform::sdl::FindFont(options.font, rt.resources().root(), &error);
            if (font) offscreen = platform::sdl::Offscreen::Create(*font, &error);
            if (!offscreen) return error;
        }
        offscreen->Render(rt.engine());
        return offscreen->SavePng(file);
    }
};

// The management saved under a registry key; nothing for a key the registry does not know.
InfoManagement* FindManagement(const std::string& key) {
    // A dynamic_cast of a null pointer gives null, so an unknown key and a server that is not a
    // FileServer both end in the same null result.
    auto* server = dynamic_cast<FileServer*>(ServerMgr::Instance()->GetServer(key));
    return server ? server->management() : nullptr;
}

// Names for one log line: the first ten, then how many more.
std::string NameList(const std::vector<std::string>& names) {
    // With 12 names the line lists ten and ends in " and 2 more"; with exactly ten there is no
    // ending.
    constexpr size_t kMostNamed = 10;
    std::string s;
    for (size_t i = 0; i < names.size() && i < kMostNamed; ++i) s += (i ? ", " : "") + names[i];
    if (names.size() > kMostNamed) s += " and " + std::to_string(names.size() - kMostNamed) + " more";
    return s;
}

// The save files are read on the intro's first frame; a script's command that reads or changes a
// management before then reads them first, so that it never sees (or saves over the files) the
// managements' unloaded defaults.
void LoadSavesFirst() {
    GameInfoMgr::Instance();
    if (!ServerMgr::isLogin) ServerMgr::Instance()->LoadData();
}

// `setstate` with some keys only: the management reads its other keys from what it holds now, so
// they keep their values rather than each being a missing key; one line says which they were.
// False with `refusal` set when the management does not take the text.
bool SetPartly(InfoManagement& m, const std::string& key, const std::string& text, std::string& refusal) {
    const JsonObject named = JsonText::Parse(text);
    if (named.is_discarded() || !named.is_object()) return m.SetData(text, &refusal);
    JsonObject whole = named;
    const JsonObject before = JsonText::Parse(m.GetData());
    for (const auto& [name, value] : before.items())
        if (!whole.contains(name)) whole[name] = value;
    if (!m.SetData(JsonText::Write(whole), &refusal)) return false;
    // Counted on what the management holds now: entries past a new count are gone, not kept.
    const JsonObject after = JsonText::Parse(m.GetData());
    std::vector<std::string> kept, ignored;
    for (const auto& [name, value] : after.items())
        if (name != "version" && !named.contains(name)) kept.push_back(name);
    for (const auto& [name, value] : named.items())
        if (name != "version" && !after.contains(name)) ignored.push_back(name);
    if (!kept.empty() || !ignored.empty())
        platform::Log::Info("setstate " + key + ":" + (kept.empty() ? "" : " kept " + NameList(kept)) +
                            (kept.empty() || ignored.empty() ? "" : ";") +
                            (ignored.empty() ? "" : " ignored " + NameList(ignored) + " (not its keys)"));
    return true;
}

platform::AutomationHooks MakeHooks(Screenshots& shots) {
    platform::AutomationHooks hooks;
    hooks.screenshot = [&shots](const std::string& file) { return shots.Take(file); };
    // The readers wait for the save writer, so that the files hold what `state` prints.
    hooks.state = [](const std::string& key) -> std::optional<std::string> {
        InfoManagement* m = FindManagement(key);
        if (!m) return std::nullopt;
        LoadSavesFirst();
        ServerMgr::WaitForSaves();
        return m->GetData();
    };
    // Save-file commands for scripts and tests:
    //   setstate KEY JSON   the management takes JSON's members (SetData) and saves its files
    //   savefile KEY        writes the management alone to "<data>/KEY.bytes" (no backup)
    //   loadfile KEY        reads it back from there
    //   store-buy SKU       opens the store's payment sheet for a product (DevStoreSheet/btnConfirm buys)
    //   show-rank           fetches the leaderboard and opens the rank list (as the shop's Rank button)
    //   show-achievements   opens the achievements list
    hooks.extra = [](const std::string& cmd, const std::string& args, std::string&, std::string& error) {
        if (cmd == "show-rank" || cmd == "show-achievements") {
            if (!CloudMgr::Exists() || !CloudMgr::Instance()->IsLogin()) {
                error = cmd + ": not signed in (no --server, or the server did not answer; see net-wait)";
                return true;
            }
            if (cmd == "show-rank")
                CloudMgr::Instance()->ShowRank();
            else
                CloudMgr::Instance()->ShowAchievement();
            return true;
        }
        if (cmd == "store-buy") {
            if (args.empty()) {
                error = "store-buy: a product identifier is needed";
                return true;
            }
            LoadSavesFirst();  // a purchase pays into the purse and saves it
            InappMgr* mgr = InappMgr::Instance();
            if (!mgr->isInit()) mgr->Init();
            std::string known;
            bool found = false;
            for (const auto& product : mgr->getInappList()) {
                found = found || product->IsExist(args);
                known += (known.empty() ? "" : ", ") + product->getSku();
            }
            if (!found) {
                error = "store-buy: unknown product '" + args + "' (products: " + known + ")";
                return true;
            }
            mgr->SuccsesPurchase(args.c_str());
            return true;
        }
        if (cmd != "setstate" && cmd != "savefile" && cmd != "loadfile") return false;
        const size_t sp = args.find_first_of(" \t");
        const std::string key = args.substr(0, sp);
        const std::string rest = sp == std::string::npos ? "" : args.substr(sp + 1);
        if (key.empty()) {
            error = cmd + ": a key is needed";
            return true;
        }
        InfoManagement* m = FindManagement(key);
        if (!m) {
            error = cmd + ": no management is registered under '" + key + "'";
            return true;
        }
        LoadSavesFirst();
        ServerMgr::WaitForSaves();
        if (cmd == "setstate") {
            if (std::string refusal; !SetPartly(*m, key, rest, refusal))
                error = "setstate: " + key + " did not take the text: " + refusal;
            ServerMgr::WaitForSaves();
        } else if (cmd == "savefile") {
            m->SaveFile();
        } else {
            m->LoadFile();
        }
        return true;
    };
    return hooks;
}

// The stream is chosen by pointer, and `file` is declared outside the branch so that it stays open
// while the runner reads from it.
int RunScript(const AppOptions& o, platform::Runtime& rt, Screenshots& shots) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (o.script != "-") {
        file.open(o.script);
        // Needed although --script is checked when parsed: a file that exists may still be
        // unreadable.
        if (!file) {
            std::cerr << "anvil: cannot open script " << o.script << "\n";
            return 1;
        }
        in = &file;
    }
    platform::ScriptRunner runner(rt, MakeHooks(shots), std::cout, std::cerr);
    return runner.Run(*in);
}

// The run's status once it has ended: a save point that could not be written at the end turns
// a success into 1, so that a script (or a player's launcher) can tell.
int ExitStatus(platform::Runtime& rt, int status) {
    const bool saved = rt.Close();
    return status == 0 && !saved ? 1 : status;
}

// The window on the intro scene, with sound when the machine has it.
int RunWindow(const AppOptions& o) {
    std::string error;
    auto font = platform::sdl::FindFont(
        o.font, o.resDir.empty() ? platform::Runtime::DefaultResDir() : std::filesystem::path(o.resDir),
        &error);
    if (!font) {
        std::cerr << "anvil: " << error << "\n";
        return 1;
    }
    if (!platform::sdl::Window::DisplayAvailable(&error)) {
        std::cerr << "anvil: " << error
                  << "; use --headless --script FILE to play by script, or --screenshot FILE.png "
                     "to draw a frame\n";
        return 1;
    }
    std::string audioError;
    std::unique_ptr<platform::AudioDevice> audio = platform::sdl::SdlAudioDevice::Open(&audioError);
    if (!audio)
        platform::Log::Warning("SdlAudioDevice::Open()[ " + audioError + " ] : running without sound");
    auto rt = StartGame(o, &error, std::move(audio));
    if (!rt) {
        std::cerr << "anvil: " << error << "\n";
        if (!error.starts_with("cannot use data folder")) return 1;
        // A player who opened a second window sees why it closes, not only a terminal.
        platform::sdl::Window::ShowError("Anvil", error);
        return 2;
    }
    platform::sdl::WindowOptions wo;
    wo.font = *font;
    wo.quitAfter = o.quitAfter;
    wo.remember = true;
    wo.icon = "Icon/Logo/anvil";
    auto window = platform::sdl::Window::Open(*rt, wo, &error);
    if (!window) {
        std::cerr << "anvil: no display to open a window on (" << error
                  << "); use --headless --script FILE to play by script, or --screenshot FILE.png to draw a "
                     "frame\n";
        return 1;
    }
    window->Run();
    const auto stats = window->stats();
    const std::string rendererName = window->rendererName();
    window.reset();
    const int status = ExitStatus(*rt, 0);
    if (o.frameStats) {
        const auto& s = stats;
        std::cout << "renderer: " << rendererName << "\n"
                  << "first frame drawn: " << s.firstFrameMs << " ms after start\n"
                  << "frames: " << s.frames << ", drawn: " << s.drawn << "\n"
                  << "cpu: " << s.cpuSeconds << " s, "
                  << (s.frames ? s.cpuSeconds * 1000 / static_cast<double>(s.frames) : 0)
                  << " ms per frame\n";
    }
    return status;
}

}  // namespace

platform::AutomationHooks GameAutomationHooks(const AppOptions& options, platform::Runtime& runtime) {
    auto shots = std::make_shared<Screenshots>(Screenshots{options, runtime, nullptr});
    platform::AutomationHooks hooks = MakeHooks(*shots);
    hooks.screenshot = [shots](const std::string& file) { return shots->Take(file); };
    return hooks;
}

int RunApp(int argc, char** argv) {
    CLI::App cli{"Anvil: strengthen a weapon grade by grade, up to +3900."};
    cli.set_version_flag("--version", std::string("anvil ") + ANVIL_VERSION, "Print the version and exit");
    AppOptions o;
    cli.add_flag("--headless", o.headless, "Run without a window (deterministic, for scripts and tests)");
    cli.add_option("--data-dir", o.dataDir,
                   "Folder of the save files, preferences and log (default $XDG_DATA_HOME/anvil or "
                   "~/.local/share/anvil)");
    cli.add_option("--res-dir", o.resDir,
                   "Folder of the built resources (default: found from the executable: its res/, the "
                   "installed share/anvil/res, else the build's)");
    cli.add_option("--seed", o.seed, "Seed of the random source (default: from the machine)")
        ->check(CLI::Validator(
            [](std::string& v) {
                return v.starts_with('-') ? std::string("a seed is 0 or more") : std::string();
            },
            "SEED >= 0"));
    cli.add_option("--clock", o.clock,
                   "Start the device clock at these date-time ticks (100 ns since 0001-01-01, local); it "
                   "then moves with game time")
        ->check(CLI::Range(int64_t{0}, platform::Device::kLastTick));
    cli.add_option("--language", o.language, "Device language: ko, ja or en (default: from the environment)")
        ->check(CLI::IsMember({"ko", "ja", "en"}, CLI::ignore_case));
    cli.add_option("--scene", o.scene,
                   "Start in this scene instead of the intro (save files are still read once)")
        ->check(CLI::IsMember(SceneNames()));
    cli.add_option("--script", o.script, "Automation script to run headless, or - for standard input")
        ->check(CLI::Validator([](std::string& v) { return v == "-" ? std::string() : CLI::ExistingFile(v); },
                               "FILE|-"));
    cli.add_option("--frames", o.frames,
                   "Frames to run: before the summary of a plain headless run, or before a screenshot "
                   "(default 120; 0 after a script)")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    cli.add_option("--screenshot", o.screenshot,
                   "Draw a frame off-screen into this PNG (720 x 1280, no display needed): after the script, "
                   "if any, and --frames frames");
    cli.add_option("--font", o.font,
                   "Font file (default: NotoSansCJK-Regular.ttc of the fonts-noto-cjk package)");
    // Without the flag the window stays; a 0 that also meant "stay" would read as "at once".
    cli.add_option("--quit-after", o.quitAfter,
                   "Close the window by itself after this many seconds (more than 0)")
        ->check(CLI::Validator(
            [](std::string& v) {
                double s = 0;
                return CLI::detail::lexical_cast(v, s) && s > 0 && std::isfinite(s)
                           ? std::string()
                           : std::string(
                                 "a number of seconds above 0 (leave the flag out to keep the window)");
            },
            "SECONDS > 0"));
    cli.add_option(
           "--ads-fill", o.adsFill,
           "ALL: every advertisement loads (default); NONE: every load fails, to play the not-ready paths")
        ->check(CLI::IsMember({"NONE", "ALL"}, CLI::ignore_case));
    cli.add_option("--server", o.server,
                   "Address of the game server (http://HOST:PORT or https://...), kept for later runs; "
                   "without one the game plays offline")
        ->check(CLI::Validator(
            [](std::string& v) {
                return v.starts_with("http://") || v.starts_with("https://")
                           ? std::string()
                           : std::string("an address starts with http:// or https://");
            },
            "URL"));
    cli.add_flag("--frame-stats", o.frameStats,
                 "When the window closes, print the frames drawn and the CPU time");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line that names the flag; the usage is one --help away.
        std::cerr << "anvil: " << e.what() << " (see --help)\n";
        return 2;
    }
    o.framesGiven = cli.count("--frames") > 0;
    // Names of languages and fills are taken in any letter case.
    for (char& c : o.language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : o.adsFill) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (cli.count("--data-dir") && o.dataDir.empty()) {
        std::cerr << "anvil: --data-dir: an empty folder name\n";
        return 2;
    }
    if (!o.resDir.empty() &&
        !std::filesystem::is_regular_file(std::filesystem::path(o.resDir) / "Table" / "StringTable.bytes")) {
        std::cerr << "anvil: --res-dir: " << o.resDir << " holds no built tables (Table/StringTable.bytes)\n";
        return 2;
    }

    if (!o.headless && o.script.empty() && o.screenshot.empty()) return RunWindow(o);

    std::string error;
    auto rt = StartGame(o, &error);
    if (!rt) {
        std::cerr << "anvil: " << error << "\n";
        return error.starts_with("cannot use data folder") ? 2 : 1;
    }
    Screenshots shots{o, *rt, nullptr};

    if (!o.script.empty()) {
        if (const int status = RunScript(o, *rt, shots); status != 0 || o.screenshot.empty())
            return ExitStatus(*rt, status);
    }
    if (!o.screenshot.empty()) {
        rt->RunFrames(o.framesGiven ? o.frames : (o.script.empty() ? 120 : 0));
        if (auto e = shots.Take(o.screenshot); !e.empty()) {
            std::cerr << "anvil: screenshot: " << e << "\n";
            return ExitStatus(*rt, 1);
        }
        return ExitStatus(*rt, 0);
    }

    // Headless without a script: run the start sequence and report.
    rt->RunFrames(o.frames);
    std::cout << "scene: " << rt->engine().activeSceneName() << "\n";
    const GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    std::cout << "purse: " << purse.getGold() << " gold, " << purse.getCash() << " cash\n";
    std::cout << "save files read: " << (ServerMgr::isLogin ? "yes" : "no") << "\n";
    return ExitStatus(*rt, 0);
}

}  // namespace anvil
