// Building a run's services in dependency order.
#include "platform/Runtime.h"

#include <unistd.h>

#include <cstdlib>
#include <random>

#include "platform/Log.h"

namespace platform {

std::filesystem::path Runtime::DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "anvil";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/anvil";
    return std::filesystem::current_path() / "anvil-data";
}

std::filesystem::path Runtime::DefaultResDir() {
    if (const char* r = std::getenv("ANVIL_RES_DIR"); r && *r) return r;
    // Found from the executable first: beside it (a build folder or a copied one), then where
    // `cmake --install` puts them (PREFIX/bin/anvil, PREFIX/share/anvil/res); then the build's own.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const auto& dir :
             {exe.parent_path() / "res", (exe.parent_path() / ANVIL_RES_FROM_BIN).lexically_normal()})
            if (std::filesystem::is_regular_file(dir / "Table/StringTable.bytes", ec)) return dir;
    }
    return ANVIL_DEFAULT_RES_DIR;
}

std::unique_ptr<Runtime> Runtime::Create(RuntimeOptions o, std::string* error) {
    Log::Init();
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    if (o.resDir.empty()) o.resDir = DefaultResDir();
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot use data folder " + o.dataDir.string() + ": " + why;
        return nullptr;
    };
    // The lock comes before anything is written there, the write test included: a second game
    // on the folder leaves it exactly as it was.
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    bool inUse = false;
    std::string lockError;
    std::unique_ptr<FolderLock> lock;
    if (std::filesystem::is_directory(o.dataDir, ec)) {
        lock = FolderLock::Take(o.dataDir, &lockError, &inUse);
        if (inUse) return fail(lockError);
    }
    if (auto r = FileUtil::PrepareDir(o.dataDir); !r) return fail(r.error);
    if (!lock) return fail(lockError);
    if (o.logToFile) Log::SetFile(o.dataDir / "anvil.log");

    std::unique_ptr<Runtime> rt(new Runtime());
    rt->m_folderLock = std::move(lock);
    rt->m_device = std::make_unique<Device>(o.dataDir);
    if (o.language) rt->m_device->SetLanguage(*o.language);
    if (o.clockTicks) rt->m_device->SetClock(*o.clockTicks);
    rt->m_resources = std::make_unique<Resources>(o.resDir);
    // Before anything of the folder is read: an interrupted save point is finished or dropped.
    RecoverSaveSets(o.dataDir);
    rt->m_saveWriter = std::make_unique<SaveWriter>(o.dataDir, o.saveWorker);
    rt->m_prefs = std::make_unique<PlainPrefs>(o.dataDir / "prefs.json");
    rt->m_securePrefs = std::make_unique<ScrambledPrefs>(o.dataDir / "prefs.secure", o.dataDir / "prefs.key");
    // The preferences are saved with the save files, in the same save points.
    rt->m_prefs->WriteThrough(rt->m_saveWriter.get());
    rt->m_securePrefs->WriteThrough(rt->m_saveWriter.get());
    rt->m_random = std::make_unique<Random>(o.seeded ? o.seed : std::random_device{}());
    rt->m_audio = o.audio ? std::move(o.audio) : std::make_unique<NullAudioDevice>();

    Services s;
    s.resources = rt->m_resources.get();
    s.audio = rt->m_audio.get();
    s.device = rt->m_device.get();
    s.prefs = rt->m_prefs.get();
    s.securePrefs = rt->m_securePrefs.get();
    s.random = rt->m_random.get();
    s.saveWriter = rt->m_saveWriter.get();
    rt->m_http = std::make_unique<HttpClient>();
    s.http = rt->m_http.get();
    rt->m_engine = std::make_unique<Engine>(s);
    rt->m_ads = std::make_unique<HouseAds>(*rt->m_engine);
    rt->m_ads->fill = o.adsFill;
    rt->m_billing = std::make_unique<DevStore>(rt->m_engine.get(), o.dataDir / "devstore.json");
    rt->m_engine->ProvideStoreServices(rt->m_ads.get(), rt->m_billing.get());
    Runtime* raw = rt.get();
    rt->m_engine->AddFrameListener([raw](float seconds) {
        raw->m_device->OnFrame(seconds);
        raw->m_ads->Tick(seconds);
        raw->m_billing->Poll();
        raw->m_http->Poll();
        if (auto* null = dynamic_cast<NullAudioDevice*>(raw->m_audio.get())) null->Advance(seconds);
        // Last: what the frame saved is one save point.
        raw->m_saveWriter->EndFrame();
    });
    return rt;
}

Runtime::~Runtime() { Close(); }

bool Runtime::Close() {
    if (m_closed) return m_savedAll;
    m_closed = true;
    // A score report or a cloud copy under way may still land (its reply may save).
    if (m_http->InFlight() > 0 && !m_http->WaitIdle(kQuitNetWait))
        Log::Warning("Runtime::~Runtime()[ requests still in flight after 2 s ] : dropped");
    // The engine goes first: components may still touch the services while being destroyed.
    m_engine.reset();
    // Quitting waits for the save points.
    m_savedAll = m_saveWriter->Finish();
    return m_savedAll;
}

void Runtime::RunFrames(int frames, float seconds) {
    // A quit asked for by the game ends the run: no frame follows it.
    for (int i = 0; i < frames && !m_engine->quitRequested(); ++i) m_engine->Frame(seconds);
}

}  // namespace platform
