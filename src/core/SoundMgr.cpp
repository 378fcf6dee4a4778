// Sound players and their volumes.
#include "core/SoundMgr.h"

#include "base/ResUtil.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace anvil {

using platform::AudioSource;
using platform::Engine;
using platform::GameObject;
namespace Log = platform::Log;

namespace {
// Lives on "SoundParent" so finished one-shot players are let go.
class SoundParentKeeper : public platform::Component {
public:
    void Update(float) override {
        // Asking Exists first keeps this per-frame update from reaching for a manager that is not
        // there.
        if (SoundMgr::Exists()) SoundMgr::Instance()->ReapFinished();
    }
};
}  // namespace

// Both volumes default to full when no preference is stored.
SoundMgr::SoundMgr() {
    auto& prefs = Engine::Current().prefs();
    const float bgm = prefs.GetFloat("bgm", 1);
    const float sound = prefs.GetFloat("sound", 1);
    Init(bgm, sound);
}

bool SoundMgr::Init(float fBgmVolume, float fEffectSoundVolume) {
    if (misinit) return true;
    // Set before the players are made, so a repeated call cannot build a second set.
    misinit = true;
    auto& engine = Engine::Current();
    GameObject* parent = engine.CreateObject("SoundParent");
    // The players are children of this object, so they outlive a scene change along with it.
    engine.DontDestroyOnLoad(parent);
    parent->AddComponent<SoundParentKeeper>();
    m_soundParent = parent;

    auto make = [&](const char* name, const std::string& clip, float volume, bool loop) {
        GameObject* o = engine.CreateObject(name, parent);
        auto* src = o->AddComponent<AudioSource>();
        if (!clip.empty()) src->clip = ResUtil::LoadSound(clip);
        src->volume = volume;
        src->loop = loop;
        return src;
    };
    // The music player starts without a clip; PlayBGM supplies one. It loops, the click players do
    // not.
    m_bgmAudio = make("bgmAudio", "", fBgmVolume, true);
    m_btnAudio = make("btnAudio", "Sound/button", fEffectSoundVolume, false);
    m_btnAudio_1 = make("btnAudio_1", "Sound/button_1", fEffectSoundVolume, false);
    // Records the volume for later PlaySound calls; false because the value need not be written
    // back to the preferences.
    SetEffectSoundVolume(fEffectSoundVolume, false);
    return true;
}

void SoundMgr::PlayBtnSound() {
    if (m_btnAudio) m_btnAudio->Play();
}

void SoundMgr::PlayBtnSound_1() {
    if (m_btnAudio_1) m_btnAudio_1->Play();
}

// Updates the two click players and the value that later PlaySound calls copy. Without `store` the
// change lasts only in memory.
void SoundMgr::SetEffectSoundVolume(float volume, bool store) {
    m_fEffectSoundVolume = volume;
    if (m_btnAudio) m_btnAudio->SetVolume(volume);
    if (m_btnAudio_1) m_btnAudio_1->SetVolume(volume);
    if (store) {
        auto& prefs = Engine::Current().prefs();
        prefs.SetFloat("sound", volume);
        prefs.Save();
    }
}

void SoundMgr::SetEffectSoundVolume(GameObject* obj) {
    if (!obj) return;
    std::vector<AudioSource*> players;
    obj->GetComponentsInChildren<AudioSource>(players, true);
    const float v = Instance()->getEffectSoundVolume();
    for (auto* p : players) p->SetVolume(v);
}

// Gives an empty reference when the clip does not load or the parent object is gone. The result is
// weak because ReapFinished destroys a one-shot's object once it ends, so callers must check it
// before each use.
platform::Weak<AudioSource> SoundMgr::PlaySound(const std::string& path, platform::Vec3 position,
                                                WrapMode wrap) {
    auto clip = ResUtil::LoadSound(path);
    if (!clip) return nullptr;
    if (!m_soundParent) return nullptr;
    auto& engine = Engine::Current();
    GameObject* o = engine.CreateObject(path, m_soundParent.Get());
    auto* src = o->AddComponent<AudioSource>();
    src->clip = clip;
    // Exactly zero is the marker for a flat sound, so a positioned sound cannot be placed at the
    // origin.
    if (position == platform::Vec3::Zero()) {
        src->positioned = false;
    } else {
        o->SetWorldPosition(position);
        src->positioned = true;
    }
    src->loop = wrap == WrapMode::Loop;
    src->volume = m_fEffectSoundVolume;
    src->Play();
    // Only one-shots are tracked for release. A looping player is left alone by ReapFinished and
    // plays until its holder stops it.
    if (!src->loop) m_oneShots.push_back(src);
    return src;
}

// The predicate also does the cleanup: an entry whose player is already gone is dropped, one still
// playing is kept, and a finished one has its whole object destroyed before its entry goes.
void SoundMgr::ReapFinished() {
    std::erase_if(m_oneShots, [](platform::Weak<AudioSource>& w) {
        AudioSource* s = w.Get();
        if (!s) return true;
        if (s->isPlaying()) return false;
        s->engine().Destroy(s->gameObject());
        return true;
    });
}

void SoundMgr::StopSound(AudioSource* player) {
    if (player) player->Stop();
}

// Moves the object only; whether the sound is flat or positioned stays as PlaySound chose.
void SoundMgr::UpdatePosition(AudioSource* player, platform::Vec3 position) {
    if (player) player->gameObject()->SetWorldPosition(position);
}

void SoundMgr::PlayBGM(const std::string& path) {
    if (!m_bgmAudio) {
        Log::Error("SoundMgr::PlayBGM() [ null == m_bgmAudio ]");
        return;
    }
    // The clip is assigned before the check, so a failed load leaves the player without one and
    // Play is not reached.
    m_bgmAudio->clip = ResUtil::LoadSound(path);
    if (!m_bgmAudio->clip) {
        Log::Error("SoundMgr::PlayBGM() [ null == m_bgmAudio.clip ]");
        return;
    }
    m_bgmAudio->Play();
}

void SoundMgr::StopBGM() {
    if (m_bgmAudio) m_bgmAudio->Stop();
}

void SoundMgr::PauseBGM(bool pause) {
    if (!m_bgmAudio) return;
    // Resuming needs a voice to continue. When the player has none, the music is started with Play
    // instead.
    if (pause || m_bgmAudio->hasVoice())
        m_bgmAudio->Pause(pause);
    else
        m_bgmAudio->Play();
}

// Changes the player alone; the "bgm" preference is not written here, unlike the effect volume
// with `store`.
void SoundMgr::SetBgmVolume(float volume) {
    if (!m_bgmAudio) {
        Log::Error("SoundMgr::SetBgmVolume() [ null == m_bgmAudio ]");
        return;
    }
    m_bgmAudio->SetVolume(volume);
}

// The player's own volume is the only copy kept, so a missing player reads as 0.
float SoundMgr::getBgmVolume() const { return m_bgmAudio ? m_bgmAudio->volume : 0; }

bool SoundMgr::isPlayBgm() const { return m_bgmAudio && m_bgmAudio->isPlaying(); }

}  // namespace anvil
