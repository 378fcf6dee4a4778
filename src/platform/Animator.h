// Animator: a state machine of clips driven by named parameters (bools, triggers, floats,
// integers), cross-fading from state to state as its transitions' conditions come true.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Animation.h"
#include "platform/Component.h"
#include "platform/Event.h"

namespace platform {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;  // a float, an integer, or non-zero for true
};

enum class AnimatorConditionMode {
    If,        // bool or trigger is set
    IfNot,     // bool is clear
    Greater,   // float or integer above the threshold
    Less,      // float or integer below the threshold
    Equals,    // integer equal to the threshold
    NotEqual,  // integer not equal to the threshold
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // a state's name, or AnimatorController::kAnyState
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold; the triggers among them are used up
    // With an exit time the transition also waits until the state it leaves has played that far
    // (normalized: 1 = one full play; on a looping state below 1, at that point of every loop).
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0.1f;             // cross-fade seconds; 0 switches at once
    bool canTransitionToSelf = false;  // any-state transitions only: may restart the current state
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;  // its loop flag says whether the state loops
    float speed = 1;
};

struct AnimatorController {
    static constexpr std::string_view kAnyState = "Any State";
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    // Tried in this order, any-state transitions before the current state's own.
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state
};

class Animator : public Component {
public:
    // States are entered, left, and (not looping) finished: a state's name each time.
    Event<const std::string&> onStateEnter;
    Event<const std::string&> onStateExit;
    Event<const std::string&> onStateFinished;

    // Takes the controller, checked: a transition naming an unknown state or parameter, or
    // a condition that does not fit its parameter's type, is logged and dropped. Parameters take
    // their defaults and the default state starts (its enter is reported on the next frame).
    void SetController(AnimatorController controller);

    // An unknown name, or one of another type, is logged and changes nothing (reads give 0).
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    // A trigger stays set until a transition that tests it is taken, or until reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;  // also a trigger's state
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;

    // The state playing (during a cross-fade, the one being left).
    const std::string& currentStateName() const;
    // Its time in plays of its clip: a looping state counts loops in the integer part.
    float normalizedTime() const;
    bool IsInTransition() const { return m_next.state >= 0; }
    const std::string& nextStateName() const;  // empty outside a transition
    // Weight of the next state during a cross-fade, 0 to 1 (the current state has 1 minus it).
    float transitionProgress() const;

    void Update(float seconds) override;

private:
    struct Param {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;  // bools and triggers
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        AnimatorTransition def;
    };
    struct Instance {
        int state = -1;
        float elapsed = 0;
        bool finishReported = false;
    };
    struct Pending {
        const Event<const std::string&>* event;
        std::string state;
    };

    std::vector<AnimatorState> m_states;
    std::vector<Transition> m_transitions;
    std::map<std::string, Param, std::less<>> m_params;
    std::vector<std::shared_ptr<const AnimationClip>> m_clips;  // one per state
    Instance m_current, m_next;
    float m_fadeElapsed = 0, m_fadeLength = 0;
    bool m_enterReported = true;
    std::vector<Pending> m_pending;
    PoseBlender m_blender;

    Param* Lookup(std::string_view name, const char* operation, bool (*fits)(AnimatorParameterType));
    const Param* Lookup(std::string_view name, const char* operation,
                        bool (*fits)(AnimatorParameterType)) const;
    float Normalized(const Instance& i) const;
    void Advance(Instance& i, float seconds);
    bool Holds(const Transition& t, float before, float after) const;
    void Begin(const Transition& t);
};

}  // namespace platform
