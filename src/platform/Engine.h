// Engine: the runtime that owns the scene tree, runs the frame loop (components, the 50 Hz fixed
// step, per-frame tasks, deferred destroys), loads scenes by name and reaches the device services.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Task.h"

namespace platform {

class Input;
class Resources;
class AudioDevice;
class Device;
class Prefs;
class Random;
class AdService;
class BillingService;
class SaveWriter;
class HttpClient;

// The services the engine hands to the game. Owned by the caller (the app or a test).
struct Services {
    Resources* resources = nullptr;
    AudioDevice* audio = nullptr;
    Device* device = nullptr;
    Prefs* prefs = nullptr;        // plain preference store
    Prefs* securePrefs = nullptr;  // scrambled preference store
    Random* random = nullptr;
    AdService* ads = nullptr;           // advertising client
    BillingService* billing = nullptr;  // store client
    SaveWriter* saveWriter = nullptr;   // commits the data folder's save points off the frame
    HttpClient* http = nullptr;         // requests to the game's server
};

class Engine {
public:
    static constexpr float kFixedStep = 0.02f;  // 50 Hz

    explicit Engine(Services services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game runs in (the most recently created one that still exists).
    static Engine& Current();
    static bool HasCurrent();

    // ---- services
    Input& input() { return *m_input; }
    Resources& resources() const { return *m_services.resources; }
    AudioDevice& audio() const { return *m_services.audio; }
    Device& device() const { return *m_services.device; }
    Prefs& prefs() const { return *m_services.prefs; }
    Prefs& securePrefs() const { return *m_services.securePrefs; }
    Random& random() const { return *m_services.random; }
    // The advertising and store clients; absent until the run provides them.
    AdService* ads() const { return m_services.ads; }
    BillingService* billing() const { return m_services.billing; }
    // The save writer of the run's data folder; absent for a bare engine.
    SaveWriter* saveWriter() const { return m_services.saveWriter; }
    // The HTTP client of the run; absent for a bare engine.
    HttpClient* http() const { return m_services.http; }
    void ProvideStoreServices(AdService* ads, BillingService* billing) {
        m_services.ads = ads;
        m_services.billing = billing;
    }

    // ---- objects
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Deferred to the end of the frame; weak handles read absent from then on.
    void Destroy(GameObject* obj);
    void Destroy(Component* c);
    // Keep a root object (and its subtree) across scene loads.
    void DontDestroyOnLoad(GameObject* obj);
    const std::vector<std::unique_ptr<GameObject>>& sceneRoots() const { return m_sceneRoots; }
    const std::vector<std::unique_ptr<GameObject>>& persistentRoots() const { return m_persistentRoots; }
    // First active object with the tag, scene roots first, in tree order.
    GameObject* FindWithTag(std::string_view tag) const;
    // A root of the scene or a kept root, by name.
    GameObject* FindRoot(std::string_view name) const;
    template <class F>
    void ForEachRoot(F&& f) const {
        for (auto& r : m_sceneRoots) f(r.get());
        for (auto& r : m_persistentRoots) f(r.get());
    }

    // Awake and OnEnable of components added inside a build wait until the build ends, so a
    // template's components see the whole tree with its fields bound.
    void BeginBuild();
    void EndBuild();

    // ---- scenes
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const { return m_sceneBuilders.count(std::string(name)) > 0; }
    // Finishes on a later frame; an unknown name logs one error line and gives no operation.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    const std::string& activeSceneName() const { return m_activeScene; }

    // ---- tasks
    // Runs `task` once per frame until it finishes, or until `owner` is destroyed.
    void StartTask(Task task, Object* owner = nullptr);
    platform::WaitSeconds WaitSeconds(double seconds) const { return {&m_time, m_time + seconds}; }
    size_t taskCount() const { return m_tasks.size(); }

    // ---- fixed-step hooks (the physics world steps here)
    void AddFixedStepHook(std::function<void(float)> hook) { m_fixedHooks.push_back(std::move(hook)); }

    // ---- the frame
    // One frame of `seconds`: scene loads, Start, input, fixed steps, Update, tasks, destroys.
    void Frame(float seconds);
    double time() const { return m_time; }
    float deltaTime() const { return m_deltaTime; }
    uint64_t frameCount() const { return m_frameCount; }
    // Listeners called at the end of each frame with its seconds (the device clock moves here).
    void AddFrameListener(std::function<void(float)> f) { m_frameListeners.push_back(std::move(f)); }

    // Number of live components (for tests and benchmarks).
    size_t componentCount() const;
    // ---- quitting
    // Asks the loop that drives the frames (the window, the script runner) to stop after this
    // frame. Nothing is torn down here: the driver ends the run as it ends any other.
    void RequestQuit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

private:
    friend class GameObject;
    friend class Component;

    struct PendingLoad {
        std::string name;
        uint64_t requestedFrame;
        std::shared_ptr<AsyncOperation> op;
    };
    struct RunningTask {
        Task task;
        bool hasOwner;
        std::weak_ptr<const char> owner;
    };

    Services m_services;
    std::unique_ptr<Input> m_input;
    std::vector<std::unique_ptr<GameObject>> m_sceneRoots;
    std::vector<std::unique_ptr<GameObject>> m_persistentRoots;
    std::vector<Component*> m_components;  // update order; destroyed entries become null
    std::vector<Component*> m_toStart;
    std::vector<Component*> m_buildQueue;
    int m_buildDepth = 0;
    // Weak: a scene load may free a queued object before the end of the frame.
    std::vector<Weak<GameObject>> m_destroyObjects;
    std::vector<Weak<Component>> m_destroyComponents;
    std::map<std::string, SceneBuilder> m_sceneBuilders;
    std::vector<PendingLoad> m_pendingLoads;
    std::string m_activeScene;
    std::vector<RunningTask> m_tasks;
    std::vector<std::function<void(float)>> m_fixedHooks;
    std::vector<std::function<void(float)>> m_frameListeners;
    double m_time = 0;
    float m_deltaTime = 0;
    float m_fixedAccumulator = 0;
    uint64_t m_frameCount = 0;
    bool m_componentsDirty = false;
    bool m_quitRequested = false;
    Engine* m_previous = nullptr;

    void Register(Component* c);
    void RunAwake(Component* c);
    void DestroyNow(GameObject* obj);
    void DestroyComponentNow(Component* c);
    void KillTree(GameObject* obj);
    void RunPendingLoads();
    void RunStarts();
    void RunDestroys();
    std::vector<std::unique_ptr<GameObject>>& RootListOf(GameObject* root);
};

}  // namespace platform
