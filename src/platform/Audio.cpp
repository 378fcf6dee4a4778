// The silent device and the sound player component.
#include "platform/Audio.h"

#include "platform/Engine.h"
#include "platform/Resources.h"

namespace platform {

// Keeps time for sounds that are never heard, and lets a game object hold one voice of whichever
// device the engine has. Play files a voice under an id counted up from 1, so 0 stays free to mean
// no voice; Advance runs one-shots down and drops them, and calls on a dropped id do nothing.
// AudioSource keeps its id after the sound ends, until Stop clears it or Play replaces it.
int NullAudioDevice::Play(const SoundClip& clip, const PlayParams& params) {
    ++m_plays;
    if (m_history.size() == kHistory) m_history.pop_front();
    m_history.push_back({clip.path, params});
    const int id = m_next++;
    m_voices[id] = {params, clip.length};
    return id;
}

void NullAudioDevice::Pause(int voice, bool pause) {
    if (auto it = m_voices.find(voice); it != m_voices.end()) it->second.paused = pause;
}

void NullAudioDevice::SetVolume(int voice, float volume) {
    if (auto it = m_voices.find(voice); it != m_voices.end()) it->second.params.volume = volume;
}

void NullAudioDevice::SetPosition(int voice, Vec3 position) {
    if (auto it = m_voices.find(voice); it != m_voices.end()) it->second.params.position = position;
}

bool NullAudioDevice::IsPlaying(int voice) const {
    auto it = m_voices.find(voice);
    return it != m_voices.end() && !it->second.paused;
}

void NullAudioDevice::Advance(float seconds) {
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        auto& v = it->second;
        if (!v.params.loop && !v.paused) v.remaining -= seconds;
        // erase hands back the next iterator, so the walk survives removals: 0.5 s left minus 0.75
        // s gives -0.25, and the voice goes.
        it = (!v.params.loop && v.remaining <= 0) ? m_voices.erase(it) : std::next(it);
    }
}

void AudioSource::Play() {
    if (!clip) return;
    auto& dev = engine().audio();
    if (m_voice) dev.Stop(m_voice);
    PlayParams p{volume, loop, positioned, gameObject()->WorldPosition()};
    m_voice = dev.Play(*clip, p);
}

void AudioSource::Stop() {
    // OnDestroy also comes through here, possibly with no current engine; then only the id is
    // cleared.
    if (m_voice && Engine::HasCurrent()) engine().audio().Stop(m_voice);
    m_voice = 0;
}

void AudioSource::Pause(bool pause) {
    if (m_voice) engine().audio().Pause(m_voice, pause);
}

bool AudioSource::isPlaying() const { return m_voice && engine().audio().IsPlaying(m_voice); }

void AudioSource::SetVolume(float v) {
    volume = v;
    if (m_voice) engine().audio().SetVolume(m_voice, v);
}

void AudioSource::Update(float) {
    if (m_voice && positioned) engine().audio().SetPosition(m_voice, gameObject()->WorldPosition());
}

}  // namespace platform
