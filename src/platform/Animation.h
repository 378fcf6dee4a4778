// Animation clips (a length, a loop flag, keyframed transform channels, a sampling callback) and
// the blending of several playing clips into one pose; the clip player and the Animator use them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace platform {

class GameObject;

template <class T>
struct Keyframe {
    float time = 0;  // seconds into the clip
    T value{};
};

// Channels of one object: the animated object itself (empty path) or a descendant of it
// ("Body/Arm", as GameObject::Find takes it). An empty channel leaves that property alone.
struct TransformCurve {
    std::string path;
    std::vector<Keyframe<Vec3>> position;
    std::vector<Keyframe<Quat>> rotation;
    std::vector<Keyframe<Vec3>> scale;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    std::vector<TransformCurve> curves;
    // Called on every frame the clip plays, after the channels are applied, with the clip's
    // local time and its blend weight (for presentation that channels do not cover).
    std::function<void(GameObject& target, float time, float weight)> onSample;

    // The local time after `elapsed` seconds of play: wrapped when looping, held at the end
    // otherwise.
    float LocalTime(float elapsed, bool looping) const;
};

// A clip fit to play: a negative or non-finite length becomes 0 and keys are put in time order,
// each with one log line naming `operation`.
AnimationClip CheckedClip(AnimationClip clip, const char* operation);

// Linear between keys (rotations along the shorter arc); the first and last keys hold outside.
Vec3 SampleCurve(const std::vector<Keyframe<Vec3>>& keys, float time);
Quat SampleCurve(const std::vector<Keyframe<Quat>>& keys, float time);

// One playing clip's share of a pose.
struct ClipSample {
    std::shared_ptr<const AnimationClip> clip;  // held, so a callback that swaps clips is harmless
    float time = 0;                             // local time
    float weight = 0;  // the blend weights need not add up to 1: each channel is normalised
};

// Writes the weighted blend of the samples' channels to an object's tree, then runs the clips'
// callbacks. A channel whose object is missing is reported once and skipped.
class PoseBlender {
public:
    void Apply(GameObject& root, const std::vector<ClipSample>& samples);

private:
    std::vector<std::string> m_reportedMissing;
};

}  // namespace platform
