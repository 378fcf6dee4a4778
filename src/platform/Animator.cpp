// Animator: checking a controller, parameters, advancing states, taking transitions, posing.
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace platform {

namespace {

bool IsFloat(AnimatorParameterType t) { return t == AnimatorParameterType::Float; }
bool IsInt(AnimatorParameterType t) { return t == AnimatorParameterType::Int; }
bool IsBool(AnimatorParameterType t) { return t == AnimatorParameterType::Bool; }
bool IsTrigger(AnimatorParameterType t) { return t == AnimatorParameterType::Trigger; }
bool IsBoolOrTrigger(AnimatorParameterType t) { return IsBool(t) || IsTrigger(t); }

// A bool can be tested both ways but a trigger only for being set. Equality is for integers alone,
// while Greater and Less take floats and integers.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::If: return IsBoolOrTrigger(type);
        case AnimatorConditionMode::IfNot: return IsBool(type);
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less: return IsFloat(type) || IsInt(type);
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual: return IsInt(type);
    }
    return false;
}

// The state name getters return references, so they need a string that outlives the call when
// there is no state.
const std::string kNone;

}  // namespace

// ---- the controller ----------------------------------------------------------------------------

void Animator::SetController(AnimatorController controller) {
    constexpr const char* op = "Animator::SetController()";
    // States, clips and transitions refer to each other by index, so all of them go together with
    // the running instances, whose indices would point into the old lists.
    m_states.clear();
    m_transitions.clear();
    m_params.clear();
    m_clips.clear();
    m_current = m_next = Instance{};
    m_pending.clear();
    // Holds back the enter event until a start state has been chosen at the end.
    m_enterReported = true;

    // Searches only the states accepted so far, which is how the loop below notices a repeated
    // name.
    auto stateIndex = [this](std::string_view name) {
        for (size_t i = 0; i < m_states.size(); ++i)
            if (m_states[i].name == name) return static_cast<int>(i);
        return -1;
    };
    for (AnimatorState& s : controller.states) {
        if (stateIndex(s.name) >= 0) {
            Log::Error(std::string(op) + "[ state named twice, the first is kept ] : " + s.name);
            continue;
        }
        if (!std::isfinite(s.speed) || s.speed < 0) {
            Log::Error(std::string(op) + "[ bad state speed, 1 is used ] : " + s.name);
            s.speed = 1;
        }
        s.clip = CheckedClip(std::move(s.clip), op);
        // Pushed together with the state, and skipped together for a duplicate, so one index
        // serves both lists. The shared copy lets samples keep a clip alive if the controller is
        // replaced.
        m_clips.push_back(std::make_shared<const AnimationClip>(s.clip));
        m_states.push_back(std::move(s));
    }
    if (m_states.empty()) {
        Log::Error(std::string(op) + "[ no states ]");
        // Parameters are not stored in this case, so later calls to set or get one log that it
        // does not exist.
        return;
    }

    for (const AnimatorParameter& p : controller.parameters) {
        Param value{p.type};
        value.f = std::isfinite(p.defaultValue) ? p.defaultValue : 0;
        // Converting a float outside the int range is undefined. The upper bound is the largest
        // float below 2^31, because 2147483647 itself would round up to 2147483648.
        value.i = static_cast<int>(std::clamp(value.f, -2147483648.0f, 2147483520.0f));
        // A trigger starts unset whatever its default value says.
        value.b = p.type == AnimatorParameterType::Bool && p.defaultValue != 0;
        if (!m_params.emplace(p.name, value).second)
            Log::Error(std::string(op) + "[ parameter named twice, the first is kept ] : " + p.name);
    }

    for (AnimatorTransition& t : controller.transitions) {
        const std::string what = t.from + " -> " + t.to;
        // The index -1 stands for any state but is also what a failed search gives, so the test
        // below looks at the name again to tell them apart.
        const int from = t.from == AnimatorController::kAnyState ? -1 : stateIndex(t.from);
        const int to = stateIndex(t.to);
        if ((from < 0 && t.from != AnimatorController::kAnyState) || to < 0) {
            Log::Error(std::string(op) + "[ transition to or from no state, dropped ] : " + what);
            continue;
        }
        // Holds and Begin use the parameter lookup without testing it, so a condition that fails
        // here must not get into the list.
        const bool fits =
            std::all_of(t.conditions.begin(), t.conditions.end(), [&](const AnimatorCondition& c) {
                auto it = m_params.find(c.parameter);
                return it != m_params.end() && ModeFits(c.mode, it->second.type) &&
                       std::isfinite(c.threshold);
            });
        if (!fits) {
            Log::Error(std::string(op) +
                       "[ condition on no parameter or of the wrong kind, dropped ] : " + what);
            continue;
        }
        // Holds would accept such a transition at once, and its state would be left on the first
        // frame it was looked at.
        if (t.conditions.empty() && !t.hasExitTime) {
            Log::Error(std::string(op) +
                       "[ transition with neither condition nor exit time, dropped ] : " + what);
            continue;
        }
        if (!std::isfinite(t.exitTime) || !std::isfinite(t.duration)) {
            Log::Error(std::string(op) + "[ bad exit time or duration, dropped ] : " + what);
            continue;
        }
        t.duration = std::max(0.0f, t.duration);
        // The order of the list is the priority, since Update takes the first transition that
        // holds.
        m_transitions.push_back({from, to, std::move(t)});
    }

    int start = controller.defaultState.empty() ? 0 : stateIndex(controller.defaultState);
    if (start < 0) {
        Log::Error(std::string(op) + "[ no default state, the first is used ] : " + controller.defaultState);
        start = 0;
    }
    // The enter event waits for the next Update, so listeners can still be added after this call.
    m_current.state = start;
    m_enterReported = false;
}

// ---- parameters --------------------------------------------------------------------------------

Animator::Param* Animator::Lookup(std::string_view name, const char* operation,
                                  bool (*fits)(AnimatorParameterType)) {
    // On failure the setters change nothing and the getters give false or 0. The operation name
    // appears only in the log.
    auto it = m_params.find(name);
    if (it == m_params.end()) {
        Log::Error(std::string(operation) + "[ no parameter ] : " + std::string(name));
        return nullptr;
    }
    if (!fits(it->second.type)) {
        Log::Error(std::string(operation) + "[ parameter of another type ] : " + std::string(name));
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::Lookup(std::string_view name, const char* operation,
                                        bool (*fits)(AnimatorParameterType)) const {
    return const_cast<Animator*>(this)->Lookup(name, operation, fits);
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Param* p = Lookup(name, "Animator::SetBool()", IsBool)) p->b = value;
}

void Animator::SetFloat(std::string_view name, float value) {
    // Comparisons with NaN are false, so such a value would block both Greater and Less
    // conditions.
    if (!std::isfinite(value)) {
        Log::Error("Animator::SetFloat()[ not a finite number ] : " + std::string(name));
        return;
    }
    if (Param* p = Lookup(name, "Animator::SetFloat()", IsFloat)) p->f = value;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Param* p = Lookup(name, "Animator::SetInteger()", IsInt)) p->i = value;
}

void Animator::SetTrigger(std::string_view name) {
    // Stays set until a transition that tests it begins or it is reset, so setting it twice before
    // then counts once.
    if (Param* p = Lookup(name, "Animator::SetTrigger()", IsTrigger)) p->b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Param* p = Lookup(name, "Animator::ResetTrigger()", IsTrigger)) p->b = false;
}

bool Animator::GetBool(std::string_view name) const {
    // Triggers are accepted too, which shows whether one is still waiting to be used.
    const Param* p = Lookup(name, "Animator::GetBool()", IsBoolOrTrigger);
    return p && p->b;
}

float Animator::GetFloat(std::string_view name) const {
    const Param* p = Lookup(name, "Animator::GetFloat()", IsFloat);
    return p ? p->f : 0;
}

int Animator::GetInteger(std::string_view name) const {
    const Param* p = Lookup(name, "Animator::GetInteger()", IsInt);
    return p ? p->i : 0;
}

// ---- queries -----------------------------------------------------------------------------------

const std::string& Animator::currentStateName() const {
    return m_current.state >= 0 ? m_states[static_cast<size_t>(m_current.state)].name : kNone;
}

const std::string& Animator::nextStateName() const {
    return m_next.state >= 0 ? m_states[static_cast<size_t>(m_next.state)].name : kNone;
}

float Animator::normalizedTime() const { return m_current.state >= 0 ? Normalized(m_current) : 0; }

float Animator::transitionProgress() const {
    if (!IsInTransition()) return 0;
    return m_fadeLength > 0 ? std::clamp(m_fadeElapsed / m_fadeLength, 0.0f, 1.0f) : 1.0f;
}

// ---- the frame ---------------------------------------------------------------------------------

float Animator::Normalized(const Instance& i) const {
    const float length = m_clips[static_cast<size_t>(i.state)]->length;
    // Counts whole passes and does not stop at 1, so 5 seconds into a 2 second clip gives 2.5. A
    // clip without length counts as complete from the start.
    return length > 0 ? i.elapsed / length : 1;
}

void Animator::Advance(Instance& i, float seconds) {
    const AnimatorState& s = m_states[static_cast<size_t>(i.state)];
    // Speed scales the elapsed time itself, so finishing and exit times follow it. At speed 0.5 a
    // 2 second clip takes 4 seconds.
    i.elapsed += seconds * s.speed;
    // The flag belongs to the instance, so entering the state again allows a new report.
    if (!s.clip.loop && !i.finishReported && Normalized(i) >= 1) {
        i.finishReported = true;
        // Queued and not raised here, because a listener could replace the states while Update is
        // still using them.
        m_pending.push_back({&onStateFinished, s.name});
    }
}

bool Animator::Holds(const Transition& t, float before, float after) const {
    // All conditions must hold. The first that fails ends the check, and the exit time is looked
    // at only after them.
    for (const AnimatorCondition& c : t.def.conditions) {
        const Param& p = m_params.find(c.parameter)->second;  // checked when the controller was set
        const float v = IsFloat(p.type) ? p.f : static_cast<float>(p.i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p.b; break;
            case AnimatorConditionMode::IfNot: ok = !p.b; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            // The threshold is rounded to the nearest integer, so 2.6 matches 3.
            case AnimatorConditionMode::Equals: ok = p.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual:
                ok = p.i != static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!ok) return false;
    }
    if (!t.def.hasExitTime) return true;
    const float e = t.def.exitTime;
    const AnimationClip& clip = *m_clips[static_cast<size_t>(m_current.state)];
    const bool loops = clip.loop && clip.length > 0;
    // True only in the frame that crosses the exit point of a pass. For exit time 0.8, going from
    // 1.7 to 1.9 takes the floor from 0 to 1. If the conditions fail in that frame, the transition
    // waits for the next pass.
    if (loops && e < 1) return std::floor(after - e) > std::floor(before - e);  // passed it in this frame
    // Once reached this stays true, so a condition met later takes effect at once. For a looping
    // clip, an exit time of 1 or more is measured in total passes, so 2.5 means halfway through
    // the third.
    return after >= e;
}

void Animator::Begin(const Transition& t) {
    for (const AnimatorCondition& c : t.def.conditions) {
        Param& p = m_params.find(c.parameter)->second;
        // Cleared only when the transition is taken, so a trigger survives frames in which another
        // condition or the exit time held it back.
        if (IsTrigger(p.type)) p.b = false;  // used up
    }
    const std::string& to = m_states[static_cast<size_t>(t.to)].name;
    if (t.def.duration <= 0) {
        // Must come before the assignment below, which changes the name that is read here.
        m_pending.push_back({&onStateExit, currentStateName()});
        m_current = Instance{t.to};
    } else {
        // The old state stays current until the fade ends, so its name and normalized time are
        // still the ones reported.
        m_next = Instance{t.to};
        m_fadeElapsed = 0;
        m_fadeLength = t.def.duration;
    }
    // With a fade, the new state's enter comes at the start and the old state's exit only when the
    // fade is over. With an instant switch the exit comes first.
    m_pending.push_back({&onStateEnter, to});
}

void Animator::Update(float seconds) {
    if (m_states.empty()) return;
    if (!m_enterReported) {
        m_enterReported = true;
        m_pending.push_back({&onStateEnter, currentStateName()});
    }

    // Taken on both sides of the advance, as Holds needs the two values to see an exit time being
    // crossed.
    const float before = Normalized(m_current);
    Advance(m_current, seconds);
    const float after = Normalized(m_current);
    bool switched = false;
    if (IsInTransition()) {
        // Both states keep running during a fade, so the outgoing one can still report that it
        // finished.
        Advance(m_next, seconds);
        m_fadeElapsed += seconds;
        if (m_fadeElapsed >= m_fadeLength) {
            m_pending.push_back({&onStateExit, currentStateName()});
            m_current = m_next;
            m_next = Instance{};
            // The before and after times belong to the state just left and would give wrong
            // exit-time results for the new one.
            switched = true;
        }
    }
    // One transition at a time; a state just reached is looked at from the next frame on.
    if (!IsInTransition() && !switched) {
        for (const Transition& t : m_transitions) {
            if (t.from >= 0 && t.from != m_current.state) continue;
            // Without this, an any-state transition on a bool that stays true would keep
            // restarting its own target state.
            if (t.from < 0 && t.to == m_current.state && !t.def.canTransitionToSelf) continue;
            if (!Holds(t, before, after)) continue;
            Begin(t);
            break;
        }
    }

    std::vector<ClipSample> samples;
    auto sample = [&](const Instance& i, float weight) {
        const auto& clip = m_clips[static_cast<size_t>(i.state)];
        samples.push_back({clip, clip->LocalTime(i.elapsed, clip->loop), weight});
    };
    // Read after Begin, so a fade that starts in this frame gives the new state weight 0 and the
    // old one 1. With a duration of 0.25, a next frame of 0.1 seconds gives 0.6 and 0.4.
    const float progress = transitionProgress();
    sample(m_current, 1 - progress);
    if (IsInTransition()) sample(m_next, progress);
    m_blender.Apply(*gameObject(), samples);

    // Listeners may change parameters, the controller, or destroy the object.
    Weak<Animator> alive(this);
    // The loop runs over a local list, so a listener that sets a new controller cannot clear it
    // midway, and the remaining events of this frame still go out.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (const Pending& p : pending) {
        // The queued event pointers lead into this Animator, so none may be used once it is gone.
        if (!alive) return;
        p.event->Invoke(p.state);
    }
}

}  // namespace platform
