// Sound through SDL2_mixer on SDL's dummy audio driver (no sound card needed), and running
// silent when no audio output can be opened.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Runtime.h"
#include "platform/sdl/SdlAudio.h"

using namespace platform;

// Opens an audio device on a driver named by SDL_AUDIODRIVER, which has to be set before Open, and
// follows voices through play, pause and stop. Play returns a positive number that later calls use
// to name the voice, or 0 when the clip cannot be loaded. A failed Open gives a null device and an
// error text.
TEST(SdlAudio, PlaysStopsAndPausesVoices) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto dev = sdl::SdlAudioDevice::Open(&error);
    ASSERT_TRUE(dev) << error;
    Resources res(Runtime::DefaultResDir());
    auto click = res.FindSound("Sound/SFX_Yahoo");
    ASSERT_TRUE(click) << "the built sounds";

    const int voice = dev->Play(*click, {});
    ASSERT_GT(voice, 0);
    EXPECT_TRUE(dev->IsPlaying(voice));
    dev->Pause(voice, true);
    EXPECT_FALSE(dev->IsPlaying(voice));
    dev->Pause(voice, false);
    EXPECT_TRUE(dev->IsPlaying(voice));
    dev->SetVolume(voice, 0.5f);
    dev->SetPosition(voice, {200, 0, 0});
    dev->Stop(voice);
    EXPECT_FALSE(dev->IsPlaying(voice));

    // A looping voice goes on until stopped; stopping one leaves the other.
    PlayParams looping;
    looping.loop = true;
    const int loop = dev->Play(*click, looping);
    // The same clip now plays as two voices, so Stop has to go by voice number and not by clip.
    const int once = dev->Play(*click, {});
    dev->Stop(once);
    EXPECT_TRUE(dev->IsPlaying(loop));
    EXPECT_FALSE(dev->IsPlaying(once));
}

TEST(SdlAudio, AClipThatCannotBeDecodedIsOneLogLineAndNoVoice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto dev = sdl::SdlAudioDevice::Open(&error);
    ASSERT_TRUE(dev) << error;
    SoundClip bad{"Sound/missing", "/nonexistent/missing.wav", 0};
    LogCapture log;
    EXPECT_EQ(dev->Play(bad, {}), 0);
    EXPECT_EQ(dev->Play(bad, {}), 0);
    // Both attempts return 0 but only one error is logged, so repeated plays do not flood the log.
    EXPECT_EQ(log.Count(LogLevel::Error, "SdlAudioDevice::Load()"), 1u);
}

TEST(SdlAudio, NoAudioOutputIsAnErrorNotACrash) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_FALSE(sdl::SdlAudioDevice::Open(&error));
    EXPECT_FALSE(error.empty());
    // The variable belongs to the whole process, so a working driver is put back for later tests.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
