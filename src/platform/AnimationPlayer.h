// AnimationPlayer: plays named clips on its object, once or looping, and cross-fades between them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Animation.h"
#include "platform/Component.h"
#include "platform/Event.h"

namespace platform {

enum class WrapMode {
    Default,  // each clip's own loop flag
    Once,
    Loop,
};

class AnimationPlayer : public Component {
public:
    // Clips started from now on play once or loop as this says.
    WrapMode wrapMode = WrapMode::Default;
    // A clip played once has reached its end (it stops playing in the same frame).
    Event<const std::string&> onFinished;

    // Adds a clip, or replaces the one with its name (a playing one stops).
    void AddClip(AnimationClip clip);
    bool HasClip(std::string_view name) const;

    // Starts the clip from its beginning at full weight and stops every other. An unknown name
    // is logged and changes nothing.
    bool Play(std::string_view name);
    // Over `seconds` the clip's weight rises to 1 while every other clip's falls to 0 (and then
    // stops). A clip already playing keeps its time; one that is not starts from its beginning.
    bool CrossFade(std::string_view name, float seconds = 0.3f);
    void Stop();

    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const { return !m_playing.empty(); }
    float Weight(std::string_view name) const;  // 0 when it is not playing
    float Time(std::string_view name) const;    // local time, 0 when it is not playing

    void Update(float seconds) override;

private:
    struct Playing {
        std::shared_ptr<const AnimationClip> clip;
        bool loop = false;
        float elapsed = 0;
        // The weight moves linearly from `fadeFrom` to `fadeTo` over `fadeLength` seconds.
        float fadeFrom = 1, fadeTo = 1, fadeLength = 0, fadeElapsed = 0;
        float weight() const;
    };
    std::vector<std::shared_ptr<const AnimationClip>> m_clips;
    std::vector<Playing> m_playing;
    PoseBlender m_blender;

    std::shared_ptr<const AnimationClip> Find(std::string_view name) const;
    Playing* Current(std::string_view name);
    const Playing* Current(std::string_view name) const;
    bool LoopsWhenStarted(const AnimationClip& clip) const;
};

}  // namespace platform
