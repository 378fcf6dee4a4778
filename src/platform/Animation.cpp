// Clip timing, curve sampling and the weighted blend of playing clips.
#include "platform/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace platform {

// Gives 0 for a length of 0, below 0 or NaN, so the fmod below never divides by zero and no NaN
// reaches the curves.
float AnimationClip::LocalTime(float elapsed, bool looping) const {
    if (!(length > 0)) return 0;
    if (!looping) return std::clamp(elapsed, 0.0f, length);
    // fmod keeps the sign of its first argument, so a negative elapsed time needs one more length
    // added. With length 1, an elapsed 2.5 gives 0.5 and -0.25 gives 0.75. Exactly one full length
    // wraps to 0, so a looping clip never samples its end time.
    const float t = std::fmod(elapsed, length);
    return t < 0 ? t + length : t;
}

AnimationClip CheckedClip(AnimationClip clip, const char* operation) {
    if (!std::isfinite(clip.length) || clip.length < 0) {
        Log::Error(std::string(operation) + "[ bad clip length ] : " + clip.name);
        // With length 0 the clip stays at local time 0, and one that does not loop ends on its
        // first update.
        clip.length = 0;
    }
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    for (TransformCurve& c : clip.curves) {
        const bool ordered = std::is_sorted(c.position.begin(), c.position.end(), byTime) &&
                             std::is_sorted(c.rotation.begin(), c.rotation.end(), byTime) &&
                             std::is_sorted(c.scale.begin(), c.scale.end(), byTime);
        if (ordered) continue;
        Log::Warning(std::string(operation) + "[ keys out of order, sorted ] : " + clip.name + " " + c.path);
        // Bracket's binary search needs rising times. The stable sort keeps keys of equal time in
        // their given order, which matters because the later one supplies the value from that time
        // on.
        std::stable_sort(c.position.begin(), c.position.end(), byTime);
        std::stable_sort(c.rotation.begin(), c.rotation.end(), byTime);
        std::stable_sort(c.scale.begin(), c.scale.end(), byTime);
    }
    return clip;
}

namespace {

// The pair of keys around `time` and how far between them it lies.
template <class T>
std::pair<size_t, float> Bracket(const std::vector<Keyframe<T>>& keys, float time) {
    // Needs a non-empty list in time order. It finds the first key later than the time, so the key
    // before it starts the span. With keys at 0, 1 and 3 and time 2 it finds index 2 and returns
    // index 1 with fraction 0.5.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe<T>& k) { return t < k.time; });
    if (it == keys.begin()) return {0, 0};
    // Past the last key the fraction is 0, which tells the callers to leave the key after this
    // index alone, as there is none.
    if (it == keys.end()) return {keys.size() - 1, 0};
    const size_t i = static_cast<size_t>(it - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    return {i, span > 0 ? (time - keys[i].time) / span : 0};
}

}  // namespace

Vec3 SampleCurve(const std::vector<Keyframe<Vec3>>& keys, float time) {
    if (keys.empty()) return Vec3::Zero();
    auto [i, f] = Bracket(keys, time);
    // The test on the fraction guards the read of the next key, which does not exist when the last
    // key is being held.
    return f > 0 ? Vec3::Lerp(keys[i].value, keys[i + 1].value, f) : keys[i].value;
}

Quat SampleCurve(const std::vector<Keyframe<Quat>>& keys, float time) {
    if (keys.empty()) return Quat::Identity();
    auto [i, f] = Bracket(keys, time);
    return f > 0 ? Quat::Slerp(keys[i].value, keys[i + 1].value, f) : keys[i].value;
}

void PoseBlender::Apply(GameObject& root, const std::vector<ClipSample>& samples) {
    // Every path any sample animates, in order of first appearance.
    std::vector<const std::string*> paths;
    // Samples of weight 0 count here too, so a missing object is reported even while its clip is
    // still fading in. The pointers refer to strings inside the clips, which the samples keep
    // alive.
    for (const ClipSample& s : samples)
        for (const TransformCurve& c : s.clip->curves)
            if (std::none_of(paths.begin(), paths.end(), [&](const std::string* p) { return *p == c.path; }))
                paths.push_back(&c.path);

    for (const std::string* path : paths) {
        GameObject* target = path->empty() ? &root : root.Find(*path);
        if (!target) {
            // Only the log line is limited to once per path. The lookup runs again on each call,
            // so an object added later starts to move.
            if (std::find(m_reportedMissing.begin(), m_reportedMissing.end(), *path) ==
                m_reportedMissing.end()) {
                Log::Error("PoseBlender::Apply()[ no object to animate ] : " + root.name() + "/" + *path);
                m_reportedMissing.push_back(*path);
            }
            continue;
        }
        Vec3 position, scale;
        float positionWeight = 0, scaleWeight = 0, rotationWeight = 0;
        Quat rotation;
        for (const ClipSample& s : samples) {
            if (!(s.weight > 0)) continue;
            for (const TransformCurve& c : s.clip->curves) {
                if (c.path != *path) continue;
                if (!c.position.empty()) {
                    // Sums value times weight, to be divided by the total weight below. Positions
                    // 4 and 10 with weights 0.5 and 0.25 add up to 4.5 over 0.75, which gives 6.
                    position = position + SampleCurve(c.position, s.time) * s.weight;
                    positionWeight += s.weight;
                }
                if (!c.scale.empty()) {
                    scale = scale + SampleCurve(c.scale, s.time) * s.weight;
                    scaleWeight += s.weight;
                }
                if (!c.rotation.empty()) {
                    // A running blend: each rotation pulls by its share of the weight so far.
                    const Quat q = SampleCurve(c.rotation, s.time);
                    rotationWeight += s.weight;
                    // The first contributor is taken whole, as there is nothing to blend it with
                    // yet. With weights 1, 1 and 2 the later ones pull by 1/2 and then 2/4.
                    rotation =
                        rotationWeight == s.weight ? q : Quat::Slerp(rotation, q, s.weight / rotationWeight);
                }
            }
        }
        // A property that no sample drives keeps its value. Because of the division, a lone clip
        // at weight 0.4 still sets its full pose and is not mixed with what the object had before.
        if (positionWeight > 0) target->localPosition = position * (1 / positionWeight);
        if (scaleWeight > 0) target->localScale = scale * (1 / scaleWeight);
        if (rotationWeight > 0) target->localRotation = rotation;
    }

    // Runs after all channels are written, so a callback sees the finished pose and can override
    // parts of it.
    for (const ClipSample& s : samples)
        if (s.clip->onSample && s.weight > 0) s.clip->onSample(root, s.time, s.weight);
}

}  // namespace platform
