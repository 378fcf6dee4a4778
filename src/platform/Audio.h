// Audio: the sound device interface the backends implement, the silent device, and the sound
// player component (clip, loop, volume, flat or positioned).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

struct SoundClip;

struct PlayParams {
    float volume = 1;
    bool loop = false;
    bool positioned = false;  // false: flat; true: placed at `position` in the 3D scene
    Vec3 position;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts a voice; 0 when it could not be played.
    virtual int Play(const SoundClip& clip, const PlayParams& params) = 0;
    virtual void Stop(int voice) = 0;
    virtual void Pause(int voice, bool pause) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void SetPosition(int voice, Vec3 position) = 0;
    virtual bool IsPlaying(int voice) const = 0;
};

// Plays nothing, keeps time: a one-shot voice ends after its clip's length. Counts every play
// and keeps the most recent ones for tests to look at; only those, since a headless run that
// clicks for hours would otherwise hold every click it ever made.
class NullAudioDevice final : public AudioDevice {
public:
    struct Played {
        std::string path;
        PlayParams params;
    };
    static constexpr size_t kHistory = 64;
    int Play(const SoundClip& clip, const PlayParams& params) override;
    void Stop(int voice) override { m_voices.erase(voice); }
    void Pause(int voice, bool pause) override;
    void SetVolume(int voice, float volume) override;
    void SetPosition(int voice, Vec3 position) override;
    bool IsPlaying(int voice) const override;
    // Moves time on (the engine's frame listener calls it).
    void Advance(float seconds);
    // The last kHistory plays, oldest first.
    const std::deque<Played>& history() const { return m_history; }
    // Every play since the device was made.
    uint64_t playCount() const { return m_plays; }

private:
    struct Voice {
        PlayParams params;
        float remaining;
        bool paused = false;
    };
    std::map<int, Voice> m_voices;
    std::deque<Played> m_history;
    uint64_t m_plays = 0;
    int m_next = 1;
};

class AudioSource : public Component {
public:
    std::shared_ptr<const SoundClip> clip;
    float volume = 1;
    bool loop = false;
    bool positioned = false;

    void Play();
    void Stop();
    void Pause(bool pause);
    bool isPlaying() const;
    bool hasVoice() const { return m_voice != 0; }  // played and not stopped (maybe paused)
    void SetVolume(float v);
    void Update(float) override;  // a positioned voice follows its object
    void OnDestroy() override { Stop(); }

private:
    int m_voice = 0;
};

}  // namespace platform
