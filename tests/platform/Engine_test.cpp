// Objects and components: lifecycle order, deferred destroy, weak handles, tags, scenes, tasks.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "support/TestRun.h"

using namespace platform;

namespace {

// Probes append their callbacks here as "label.callback" strings, in the order the engine makes
// them, so a test can compare a whole sequence at once. The fixture points this at its own vector
// for the length of a test; while it is null, probes record nothing. Time moves only when a test
// calls Frame, so what happens at once and what waits can be checked apart.
std::vector<std::string>* g_events = nullptr;

class Probe : public Component {
public:
    std::string label = "p";
    int updates = 0, fixed = 0;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update(float) override {
        // Notes the first update only, so the expected lists don't depend on the number of frames;
        // the counter goes on.
        if (updates++ == 0) Note("Update");
    }
    void FixedUpdate(float) override { ++fixed; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        // The label is read when the callback runs, so one set before Awake already shows in the
        // Awake line.
        if (g_events) g_events->push_back(label + "." + what);
    }
};

class EngineTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_events = &events;
    }
    void TearDown() override {
        // The base goes first, while the vector is still attached, so a callback made during its
        // teardown has somewhere to write.
        PlatformTest::TearDown();
        g_events = nullptr;
    }
    std::vector<std::string> events;
};

TEST_F(EngineTest, LifecycleRunsInOrderAndStartWaitsForTheNextFrame) {
    GameObject* o = e().CreateObject("o");
    o->AddComponent<Probe>();
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    e().Frame(1 / 60.f);
    o->SetActive(false);
    o->SetActive(true);
    e().Destroy(o);
    EXPECT_TRUE(o->IsAlive()) << "destroy waits for the end of the frame";
    e().Frame(1 / 60.f);
    // Switching off and on repeats OnDisable and OnEnable but not Start. A second Update would not
    // show here, as Probe notes just one.
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.OnDisable",
                                                "p.OnEnable", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(EngineTest, InactiveObjectsGetNoUpdateAndTheirChildrenNeither) {
    GameObject* parent = e().CreateObject("parent");
    GameObject* child = e().CreateObject("child", parent);
    auto* p = child->AddComponent<Probe>();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    e().Frame(1 / 60.f);
    EXPECT_EQ(p->updates, 0);
    parent->SetActive(true);
    e().Frame(1 / 60.f);  // Start
    e().Frame(1 / 60.f);
    // The frame that runs Start also runs Update, so two frames give 2.
    EXPECT_EQ(p->updates, 2);
}

TEST_F(EngineTest, ComponentsOfABuildWakeOnlyWhenTheWholeTreeExists) {
    e().BeginBuild();
    GameObject* root = e().CreateObject("root");
    auto* probe = root->AddComponent<Probe>();
    // Outside a build, Awake would already have been noted under the default label "p".
    probe->label = "late-bound";  // a field set after AddComponent, like template data
    e().CreateObject("child", root)->AddComponent<Probe>()->label = "child";
    EXPECT_TRUE(events.empty());
    e().EndBuild();
    // Each component gets Awake and OnEnable together before the next one wakes, parent before
    // child.
    EXPECT_EQ(events, (std::vector<std::string>{"late-bound.Awake", "late-bound.OnEnable", "child.Awake",
                                                "child.OnEnable"}));
}

TEST_F(EngineTest, WeakHandlesReadAbsentAfterDestroyIncludingChildren) {
    GameObject* parent = e().CreateObject("parent");
    GameObject* child = e().CreateObject("child", parent);
    Weak<GameObject> wp(parent), wc(child);
    Weak<Probe> comp(child->AddComponent<Probe>());
    e().Destroy(parent);
    e().Destroy(parent);  // twice is harmless
    EXPECT_TRUE(wc);
    e().Frame(1 / 60.f);
    EXPECT_FALSE(wp);
    EXPECT_FALSE(wc);
    EXPECT_FALSE(comp);
    EXPECT_EQ(e().FindRoot("parent"), nullptr);
}

TEST_F(EngineTest, DestroyingOneComponentKeepsItsObject) {
    GameObject* o = e().CreateObject("o");
    auto* p = o->AddComponent<Probe>();
    Weak<Probe> w(p);
    e().Destroy(p);
    e().Frame(1 / 60.f);
    EXPECT_FALSE(w);
    EXPECT_TRUE(o->IsAlive());
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
}

TEST_F(EngineTest, FindWithTagSkipsHiddenObjects) {
    GameObject* a = e().CreateObject("a");
    GameObject* b = e().CreateObject("b", a);
    b->SetTag("AttachUI");
    EXPECT_EQ(e().FindWithTag("AttachUI"), b);
    // The tagged object's own flag stays on; hiding its parent is enough to drop it from the
    // search.
    a->SetActive(false);
    EXPECT_EQ(e().FindWithTag("AttachUI"), nullptr);
}

TEST_F(EngineTest, SceneLoadFinishesOnALaterFrameAndKeepsOnlyPersistentObjects) {
    int built = 0;
    e().RegisterScene("Next", [&](Engine& en) {
        ++built;
        en.CreateObject("fromNext");
    });
    GameObject* kept = e().CreateObject("kept");
    e().DontDestroyOnLoad(kept);
    // Held weakly because the load frees it, after which a plain pointer would dangle.
    Weak<GameObject> old(e().CreateObject("old"));
    auto op = e().LoadSceneAsync("Next");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(built, 0);
    e().Frame(1 / 60.f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(old);
    EXPECT_EQ(e().FindRoot("kept"), kept);
    EXPECT_NE(e().FindRoot("fromNext"), nullptr);
    EXPECT_EQ(e().activeSceneName(), "Next");
}

TEST_F(EngineTest, AnObjectQueuedForDestroyAndFreedByASceneLoadIsSkipped) {
    e().RegisterScene("Next", [](Engine& en) { en.CreateObject("fromNext"); });
    Weak<GameObject> dialog(e().CreateObject("dialog"));
    e().Destroy(dialog.Get());   // closed by a press ...
    e().LoadSceneAsync("Next");  // ... in the frame a scene change was asked for
    // Both requests are still pending here, so this one frame has two reasons to remove the dialog
    // and must free it once.
    e().Frame(1 / 60.f);
    EXPECT_FALSE(dialog);
    EXPECT_NE(e().FindRoot("fromNext"), nullptr);
}

// The coroutine keeps its parameters as references, so the engine and the counter must outlive the
// task. The count shows how far it got: 1 at the start, 2 after the next frame, 3 after the wait.
Task Counter(Engine& e, int& steps) {
    ++steps;  // runs at once up to its first wait
    co_await NextFrame{};
    ++steps;
    co_await e.WaitSeconds(0.5);
    ++steps;
}

TEST_F(EngineTest, TasksResumeOncePerFrameAndStopWithTheirOwner) {
    int steps = 0;
    e().StartTask(Counter(e(), steps));
    EXPECT_EQ(steps, 1);
    e().Frame(0.1f);
    EXPECT_EQ(steps, 2);
    // The half-second wait began in the frame before, so these four bring it to 0.4 s and the
    // fifth, below, completes it.
    for (int i = 0; i < 4; ++i) e().Frame(0.1f);
    EXPECT_EQ(steps, 2);
    e().Frame(0.1f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(e().taskCount(), 0u);

    int owned = 0;
    GameObject* owner = e().CreateObject("owner");
    e().StartTask(Counter(e(), owned), owner);
    e().Destroy(owner);
    e().Frame(0.1f);  // the owner goes at the end of this frame
    // Longer than the 0.5 s wait: a task that had outlived its owner would bring the count to 3
    // here.
    e().Frame(1.0f);
    EXPECT_EQ(owned, 2);
    EXPECT_EQ(e().taskCount(), 0u);
}

TEST_F(EngineTest, FixedStepRunsAtFiftyHertzWhateverTheFrameRate) {
    auto* p = e().CreateObject("o")->AddComponent<Probe>();
    int hooks = 0;
    e().AddFixedStepHook([&](float step) {
        EXPECT_FLOAT_EQ(step, 0.02f);
        ++hooks;
    });
    e().Frame(1 / 60.f);  // Start
    const int before = p->fixed;
    for (int i = 0; i < 60; ++i) e().Frame(1 / 60.f);
    // Sixty frames make one second, which is 50 steps of 0.02 s. A frame is shorter than a step,
    // so leftover time can shift the count by one.
    EXPECT_NEAR(p->fixed - before, 50, 1);
    // The hook also counted during the Start frame: 61 frames are about 1.017 s, or 50.8 steps.
    EXPECT_NEAR(hooks, 51, 1);
}

}  // namespace
