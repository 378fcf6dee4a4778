// Resources by path and the sound manager: kinds, attach, volumes, flat and positioned sounds.
#include <gtest/gtest.h>

#include <fstream>

#include "base/ResUtil.h"
#include "core/SoundMgr.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace platform;

namespace {

// A silent 16-bit mono WAV of `seconds`.
void WriteWav(const std::filesystem::path& file, float seconds) {
    std::filesystem::create_directories(file.parent_path());
    // Each sample takes two bytes: 0.25 s at 8000 samples a second is 2000 samples, so 4000 bytes.
    const uint32_t rate = 8000, bytes = static_cast<uint32_t>(seconds * rate) * 2;
    std::ofstream o(file, std::ios::binary);
    // The numbers go out in the machine's own byte order. WAV wants little-endian, so this helper
    // needs a little-endian machine.
    auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    o << "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8
    // of the data header, then the samples. For 4000 data bytes that is 4036.
    u32(36 + bytes);
    o << "WAVEfmt ";
    // The format chunk is 16 bytes: PCM, one channel, the sample rate, bytes per second, bytes per
    // sample frame and bits per sample. Their order and widths are fixed by the format.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    o << "data";
    u32(bytes);
    o << std::string(bytes, '\0');
}

// Gives each test a resource folder with three short sounds and one icon. Tests name them without
// the extension, so "Sound/button" is the file Sound/button.wav.
class SoundTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        for (const char* s : {"Sound/button", "Sound/button_1", "Sound/SFX_Coins"})
            WriteWav(dir / "res" / (std::string(s) + ".wav"), 0.25f);
        std::filesystem::create_directories(dir / "res/Icon");
        std::ofstream(dir / "res/Icon/coin.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    }
    // The cast holds only while the runtime uses the null device. Its history records each sound
    // played, which lets the tests check path and volume without a speaker.
    NullAudioDevice& audio() { return static_cast<NullAudioDevice&>(rt->audio()); }
};

TEST_F(SoundTest, StoredSilenceMakesClicksSilentFromTheStart) {
    // Set before the first Instance() call, because the manager takes its starting volume from
    // this preference.
    rt->prefs().SetFloat("sound", 0);
    SoundMgr* s = SoundMgr::Instance();
    EXPECT_FLOAT_EQ(s->getEffectSoundVolume(), 0);
    s->PlayBtnSound();
    // A silent click is still played, with volume 0, so it does appear in the history.
    ASSERT_EQ(audio().history().size(), 1u);
    EXPECT_EQ(audio().history()[0].path, "Sound/button");
    EXPECT_FLOAT_EQ(audio().history()[0].params.volume, 0);
}

TEST_F(SoundTest, PlaySoundIsFlatAtTheOriginAndPositionedElsewhere) {
    SoundMgr* s = SoundMgr::Instance();
    auto flat = s->PlaySound("Sound/SFX_Coins", Vec3::Zero(), WrapMode::Once);
    auto placed = s->PlaySound("Sound/SFX_Coins", {1, 0, 0}, WrapMode::Once);
    auto looped = s->PlaySound("Sound/SFX_Coins", Vec3::Zero(), WrapMode::Loop);
    ASSERT_TRUE(flat && placed && looped);
    const auto& h = audio().history();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_FALSE(h[0].params.positioned);
    EXPECT_TRUE(h[1].params.positioned);
    EXPECT_FLOAT_EQ(h[1].params.position.x, 1);
    EXPECT_TRUE(h[2].params.loop);
    EXPECT_EQ(flat->gameObject()->parent()->name(), "SoundParent");
    EXPECT_EQ(flat->gameObject()->name(), "Sound/SFX_Coins");
    // One-shots are let go when done; the looping player stays until stopped.
    Frames(30);
    EXPECT_FALSE(flat);
    EXPECT_FALSE(placed);
    EXPECT_TRUE(looped);
    EXPECT_TRUE(looped->isPlaying());
}

TEST_F(SoundTest, InitASecondTimeChangesNothingAndVolumeChangesSpareSoundsAlreadyPlaying) {
    SoundMgr* s = SoundMgr::Instance();
    auto playing = s->PlaySound("Sound/SFX_Coins", Vec3::Zero(), WrapMode::Loop);
    // Init reports success the second time but ignores both volumes: the effect volume stays 1,
    // not 0.1 or 0.2.
    EXPECT_TRUE(s->Init(0.1f, 0.2f));
    EXPECT_FLOAT_EQ(s->getEffectSoundVolume(), 1);
    EXPECT_EQ(e().persistentRoots().size(), 1u) << "one SoundParent";
    s->SetEffectSoundVolume(0.3f, true);
    EXPECT_FLOAT_EQ(playing->volume, 1);
    EXPECT_FLOAT_EQ(rt->prefs().GetFloat("sound"), 0.3f);
    s->PlayBtnSound_1();
    EXPECT_FLOAT_EQ(audio().history().back().params.volume, 0.3f);
    // Effect objects that carry their own players take the volume when shown.
    GameObject* fx = e().CreateObject("FX");
    // The player sits on a child of FX, so the call below has to reach down the tree and not just
    // look at the object it is given.
    auto* own = e().CreateObject("spark", fx)->AddComponent<AudioSource>();
    SoundMgr::SetEffectSoundVolume(fx);
    EXPECT_FLOAT_EQ(own->volume, 0.3f);
}

TEST_F(SoundTest, LoadersLogOneLineForMissingOrWrongKindResources) {
    LogCapture log;
    EXPECT_EQ(ResUtil::CreateObject("Icon/coin"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "ResUtil::LoadTemplate()[ not a template ] : Icon/coin"));
    EXPECT_TRUE(ResUtil::LoadSprite("Icon/coin"));
    // Clearing here makes the count below cover just the next four calls, of which three log a
    // line.
    log.Clear();
    EXPECT_FALSE(ResUtil::LoadSprite("Icon/none"));
    EXPECT_FALSE(ResUtil::LoadSound("Icon/coin"));
    EXPECT_FALSE(ResUtil::LoadRawData("../../etc/passwd"));
    EXPECT_FALSE(ResUtil::LoadSprite(""));
    EXPECT_EQ(log.Lines().size(), 3u) << "the empty path is silent";
    EXPECT_TRUE(log.Has(LogLevel::Error, "ResUtil::LoadSprite() [ null == Sprite ] : Icon/none"));
    ResUtil::SetAttach(nullptr, nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "ResUtil::SetAttach() [ null == tChild ]"));
    EXPECT_EQ(ResUtil::CreateObject("UI/None", nullptr), nullptr);
}

TEST_F(SoundTest, CreateObjectAttachesATemplateInstanceWithAResetTransform) {
    rt->resources().RegisterTemplate("UI/Panel", [](Engine& en) {
        GameObject* o = en.CreateObject("Panel");
        // Starts away from zero position and unit scale, so the checks below can tell a reset
        // transform from an untouched one.
        o->localPosition = {5, 6, 7};
        o->localScale = {2, 2, 2};
        return o;
    });
    GameObject* parent = e().CreateObject("UIRoot");
    GameObject* p = ResUtil::CreateObject("UI/Panel", parent);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->parent(), parent);
    EXPECT_EQ(p->localPosition, Vec3::Zero());
    EXPECT_EQ(p->localScale, Vec3::One());
}

}  // namespace
