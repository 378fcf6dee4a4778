// The frame loop, object lifetime, scene loading and per-frame tasks.
#include "platform/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/Input.h"
#include "platform/Log.h"

namespace platform {

namespace {
// Runs a tree of game objects one frame at a time. Two root lists own the objects, one emptied by
// a scene load and one kept, while m_components, m_toStart and m_buildQueue hold bare pointers
// that have to be purged before a component's memory goes. A component is registered, awoken at
// once or when the build ends, started in a later pass of RunStarts, then updated. Destroy only
// marks and queues; the teardown comes late in Frame, or early when a load replaces the scene.
// Nested engines form a stack through s_current and m_previous.
Engine* s_current = nullptr;
}

Engine::Engine(Services services) : m_services(services), m_input(std::make_unique<Input>()) {
    m_previous = s_current;
    s_current = this;
}

Engine::~Engine() {
    // Unfinished tasks are dropped before any OnDisable or OnDestroy runs, while the object tree
    // is still whole.
    m_tasks.clear();
    m_pendingLoads.clear();
    // Quitting: every object gets OnDisable and OnDestroy, scene first, kept objects last.
    std::vector<GameObject*> all;
    // Collected first because a callback run by KillTree may create objects, which would grow the
    // root list during the walk.
    for (auto& r : m_sceneRoots) all.push_back(r.get());
    for (auto& r : m_persistentRoots) all.push_back(r.get());
    // KillTree frees nothing, so a callback can still reach objects ended before it. The memory
    // goes when the root lists are cleared below.
    for (GameObject* o : all) KillTree(o);
    m_components.clear();
    m_toStart.clear();
    m_sceneRoots.clear();
    m_persistentRoots.clear();
    if (s_current == this) s_current = m_previous;
}

Engine& Engine::Current() {
    assert(s_current && "no engine is running");
    return *s_current;
}

bool Engine::HasCurrent() { return s_current != nullptr; }

// The parent's child list or the scene's root list owns the new object; the returned pointer is
// borrowed.
GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    if (parent) {
        raw->m_parent = parent;
        // Set directly, without RefreshActive, since a new object has no components to notify yet.
        raw->m_activeInHierarchy = parent->m_activeInHierarchy;
        parent->m_children.push_back(std::move(obj));
    } else {
        m_sceneRoots.push_back(std::move(obj));
    }
    return raw;
}

// Valid for roots only. The flag alone picks the list, so m_persistent and the list holding the
// object have to change together.
std::vector<std::unique_ptr<GameObject>>& Engine::RootListOf(GameObject* root) {
    return root->m_persistent ? m_persistentRoots : m_sceneRoots;
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    while (obj->m_parent) obj = obj->m_parent;  // only whole trees are kept
    if (obj->m_persistent) return;
    auto it =
        std::find_if(m_sceneRoots.begin(), m_sceneRoots.end(), [obj](auto& p) { return p.get() == obj; });
    if (it == m_sceneRoots.end()) return;
    obj->m_persistent = true;
    m_persistentRoots.push_back(std::move(*it));
    m_sceneRoots.erase(it);
}

// The object stays in the tree until RunDestroys, but the mark already hides it from the Find
// methods and turns a second Destroy into a no-op.
void Engine::Destroy(GameObject* obj) {
    if (!obj || obj->m_destroyPending || !obj->IsAlive()) return;
    obj->m_destroyPending = true;
    m_destroyObjects.push_back(obj);
}

void Engine::Destroy(Component* c) {
    if (!c || c->m_destroyPending || !c->IsAlive()) return;
    c->m_destroyPending = true;
    m_destroyComponents.push_back(c);
}

// Searches depth first, a parent before its children. An inactive or destroy-pending object hides
// its whole subtree, so a matching tag below it is not found.
GameObject* Engine::FindWithTag(std::string_view tag) const {
    std::function<GameObject*(GameObject*)> walk = [&](GameObject* o) -> GameObject* {
        if (!o->activeInHierarchy() || o->m_destroyPending) return nullptr;
        if (o->m_tag == tag) return o;
        for (auto& c : o->m_children)
            if (auto* f = walk(c.get())) return f;
        return nullptr;
    };
    for (auto& r : m_sceneRoots)
        if (auto* f = walk(r.get())) return f;
    for (auto& r : m_persistentRoots)
        if (auto* f = walk(r.get())) return f;
    return nullptr;
}

// Unlike FindWithTag this ignores the active flag, so a hidden root is found too. When both lists
// hold the name, the scene's root wins.
GameObject* Engine::FindRoot(std::string_view name) const {
    for (auto& r : m_sceneRoots)
        if (r->m_name == name && !r->m_destroyPending) return r.get();
    for (auto& r : m_persistentRoots)
        if (r->m_name == name && !r->m_destroyPending) return r.get();
    return nullptr;
}

void Engine::BeginBuild() { ++m_buildDepth; }

void Engine::EndBuild() {
    assert(m_buildDepth > 0 && "EndBuild without BeginBuild");
    // Nested builds only count. At depth 2 the inner call drops to 1 and returns; the outer one
    // reaches 0 and runs Awake for both builds in the order of registration.
    if (--m_buildDepth > 0) return;
    // Awake may build further templates; those run their own queue.
    auto queue = std::move(m_buildQueue);
    // A moved-from vector has unspecified contents, so it is emptied before Awake can queue into
    // it.
    m_buildQueue.clear();
    for (Component* c : queue)
        if (c->IsAlive()) RunAwake(c);
}

// The component joins the update and start lists before its Awake. RunStarts passes over it until
// m_awoken is set.
void Engine::Register(Component* c) {
    m_components.push_back(c);
    m_toStart.push_back(c);
    if (m_buildDepth > 0)
        m_buildQueue.push_back(c);
    else
        RunAwake(c);
}

void Engine::RunAwake(Component* c) {
    if (c->m_awoken) return;
    // Set before the call, so that reaching RunAwake again from inside Awake does not run it
    // twice.
    c->m_awoken = true;
    Weak<Component> alive(c);
    c->Awake();
    if (alive) c->SyncEnableState();
}

// Slots nulled since the last compaction are not live components, so the vector's size would count
// too many.
size_t Engine::componentCount() const {
    return std::count_if(m_components.begin(), m_components.end(), [](Component* c) { return c != nullptr; });
}

// ---- destruction ------------------------------------------------------------------------------

void Engine::KillTree(GameObject* obj) {
    if (!obj->IsAlive()) return;
    obj->m_destroyPending = true;
    // Children end before the object's own components. OnDisable goes only to components that were
    // told they are enabled, and OnDestroy only to those that had their Awake.
    for (auto& c : obj->m_children) KillTree(c.get());
    for (auto& c : obj->m_components) {
        if (!c->IsAlive()) continue;
        c->m_destroyPending = true;
        if (c->m_enableNotified) {
            c->m_enableNotified = false;
            c->OnDisable();
        }
        if (c->m_awoken) c->OnDestroy();
        c->Kill();
    }
    obj->Kill();
}

void Engine::RunDestroys() {
    // Destroying may queue more destroys (OnDestroy closing a dialog): repeat until quiet.
    while (!m_destroyObjects.empty() || !m_destroyComponents.empty()) {
        // Taken into locals so that destroys queued by the callbacks land in the members and get
        // their own round.
        std::vector<Weak<GameObject>> objs = std::move(m_destroyObjects);
        std::vector<Weak<Component>> comps = std::move(m_destroyComponents);
        m_destroyObjects.clear();
        m_destroyComponents.clear();
        for (auto& w : comps)
            if (Component* c = w.Get()) DestroyComponentNow(c);
        // If a parent and its child are both queued, ending the parent first frees the child,
        // whose weak handle then yields null and is skipped.
        for (auto& w : objs)
            if (GameObject* o = w.Get()) DestroyNow(o);
    }
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->m_enableNotified) {
        c->m_enableNotified = false;
        c->OnDisable();
    }
    if (c->m_awoken) c->OnDestroy();
    c->Kill();
    // Nulled rather than erased, so the other entries keep their places and Frame closes all gaps
    // in one pass.
    std::replace(m_components.begin(), m_components.end(), c, static_cast<Component*>(nullptr));
    m_componentsDirty = true;
    std::erase(m_toStart, c);
    std::erase(m_buildQueue, c);
    auto& list = c->m_gameObject->m_components;
    // This frees the component, so it comes after every list has dropped the pointer.
    list.erase(std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }));
}

void Engine::DestroyNow(GameObject* obj) {
    KillTree(obj);
    // Forget the dead components before their memory goes.
    std::replace_if(
        m_components.begin(), m_components.end(), [](Component* c) { return c && !c->IsAlive(); }, nullptr);
    std::erase_if(m_toStart, [](Component* c) { return !c->IsAlive(); });
    std::erase_if(m_buildQueue, [](Component* c) { return !c->IsAlive(); });
    m_componentsDirty = true;
    if (obj->m_parent) {
        // The returned owner is discarded, which frees the object and its subtree.
        obj->m_parent->DetachChild(obj);
    } else {
        auto& list = RootListOf(obj);
        std::erase_if(list, [obj](auto& p) { return p.get() == obj; });
    }
}

// ---- scenes -----------------------------------------------------------------------------------

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    m_sceneBuilders[std::move(name)] = std::move(builder);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("Engine::LoadSceneAsync()[ unknown scene ] : " + std::string(name));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    m_pendingLoads.push_back({std::string(name), m_frameCount, op});
    return op;
}

void Engine::RunPendingLoads() {
    // A load requested during frame N completes at the start of frame N + 1.
    std::vector<PendingLoad> ready;
    for (auto it = m_pendingLoads.begin(); it != m_pendingLoads.end();) {
        if (it->requestedFrame < m_frameCount) {
            ready.push_back(std::move(*it));
            it = m_pendingLoads.erase(it);
        } else {
            ++it;
        }
    }
    // Loads run in request order, each replacing the scene before it, so the last one stays. The
    // separate list lets a builder request another load without disturbing this loop.
    for (auto& load : ready) {
        std::vector<GameObject*> old;
        // Copied because DestroyNow erases from m_sceneRoots.
        for (auto& r : m_sceneRoots) old.push_back(r.get());
        for (GameObject* o : old) DestroyNow(o);
        m_activeScene = load.name;
        // A copy, so a builder that registers the same name again does not replace the function
        // while it runs.
        auto builder = m_sceneBuilders[load.name];
        BeginBuild();
        builder(*this);
        EndBuild();
        // Set after EndBuild, so whoever sees the load as done finds the scene's queued Awakes
        // already run.
        load.op->isDone = true;
    }
}

// ---- tasks ------------------------------------------------------------------------------------

void Engine::StartTask(Task task, Object* owner) {
    if (task.done()) return;
    // An empty weak_ptr also reads as expired, so hasOwner is what separates a task without an
    // owner from one whose owner is gone.
    m_tasks.push_back(
        {std::move(task), owner != nullptr, owner ? owner->LifeToken() : std::weak_ptr<const char>{}});
}

// ---- the frame --------------------------------------------------------------------------------

void Engine::RunStarts() {
    // Components added during these Starts wait for the next frame.
    std::vector<Component*> batch;
    batch.swap(m_toStart);
    std::vector<Component*> waiting;
    for (Component* c : batch) {
        // A component that is inactive now goes back to the list and gets its Start on the first
        // frame that finds it active.
        if (c->m_awoken && !c->m_destroyPending && c->isActiveAndEnabled()) {
            c->m_started = true;
            c->Start();
        } else {
            waiting.push_back(c);
        }
    }
    // Placed ahead of components added meanwhile, which keeps the original order.
    m_toStart.insert(m_toStart.begin(), waiting.begin(), waiting.end());
}

void Engine::Frame(float seconds) {
    ++m_frameCount;
    m_deltaTime = seconds;
    m_time += seconds;

    // Loads come before RunStarts, so a new scene's components can get Start and their first
    // Update in the same frame.
    RunPendingLoads();
    RunStarts();
    m_input->Dispatch(*this);

    // Whole steps are taken and the rest carried over. From an empty accumulator, a 0.05 s frame
    // runs two steps and leaves about 0.01 s; a 0.01 s frame runs none.
    m_fixedAccumulator += seconds;
    while (m_fixedAccumulator >= kFixedStep) {
        m_fixedAccumulator -= kFixedStep;
        // The count is fixed and entries are read by index, because a callback may add components
        // and make the vector reallocate.
        const size_t n = m_components.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = m_components[i];
            if (c && c->m_started && c->IsAlive() && c->isActiveAndEnabled()) c->FixedUpdate(kFixedStep);
        }
        for (auto& hook : m_fixedHooks) hook(kFixedStep);
    }

    const size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_components[i];
        if (c && c->m_started && c->IsAlive() && c->isActiveAndEnabled()) c->Update(seconds);
    }

    // Tasks started during this loop lie beyond the count and take their first step next frame.
    const size_t tasks = m_tasks.size();
    for (size_t i = 0; i < tasks; ++i) {
        if (m_tasks[i].hasOwner && m_tasks[i].owner.expired()) continue;
        m_tasks[i].task.Step();  // may start tasks: m_tasks[i] is not held across the call
    }
    std::erase_if(m_tasks, [](RunningTask& t) { return t.task.done() || (t.hasOwner && t.owner.expired()); });

    RunDestroys();
    if (m_componentsDirty) {
        // Compaction waits until the index loops over m_components are finished, since it shifts
        // entries.
        std::erase(m_components, nullptr);
        m_componentsDirty = false;
    }
    for (auto& f : m_frameListeners) f(seconds);
    m_input->EndFrame();
}

}  // namespace platform
