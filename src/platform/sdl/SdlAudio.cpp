// Mixer channels as voices.
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace platform::sdl {

namespace {
// Plays clips on a fixed pool of mixer channels and hands out integer voices, because a channel is
// reused once its sound has ended. Play loads the clip, starts it on a free channel and records
// the pair in both lookup tables. Later calls go through ChannelOf, which turns the voice back
// into its channel or gives -1, so a late call for an old voice cannot touch the sound that
// replaced it. Voice 0 means no sound, both as Play's result on failure and as the mark of a
// channel without a voice.
constexpr int kChannels = 32;
// Positioned sounds pan by their x over the canvas half-width.
constexpr float kPanWidth = 360;

void ApplyPan(int channel, bool positioned, Vec3 position) {
    if (!positioned) {
        Mix_SetPanning(channel, 255, 255);  // unregisters the effect
        return;
    }
    // The nearer side stays at full level and only the other is lowered: x = 180 gives pan 0.5, so
    // left 128 and right 255.
    const float pan = std::clamp(position.x / kPanWidth, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - pan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + pan)));
    Mix_SetPanning(channel, left, right);
}

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// On a machine without a sound card, SDL's ALSA backend opens the "default" device, whose
// configuration names card 0; ALSA's library reports each failed step of that lookup on standard
// error by itself. Its reports are sent nowhere instead: SDL's own error reaches the log as one
// line. SDL loads the library at run time, so it is loaded here the same way (the same copy, which
// stays loaded); without it there is nothing to quiet.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaReports() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
        return true;
    }();
    (void)done;
}
#else
void QuietAlsaReports() {}
#endif
}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string* error) {
    QuietAlsaReports();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    Mix_AllocateChannels(kChannels);
    d->m_channelVoice.assign(kChannels, 0);
    return d;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Playback stops before the chunks it reads are freed, and the chunks go while the mixer is
    // still open.
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : m_chunks)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioDevice::Load(const SoundClip& clip) {
    const std::string key = clip.file.string();
    // A failed load is found here as null, so its file is neither read nor logged again.
    if (auto it = m_chunks.find(key); it != m_chunks.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(key.c_str());
    if (!c) Log::Error("SdlAudioDevice::Load()[ " + std::string(Mix_GetError()) + " ] : " + clip.path);
    m_chunks[key] = c;
    return c;
}

int SdlAudioDevice::Play(const SoundClip& clip, const PlayParams& params) {
    Mix_Chunk* chunk = Load(clip);
    if (!chunk) return 0;
    const int channel = Mix_PlayChannel(-1, chunk, params.loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(m_channelVoice.size())) return 0;  // every channel busy
    // A channel keeps the volume of its previous sound, so every play sets its own.
    Mix_Volume(channel, MixVolume(params.volume));
    ApplyPan(channel, params.positioned, params.position);
    const int voice = m_next++;
    // The channel's former voice is forgotten here, which keeps the map no larger than the number
    // of channels.
    if (const int old = m_channelVoice[static_cast<size_t>(channel)]) m_voiceChannel.erase(old);
    m_channelVoice[static_cast<size_t>(channel)] = voice;
    m_voiceChannel[voice] = channel;
    return voice;
}

int SdlAudioDevice::ChannelOf(int voice) const {
    auto it = m_voiceChannel.find(voice);
    if (it == m_voiceChannel.end()) return -1;
    // A channel that has moved on to another voice no longer plays this one.
    return m_channelVoice[static_cast<size_t>(it->second)] == voice ? it->second : -1;
}

void SdlAudioDevice::Stop(int voice) {
    if (const int ch = ChannelOf(voice); ch >= 0) {
        Mix_HaltChannel(ch);
        m_channelVoice[static_cast<size_t>(ch)] = 0;
    }
    m_voiceChannel.erase(voice);
}

void SdlAudioDevice::Pause(int voice, bool pause) {
    if (const int ch = ChannelOf(voice); ch >= 0) {
        if (pause)
            Mix_Pause(ch);
        else
            Mix_Resume(ch);
    }
}

void SdlAudioDevice::SetVolume(int voice, float volume) {
    if (const int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

void SdlAudioDevice::SetPosition(int voice, Vec3 position) {
    if (const int ch = ChannelOf(voice); ch >= 0) ApplyPan(ch, true, position);
}

bool SdlAudioDevice::IsPlaying(int voice) const {
    const int ch = ChannelOf(voice);
    // The mixer still counts a paused channel as playing, hence the second test.
    return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
}

}  // namespace platform::sdl
