// Runtime: one run of the game's platform: the data folder, preferences, resources, device,
// random source, sound device and the engine, wired together. The app and the tests make one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/AdService.h"
#include "platform/Audio.h"
#include "platform/BillingService.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/FolderLock.h"
#include "platform/HttpClient.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SaveWriter.h"

namespace platform {

struct RuntimeOptions {
    std::filesystem::path dataDir;  // created when missing
    std::filesystem::path resDir;   // <build>/res
    uint64_t seed = 0;
    bool seeded = false;                     // false: seed from the machine
    std::optional<int64_t> clockTicks;       // start the device clock here
    std::optional<SystemLanguage> language;  // override the system language
    std::unique_ptr<AudioDevice> audio;      // default: silent
    bool logToFile = true;                   // "<data>/anvil.log"
    bool adsFill = true;                     // false: every advertisement load fails
    bool saveWorker = true;                  // false: save points are written between frames (no threads)
};

class Runtime {
public:
    // Fails (nothing created, nothing deleted) when the data folder cannot be made or written,
    // or when another run holds it (FolderLock); `error` then begins "cannot use data folder".
    static std::unique_ptr<Runtime> Create(RuntimeOptions options, std::string* error);
    // Close, if it has not run.
    ~Runtime();

    // The end of the run: requests in flight get kQuitNetWait, the engine goes, and every save
    // point is written (a failed one is tried once more). False when one could not be written,
    // so that the program can exit with a failure. Nothing of the run may be used after it.
    bool Close();

    Engine& engine() { return *m_engine; }
    Device& device() { return *m_device; }
    Resources& resources() { return *m_resources; }
    Prefs& prefs() { return *m_prefs; }
    Prefs& securePrefs() { return *m_securePrefs; }
    Random& random() { return *m_random; }
    AudioDevice& audio() { return *m_audio; }
    HouseAds& houseAds() { return *m_ads; }
    DevStore& devStore() { return *m_billing; }
    SaveWriter& saveWriter() { return *m_saveWriter; }
    HttpClient& http() { return *m_http; }

    // Quitting gives the requests in flight this long (real time) to finish.
    static constexpr double kQuitNetWait = 2;
    static constexpr float kFrame = 1.0f / 60.0f;
    // Stops early once the game has asked to quit (Engine::RequestQuit). Each frame ends by
    // handing its save point to the writer.
    void RunFrames(int frames, float seconds = kFrame);

    static std::filesystem::path DefaultDataDir();
    static std::filesystem::path DefaultResDir();

private:
    Runtime() = default;
    // Held first and released last: no other run touches the folder in between.
    std::unique_ptr<FolderLock> m_folderLock;
    bool m_closed = false;
    bool m_savedAll = true;
    std::unique_ptr<Device> m_device;
    std::unique_ptr<Resources> m_resources;
    // Declared before the engine and the stores: it outlives them and writes what they staged.
    std::unique_ptr<SaveWriter> m_saveWriter;
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<Prefs> m_securePrefs;
    std::unique_ptr<Random> m_random;
    std::unique_ptr<AudioDevice> m_audio;
    std::unique_ptr<HouseAds> m_ads;
    std::unique_ptr<DevStore> m_billing;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<Engine> m_engine;
};

}  // namespace platform
