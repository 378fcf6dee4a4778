// SdlAudioDevice: sound players through SDL2_mixer. Opening fails on a machine without a sound
// device (unless SDL_AUDIODRIVER=dummy); the app then runs silent on the null device.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

struct Mix_Chunk;

namespace platform::sdl {

class SdlAudioDevice final : public AudioDevice {
public:
    // Null with `error` when no audio output can be opened.
    static std::unique_ptr<SdlAudioDevice> Open(std::string* error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    int Play(const SoundClip& clip, const PlayParams& params) override;
    void Stop(int voice) override;
    void Pause(int voice, bool pause) override;
    void SetVolume(int voice, float volume) override;
    void SetPosition(int voice, Vec3 position) override;
    bool IsPlaying(int voice) const override;

private:
    SdlAudioDevice() = default;
    std::map<std::string, Mix_Chunk*> m_chunks;  // decoded clips by file; null: failed once
    std::vector<int> m_channelVoice;             // the voice each mixer channel plays
    std::map<int, int> m_voiceChannel;
    int m_next = 1;
    int ChannelOf(int voice) const;
    Mix_Chunk* Load(const SoundClip& clip);
};

}  // namespace platform::sdl
