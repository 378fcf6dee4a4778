// SoundMgr: the click sounds, one-shot effect sounds, the effect volume ("sound") and the music
// player carrying the stored music volume ("bgm").
#pragma once

#include <string>
#include <vector>

#include "base/XcSingleton.h"
#include "platform/Audio.h"
#include "platform/Object.h"

namespace anvil {

enum class WrapMode { Once, Loop };

class SoundMgr : public XcSingleton<SoundMgr> {
public:
    // Once only; later calls return true at once.
    bool Init(float fBgmVolume, float fEffectSoundVolume);
    void PlayBtnSound();
    void PlayBtnSound_1();
    void SetEffectSoundVolume(float volume, bool store);
    float getEffectSoundVolume() const { return m_fEffectSoundVolume; }
    // Every sound player in `obj` and below it takes the current effect volume.
    static void SetEffectSoundVolume(platform::GameObject* obj);

    // Flat at (0, 0, 0), positioned anywhere else. A one-shot player is released once done.
    platform::Weak<platform::AudioSource> PlaySound(const std::string& path, platform::Vec3 position,
                                                    WrapMode wrap);
    void StopSound(platform::AudioSource* player);
    void UpdatePosition(platform::AudioSource* player, platform::Vec3 position);

    void PlayBGM(const std::string& path);
    void StopBGM();
    void PauseBGM(bool pause);
    void SetBgmVolume(float volume);
    float getBgmVolume() const;
    bool isPlayBgm() const;

    bool misinit = false;
    // Releases finished one-shot players (runs every frame from "SoundParent").
    void ReapFinished();

private:
    friend class XcSingleton<SoundMgr>;
    SoundMgr();

    platform::Weak<platform::GameObject> m_soundParent;
    platform::Weak<platform::AudioSource> m_bgmAudio;
    platform::Weak<platform::AudioSource> m_btnAudio;
    platform::Weak<platform::AudioSource> m_btnAudio_1;
    float m_fEffectSoundVolume = 1;
    std::vector<platform::Weak<platform::AudioSource>> m_oneShots;
};

}  // namespace anvil
