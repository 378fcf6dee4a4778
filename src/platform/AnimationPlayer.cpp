// AnimationPlayer: starting, fading, advancing and finishing clips, then posing the object.
#include "platform/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Log.h"

namespace platform {

float AnimationPlayer::Playing::weight() const {
    // Covers both no fade and a completed one, and keeps the division below away from zero. A fade
    // from 0.5 to 0 over 0.4 seconds stands at 0.375 after 0.1 seconds.
    if (!(fadeLength > 0) || fadeElapsed >= fadeLength) return fadeTo;
    return fadeFrom + (fadeTo - fadeFrom) * (fadeElapsed / fadeLength);
}

void AnimationPlayer::AddClip(AnimationClip clip) {
    auto checked =
        std::make_shared<const AnimationClip>(CheckedClip(std::move(clip), "AnimationPlayer::AddClip()"));
    // A playing entry holds its own pointer to the old clip and would go on posing from it.
    // Dropping it also keeps each playing clip identical to the one stored under its name, which
    // CrossFade relies on when it compares pointers.
    std::erase_if(m_playing, [&](const Playing& p) { return p.clip->name == checked->name; });
    for (auto& c : m_clips)
        if (c->name == checked->name) {
            c = std::move(checked);
            return;
        }
    m_clips.push_back(std::move(checked));
}

bool AnimationPlayer::HasClip(std::string_view name) const { return Find(name) != nullptr; }

std::shared_ptr<const AnimationClip> AnimationPlayer::Find(std::string_view name) const {
    for (auto& c : m_clips)
        if (c->name == name) return c;
    return nullptr;
}

// At most one entry has a given name, since Play clears the list and CrossFade adds only what is
// not there. The pointer is valid only until the playing list next changes.
AnimationPlayer::Playing* AnimationPlayer::Current(std::string_view name) {
    for (Playing& p : m_playing)
        if (p.clip->name == name) return &p;
    return nullptr;
}

const AnimationPlayer::Playing* AnimationPlayer::Current(std::string_view name) const {
    return const_cast<AnimationPlayer*>(this)->Current(name);
}

bool AnimationPlayer::LoopsWhenStarted(const AnimationClip& clip) const {
    switch (wrapMode) {
        case WrapMode::Once: return false;
        case WrapMode::Loop: return true;
        case WrapMode::Default: break;
    }
    return clip.loop;
}

bool AnimationPlayer::Play(std::string_view name) {
    // Looked up before anything is cleared, so an unknown name leaves the current clips running.
    auto clip = Find(name);
    if (!clip) {
        Log::Error("AnimationPlayer::Play()[ no clip ] : " + std::string(name));
        return false;
    }
    m_playing.clear();
    // The fade fields keep their defaults, from 1 to 1 over no time, so the clip has full weight
    // at once.
    m_playing.push_back({clip, LoopsWhenStarted(*clip)});
    return true;
}

bool AnimationPlayer::CrossFade(std::string_view name, float seconds) {
    auto clip = Find(name);
    if (!clip) {
        Log::Error("AnimationPlayer::CrossFade()[ no clip ] : " + std::string(name));
        return false;
    }
    // A zero, negative or non-finite time becomes a plain Play, which restarts the clip even if it
    // is already running.
    if (!(seconds > 0) || !std::isfinite(seconds)) return Play(name);
    for (Playing& p : m_playing) {
        // Must be read before the other fade fields change, as the weight is computed from them. A
        // clip caught halfway through a fade at 0.6 goes on from 0.6 without a jump.
        p.fadeFrom = p.weight();
        p.fadeTo = p.clip == clip ? 1.0f : 0.0f;
        p.fadeLength = seconds;
        p.fadeElapsed = 0;
    }
    // The loop above has already turned this clip's fade towards 1, so only the loop flag is
    // renewed and its elapsed time stays.
    if (Playing* p = Current(name)) {
        p->loop = LoopsWhenStarted(*clip);
        return true;
    }
    Playing fresh{clip, LoopsWhenStarted(*clip)};
    // The target weight stays at its default of 1.
    fresh.fadeFrom = 0;
    fresh.fadeLength = seconds;
    m_playing.push_back(std::move(fresh));
    return true;
}

void AnimationPlayer::Stop() { m_playing.clear(); }

bool AnimationPlayer::IsPlaying(std::string_view name) const { return Current(name) != nullptr; }

float AnimationPlayer::Weight(std::string_view name) const {
    const Playing* p = Current(name);
    return p ? p->weight() : 0;
}

float AnimationPlayer::Time(std::string_view name) const {
    const Playing* p = Current(name);
    return p ? p->clip->LocalTime(p->elapsed, p->loop) : 0;
}

void AnimationPlayer::Update(float seconds) {
    if (m_playing.empty()) return;
    std::vector<std::string> finished;
    std::vector<ClipSample> samples;
    for (Playing& p : m_playing) {
        p.elapsed += seconds;
        p.fadeElapsed += seconds;
        // Sampled before the erase below, so a clip that ends now still contributes its last pose.
        samples.push_back({p.clip, p.clip->LocalTime(p.elapsed, p.loop), p.weight()});
        // The name is copied because the entry is gone by the time listeners run. A clip that
        // reaches its end while fading out is reported as well.
        if (!p.loop && p.elapsed >= p.clip->length) finished.push_back(p.clip->name);
    }
    // A finished clip is posed on its last frame before it stops; a faded-out one just stops.
    std::erase_if(m_playing, [](const Playing& p) {
        // The target must be 0 as well as the weight, or a clip just starting to fade in could be
        // removed.
        return (!p.loop && p.elapsed >= p.clip->length) || (p.fadeTo == 0 && p.weight() <= 0);
    });
    m_blender.Apply(*gameObject(), samples);
    // Listeners run last, with the list already updated, so one may start the same clip again. The
    // weak reference ends the loop if a listener destroys this player.
    Weak<AnimationPlayer> alive(this);
    for (const std::string& name : finished) {
        if (!alive) return;
        onFinished.Invoke(name);
    }
}

}  // namespace platform
