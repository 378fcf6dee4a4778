// Animation: curve sampling, the clip player (once, loop, cross-fade, callbacks) and the Animator
// (parameters, triggers used up, conditions, exit times, cross-fades, state events, bad input).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/AnimationPlayer.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

using namespace platform;

namespace {

// Steps an engine by frames of this fixed length and reads the outcome from object poses, state
// names, events and captured log lines. Clips hold or move x to known values, so a blended x shows
// directly how much each clip weighs. The frame counts in the cases rest on this value: 10 frames
// are 0.5 s and 20 are one second, so changing it shifts the moments they check.
constexpr float kFrame = 0.05f;

// A clip that holds the object at x = `x` (or moves it from 0 to x over its length when `ramp`).
AnimationClip Clip(std::string name, float length, bool loop, float x = 0, bool ramp = false) {
    AnimationClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    TransformCurve curve;
    if (ramp)
        curve.position = {{0, {0, 0, 0}}, {length, {x, 0, 0}}};
    else
        curve.position = {{0, {x, 0, 0}}};
    // The curve's path stays at its default, which poses the object that carries the player or
    // animator. A case that wants a child sets the path afterwards.
    c.curves.push_back(curve);
    return c;
}

// A fresh engine with one object to animate. The engine must be declared before the object, since
// members are initialised in that order and the object is created by the engine.
struct Bench {
    Engine engine{Services{}};
    GameObject* obj = engine.CreateObject("Actor");
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
};

// Idle and Walk loop; Attack plays once from any state on the trigger and returns to Idle.
AnimatorController HeroController() {
    AnimatorController c;
    c.parameters = {{"walk", AnimatorParameterType::Bool},
                    {"attack", AnimatorParameterType::Trigger},
                    {"attackType", AnimatorParameterType::Float}};
    // The three x values differ, so the position tells which state poses the object: 0 for Idle,
    // 10 for Walk, -4 for Attack.
    c.states = {{"Idle", Clip("idle", 1, true, 0)},
                {"Walk", Clip("walk", 1, true, 10)},
                {"Attack", Clip("attack", 0.5f, false, -4)}};
    // After its conditions, a transition says whether it waits for an exit time, gives that time
    // as a fraction of the clip, and ends with the fade in seconds. Attack therefore leaves at its
    // full length, 0.5 s, and fades for 0.1 s.
    c.transitions = {
        {"Idle", "Walk", {{"walk", AnimatorConditionMode::If}}, false, 1, 1.0f},
        {"Walk", "Idle", {{"walk", AnimatorConditionMode::IfNot}}, false, 1, 0},
        {std::string(AnimatorController::kAnyState),
         "Attack",
         {{"attack", AnimatorConditionMode::If}},
         false,
         1,
         0},
        {"Attack", "Idle", {}, true, 1, 0.1f},
    };
    return c;
}

}  // namespace

// Between two keys the value follows the share of time passed: at 3, half way from key 2 to key 4,
// y is half of 20. Before the first key and after the last, the nearest key's value holds.
TEST(Animation, CurvesInterpolateBetweenKeysAndHoldOutside) {
    const std::vector<Keyframe<Vec3>> keys = {{1, {0, 0, 0}}, {2, {10, 0, 0}}, {4, {10, 20, 0}}};
    const std::pair<float, Vec3> cases[] = {
        {0, {0, 0, 0}},  {1, {0, 0, 0}},   {1.5f, {5, 0, 0}},
        {2, {10, 0, 0}}, {3, {10, 10, 0}}, {9, {10, 20, 0}},
    };
    for (auto [t, want] : cases) EXPECT_EQ(SampleCurve(keys, t), want) << "t=" << t;
    // A curve without keys gives zero instead of reading a key that is not there.
    EXPECT_EQ(SampleCurve(std::vector<Keyframe<Vec3>>{}, 1), Vec3::Zero());

    const std::vector<Keyframe<Quat>> turn = {{0, Quat::Identity()}, {1, Quat::FromEuler({0, 90, 0})}};
    EXPECT_NEAR(SampleCurve(turn, 0.5f).ToEuler().y, 45, 1e-3f);

    LogCapture log;
    AnimationClip bad;
    bad.name = "bad";
    bad.length = -1;
    // The keys are out of time order, which would break a search for the pair around a time.
    // CheckedClip sorts them and raises the negative length to 0, logging one line for each of the
    // two repairs.
    bad.curves.push_back({"", {{2, {2, 0, 0}}, {1, {1, 0, 0}}}, {}, {}});
    const AnimationClip fixed = CheckedClip(bad, "Test");
    EXPECT_EQ(fixed.length, 0);
    EXPECT_EQ(fixed.curves[0].position[0].time, 1);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(AnimationPlayer, OnceClipFinishesAndReportsIt) {
    Bench b;
    auto* player = b.obj->AddComponent<AnimationPlayer>();
    player->AddClip(Clip("swing", 0.5f, false, 8, true));
    std::vector<std::string> finished;
    // The listener collects names instead of setting a flag, so a second report of the same end
    // would show up as a second entry.
    player->onFinished.AddListener([&](const std::string& n) { finished.push_back(n); });
    ASSERT_TRUE(player->Play("swing"));
    b.Frames(5);  // 0.25 s: half way along
    EXPECT_TRUE(player->IsPlaying("swing"));
    EXPECT_NEAR(b.obj->localPosition.x, 4, 1e-4f);
    // The tenth frame reaches 0.5 s. The last pose has to be applied before the clip stops, or x
    // would stay short of 8.
    b.Frames(5);  // its end: posed on the last frame, then stopped
    EXPECT_FALSE(player->IsPlaying("swing"));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(finished, std::vector<std::string>{"swing"});
    EXPECT_NEAR(b.obj->localPosition.x, 8, 1e-4f);
    // A stopped clip must not report its end again on later frames.
    b.Frames(5);
    EXPECT_EQ(finished.size(), 1u);
}

TEST(AnimationPlayer, LoopingClipWrapsAndWrapModeOverridesTheClip) {
    // The clip's own flag, then the player's wrap mode forcing the other way.
    struct Case {
        bool clipLoops;
        WrapMode mode;
        bool loops;
    };
    // Default follows the clip's own flag, while Loop and Once each override a flag that says the
    // opposite.
    const Case cases[] = {{true, WrapMode::Default, true},
                          {false, WrapMode::Default, false},
                          {false, WrapMode::Loop, true},
                          {true, WrapMode::Once, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clip loops " << c.clipLoops << ", mode " << int(c.mode));
        // A new bench for each row keeps the pose and play time of the row before out of this one.
        Bench b;
        auto* player = b.obj->AddComponent<AnimationPlayer>();
        player->AddClip(Clip("run", 1, c.clipLoops, 10, true));
        player->wrapMode = c.mode;
        player->Play("run");
        // Past the end of a one-second clip, a loop wraps to 1.25 - 1 = 0.25 and x is a quarter of
        // 10. A clip played once has stopped and keeps its last pose at 10.
        b.Frames(25);  // 1.25 s
        EXPECT_EQ(player->IsPlaying("run"), c.loops);
        if (c.loops) {
            EXPECT_NEAR(player->Time("run"), 0.25f, 1e-4f);
            EXPECT_NEAR(b.obj->localPosition.x, 2.5f, 1e-3f);
        } else {
            EXPECT_NEAR(b.obj->localPosition.x, 10, 1e-4f);
        }
    }
}

TEST(AnimationPlayer, CrossFadeMovesWeightsLinearlyOverTheFade) {
    Bench b;
    auto* player = b.obj->AddComponent<AnimationPlayer>();
    player->AddClip(Clip("idle", 1, true, 0));
    player->AddClip(Clip("talk", 1, true, 10));
    player->Play("idle");
    b.Frames(1);
    ASSERT_TRUE(player->CrossFade("talk", 0.5f));
    // CrossFade itself moves no weight; the change starts with the next frame.
    EXPECT_EQ(player->Weight("idle"), 1);
    EXPECT_EQ(player->Weight("talk"), 0);
    // After each 0.05 s frame the weights have moved a tenth of the way.
    for (int i = 1; i <= 10; ++i) {
        // After three frames talk weighs 0.3 and idle 0.7, so x is 0.7 * 0 + 0.3 * 10 = 3.
        b.Frames(1);
        const float t = i / 10.0f;
        EXPECT_NEAR(player->Weight("talk"), t, 1e-4f) << i;
        EXPECT_NEAR(player->Weight("idle"), i < 10 ? 1 - t : 0, 1e-4f) << i;
        EXPECT_NEAR(b.obj->localPosition.x, 10 * t, 1e-3f) << i;
    }
    EXPECT_FALSE(player->IsPlaying("idle"));  // faded out: stopped
    EXPECT_TRUE(player->IsPlaying("talk"));

    // Crossfading to the clip already playing keeps its time.
    const float time = player->Time("talk");
    // A restart would make the time read one frame, 0.05, instead of the earlier time plus one
    // frame.
    player->CrossFade("talk", 0.2f);
    b.Frames(1);
    EXPECT_NEAR(player->Time("talk"), time + kFrame, 1e-4f);

    LogCapture log;
    // An unknown name returns false and logs one error per call. The clip already playing must not
    // be stopped on the way, as the last check shows.
    EXPECT_FALSE(player->CrossFade("missing", 0.2f));
    EXPECT_FALSE(player->Play("missing"));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(player->IsPlaying("talk"));
}

TEST(AnimationPlayer, SamplingCallbackAndChildChannels) {
    Bench b;
    // The inner call runs first and puts Body under the actor; Arm then goes under Body, which
    // gives the path "Body/Arm" used by the clip.
    GameObject* arm = b.engine.CreateObject("Arm", b.engine.CreateObject("Body", b.obj));
    AnimationClip wave = Clip("wave", 1, true);
    wave.curves[0].path = "Body/Arm";
    wave.curves[0].rotation = {{0, Quat::Identity()}, {1, Quat::FromEuler({0, 0, 90})}};
    // No object has this path. The channel is skipped and the other curve still poses the arm.
    wave.curves.push_back({"Body/Missing", {{0, {1, 1, 1}}}, {}, {}});
    std::vector<std::pair<float, float>> sampled;
    // The callback gets the object carrying the player, not the child a curve poses, and runs once
    // per frame: ten frames leave ten entries.
    wave.onSample = [&](GameObject& target, float time, float weight) {
        EXPECT_EQ(&target, b.obj);
        sampled.push_back({time, weight});
    };
    auto* player = b.obj->AddComponent<AnimationPlayer>();
    player->AddClip(wave);
    player->Play("wave");
    // Capturing starts after AddClip and Play, so the single error counted below is raised while
    // the frames run.
    LogCapture log;
    b.Frames(10);
    EXPECT_NEAR(arm->localRotation.ToEuler().z, 45, 1e-2f);
    ASSERT_EQ(sampled.size(), 10u);
    EXPECT_NEAR(sampled.back().first, 0.5f, 1e-4f);
    EXPECT_EQ(sampled.back().second, 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Body/Missing"), 1u);  // once, not every frame
}

TEST(Animator, TriggerFiresItsTransitionOnceAndIsUsedUp) {
    Bench b;
    auto* anim = b.obj->AddComponent<Animator>();
    anim->SetController(HeroController());
    std::vector<std::string> events;
    // The listeners are added after SetController and still hear "enter Idle", so entering the
    // default state is announced on the first frame.
    anim->onStateEnter.AddListener([&](const std::string& s) { events.push_back("enter " + s); });
    anim->onStateExit.AddListener([&](const std::string& s) { events.push_back("exit " + s); });
    anim->onStateFinished.AddListener([&](const std::string& s) { events.push_back("finish " + s); });
    b.Frames(1);
    EXPECT_EQ(anim->currentStateName(), "Idle");

    anim->SetTrigger("attack");
    // A trigger reads as true until a transition takes it, which happens in the next frame and not
    // in SetTrigger.
    EXPECT_TRUE(anim->GetBool("attack"));
    b.Frames(1);
    EXPECT_EQ(anim->currentStateName(), "Attack");
    EXPECT_FALSE(anim->GetBool("attack"));
    EXPECT_NEAR(b.obj->localPosition.x, -4, 1e-5f);
    b.Frames(12);  // the swing ends (0.5 s) and fades back to Idle (0.1 s)
    EXPECT_EQ(anim->currentStateName(), "Idle");
    // Half a second more in Idle shows that the used trigger does not start a second attack.
    b.Frames(10);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    // With no fade, the old state's exit comes before the new one's entry. With a fade, the new
    // state is entered when the fade starts and the old one exits when it ends, so "enter Idle"
    // precedes "exit Attack".
    EXPECT_EQ(events, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Attack", "finish Attack",
                                                "enter Idle", "exit Attack"}));

    // A trigger with no transition to take waits for one; ResetTrigger takes it back.
    anim->SetTrigger("attack");
    b.Frames(1);
    EXPECT_EQ(anim->currentStateName(), "Attack");
    anim->SetTrigger("attack");  // Attack cannot restart itself
    b.Frames(1);
    EXPECT_TRUE(anim->GetBool("attack"));
    // Left set, the waiting trigger would start another attack once Idle was current. The 20
    // frames, one second, outlast the rest of the swing and its fade.
    anim->ResetTrigger("attack");
    b.Frames(20);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FALSE(anim->IsInTransition());
}

TEST(Animator, CrossFadeBlendsTheTwoStatesOverItsDuration) {
    Bench b;
    auto* anim = b.obj->AddComponent<Animator>();
    anim->SetController(HeroController());
    b.Frames(1);
    anim->SetBool("walk", true);
    // This frame sees the bool and starts the fade at progress 0; the frames after it move it on.
    b.Frames(1);
    ASSERT_TRUE(anim->IsInTransition());
    EXPECT_EQ(anim->nextStateName(), "Walk");
    // Idle holds x at 0 and Walk at 10: the pose follows the one-second fade.
    for (int i = 1; i <= 19; ++i) {
        // At i = 7 the progress is 0.35 and x is 3.5.
        b.Frames(1);
        EXPECT_NEAR(anim->transitionProgress(), i * kFrame, 1e-4f) << i;
        EXPECT_NEAR(b.obj->localPosition.x, 10 * i * kFrame, 1e-3f) << i;
    }
    // The twentieth frame of the fade completes the second. Walk alone poses the object from here,
    // so x can be compared exactly.
    b.Frames(1);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_EQ(anim->currentStateName(), "Walk");
    EXPECT_EQ(b.obj->localPosition.x, 10);
    anim->SetBool("walk", false);  // a zero-length transition switches at once
    b.Frames(1);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_EQ(b.obj->localPosition.x, 0);
}

TEST(Animator, ConditionsOnFloatsIntegersAndBools) {
    struct Case {
        AnimatorParameterType type;
        AnimatorConditionMode mode;
        float threshold;
        float value;
        bool moves;
    };
    using T = AnimatorParameterType;
    using M = AnimatorConditionMode;
    // Greater and Less are strict: 0.5 is not less than 0.5, and 2 is not greater than 2. If and
    // IfNot look only at the bool, so their rows carry a threshold of 0.
    const Case cases[] = {
        {T::Float, M::Greater, 0.5f, 1, true}, {T::Float, M::Greater, 0.5f, 0, false},
        {T::Float, M::Less, 0.5f, 0, true},    {T::Float, M::Less, 0.5f, 0.5f, false},
        {T::Int, M::Equals, 2, 2, true},       {T::Int, M::Equals, 2, 3, false},
        {T::Int, M::NotEqual, 2, 3, true},     {T::Int, M::Greater, 2, 2, false},
        {T::Bool, M::If, 0, 1, true},          {T::Bool, M::IfNot, 0, 1, false},
        {T::Bool, M::IfNot, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << int(c.type) << " mode " << int(c.mode) << " value " << c.value);
        Bench b;
        AnimatorController ctl;
        ctl.parameters = {{"p", c.type}};
        ctl.states = {{"A", Clip("a", 1, true)}, {"B", Clip("b", 1, true)}};
        // No exit time and no fade, so a condition that holds changes the current state within the
        // single frame run below.
        ctl.transitions = {{"A", "B", {{"p", c.mode, c.threshold}}, false, 1, 0}};
        auto* anim = b.obj->AddComponent<Animator>();
        anim->SetController(ctl);
        // The setter has to match the declared type, since a mismatched call is logged and ignored
        // and the row would then test the default value.
        if (c.type == T::Float) anim->SetFloat("p", c.value);
        if (c.type == T::Int) anim->SetInteger("p", static_cast<int>(c.value));
        if (c.type == T::Bool) anim->SetBool("p", c.value != 0);
        b.Frames(1);
        EXPECT_EQ(anim->currentStateName(), c.moves ? "B" : "A");
    }
}

TEST(Animator, ExitTimesOnceAndLooping) {
    // Once: the transition waits for 0.6 of the clip. Looping at 0.5: it waits for the next
    // time the loop passes its middle after the bool is set.
    Bench b;
    AnimatorController ctl;
    ctl.parameters = {{"go", AnimatorParameterType::Bool}};
    ctl.states = {
        {"Once", Clip("once", 1, false)}, {"Loop", Clip("loop", 1, true)}, {"End", Clip("end", 1, true)}};
    // The first transition has no conditions, so its exit time alone decides: 11 frames reach 0.55
    // and stay, the twelfth reaches 0.6 and leaves.
    ctl.transitions = {{"Once", "Loop", {}, true, 0.6f, 0},
                       {"Loop", "End", {{"go", AnimatorConditionMode::If}}, true, 0.5f, 0}};
    auto* anim = b.obj->AddComponent<Animator>();
    anim->SetController(ctl);
    b.Frames(11);  // 0.55 s
    EXPECT_EQ(anim->currentStateName(), "Once");
    b.Frames(1);
    EXPECT_EQ(anim->currentStateName(), "Loop");

    b.Frames(14);  // 0.7 into the loop
    // The loop's middle at 0.5 has already gone by. Merely being past it is not enough; the
    // transition waits for the next crossing, at 1.5.
    anim->SetBool("go", true);
    b.Frames(15);  // 1.45: not yet past the next middle
    EXPECT_EQ(anim->currentStateName(), "Loop");
    // The normalized time counts whole loops too, so it reads 1.45 and not 0.45.
    EXPECT_NEAR(anim->normalizedTime(), 1.45f, 1e-4f);
    // The second frame brings the time to 1.55, clearly past the crossing even if 1.5 itself is
    // missed by rounding.
    b.Frames(2);
    EXPECT_EQ(anim->currentStateName(), "End");
}

TEST(Animator, BadControllerAndParametersAreLoggedAndIgnored) {
    Bench b;
    AnimatorController ctl = HeroController();
    // Each transition added here has one flaw: an unknown target, an unknown parameter, a bool
    // test on a float, and neither condition nor exit time. With the unknown default state that
    // makes the five errors, and the animator starts in Idle, the first state listed.
    ctl.transitions.push_back({"Idle", "Nowhere", {{"walk", AnimatorConditionMode::If}}, false, 1, 0});
    ctl.transitions.push_back({"Idle", "Walk", {{"missing", AnimatorConditionMode::If}}, false, 1, 0});
    ctl.transitions.push_back({"Idle", "Walk", {{"attackType", AnimatorConditionMode::If}}, false, 1, 0});
    ctl.transitions.push_back({"Idle", "Walk", {}, false, 1, 0});
    ctl.defaultState = "Sleeping";
    auto* anim = b.obj->AddComponent<Animator>();
    LogCapture log;
    anim->SetController(ctl);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 5u);
    EXPECT_EQ(anim->currentStateName(), "Idle");

    // Drops the controller's five errors so that the count below covers only the parameter calls.
    log.Clear();
    anim->SetBool("attack", true);  // a trigger, not a bool
    anim->SetTrigger("walk");       // a bool, not a trigger
    anim->SetFloat("nothing", 1);
    anim->SetInteger("attackType", 1);  // a float
    // Name and type are right here, but a value that is not finite is refused as well.
    anim->SetFloat("attackType", std::numeric_limits<float>::infinity());
    // Reading an unknown parameter gives 0 and logs the sixth error, after the five setters.
    EXPECT_EQ(anim->GetFloat("nothing"), 0);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 6u);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Animator::SetFloat()[ no parameter ] : nothing"));
    // Had either of the first two calls taken effect, Attack or Walk would have started within
    // these frames.
    b.Frames(5);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FALSE(anim->GetBool("attack"));

    // An Animator with no controller, or an empty one, does nothing.
    auto* empty = b.engine.CreateObject("Empty")->AddComponent<Animator>();
    // With no states there is no current one to name or time, so the name is empty and the time is
    // 0.
    empty->SetController({});
    b.Frames(1);
    EXPECT_EQ(empty->currentStateName(), "");
    EXPECT_EQ(empty->normalizedTime(), 0);
}
