// Preferences, random draws, the device clock and language, atomic files, the silent sound device.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "support/TestRun.h"

using namespace platform;
using testing_support::MakeTempDir;

namespace {

// Checks small platform services by what they give back: preferences saved by one object and read
// by another, files altered between the two, draws from seeded generators, and clock and sound
// time moved on by explicit calls. Tests that touch files make their own temporary directory and
// remove it at the end. Slurp reads a file whole and gives empty text when it cannot be read, so a
// missing file shows up as a failed comparison. A LogCapture is created before the call whose
// lines it counts.
std::string Slurp(const std::filesystem::path& p) { return FileUtil::Read(p).value_or(""); }

TEST(PlainPrefs, ValuesKeepTheirTypesAcrossASave) {
    auto dir = MakeTempDir("prefs");
    {
        // This store ends with the block, so the values checked below come from the file.
        PlainPrefs p(dir / "prefs.json");
        p.SetInt("push", 1);
        p.SetFloat("sound", 0.5f);
        p.SetString("language", "ko");
        ASSERT_TRUE(p.Save());
    }
    PlainPrefs p(dir / "prefs.json");
    EXPECT_EQ(p.GetInt("push"), 1);
    EXPECT_FLOAT_EQ(p.GetFloat("sound", 1), 0.5f);
    EXPECT_EQ(p.GetString("language"), "ko");
    // "push" was saved as a whole number, so the float getter gives the default 7 and does not
    // convert the 1.
    EXPECT_FLOAT_EQ(p.GetFloat("push", 7), 7) << "another type reads as the default";
    EXPECT_EQ(p.GetInt("missing", -3), -3);
    std::filesystem::remove_all(dir);
}

TEST(PlainPrefs, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    auto dir = MakeTempDir("prefs");
    // Three kinds of unreadable: not JSON at all, JSON that is no object, and an object holding a
    // list as a value. They share one folder, so the kept copies need different names.
    for (const char* bad : {"{not json", "[1,2]", "{\"a\":[1]}"}) {
        { std::ofstream(dir / "prefs.json") << bad; }
        LogCapture log;
        PlainPrefs p(dir / "prefs.json");
        EXPECT_FALSE(p.HasKey("a"));
        EXPECT_EQ(log.Count(LogLevel::Error, "unreadable preferences"), 1u) << bad;
        // The bad file is moved away, not copied, which leaves the name free for the next save.
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json"));
    }
    // Three bad files, three kept copies, none overwritten.
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt"), "{not json");
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt-2"), "[1,2]");
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt-3"), "{\"a\":[1]}");
    std::filesystem::remove_all(dir);
}

TEST(ScrambledPrefs, FileShowsNoPlainValuesAndTamperedValuesReadMissing) {
    auto dir = MakeTempDir("secure");
    {
        ScrambledPrefs p(dir / "prefs.secure", dir / "prefs.key");
        p.SetInt("dice_level", 7);
        p.SetString("inapp_cash_1", "637000000000000000");
        ASSERT_TRUE(p.Save());
    }
    const std::string text = Slurp(dir / "prefs.secure");
    // The key's name must not be readable either, not just the values.
    EXPECT_EQ(text.find("dice_level"), std::string::npos);
    EXPECT_EQ(text.find("637000000000000000"), std::string::npos);
    {
        ScrambledPrefs p(dir / "prefs.secure", dir / "prefs.key");
        EXPECT_EQ(p.GetInt("dice_level"), 7);
        EXPECT_EQ(p.GetString("inapp_cash_1"), "637000000000000000");
    }
    // Flip one character of every sealed value: each now reads as missing, with one line each.
    std::string bent = text;
    // Each value starts after a colon, a space and a quote, so pos + 12 is the tenth character
    // inside the quotes. A '0' becomes '1' and anything else '0', so the character changes
    // whatever it was.
    for (size_t pos = bent.find(": \""); pos != std::string::npos; pos = bent.find(": \"", pos + 1)) {
        char& c = bent[pos + 12];
        c = c == '0' ? '1' : '0';
    }
    { std::ofstream(dir / "prefs.secure") << bent; }
    LogCapture log;
    ScrambledPrefs p(dir / "prefs.secure", dir / "prefs.key");
    EXPECT_EQ(p.GetInt("dice_level", -1), -1);
    // The second read gives the default again but must not add a second log line.
    EXPECT_EQ(p.GetInt("dice_level", -1), -1);
    EXPECT_EQ(log.Count(LogLevel::Error, "tampered"), 1u);
    // A plain value written into the file by hand is not accepted either.
    { std::ofstream(dir / "prefs.secure") << "{\"dice_level\": 9}"; }
    ScrambledPrefs q(dir / "prefs.secure", dir / "prefs.key");
    EXPECT_FALSE(q.HasKey("dice_level"));
    std::filesystem::remove_all(dir);
}

TEST(Random, RangesFollowTheirEndRules) {
    // With a fixed seed each run draws the same numbers, so finding a zero is not left to chance.
    Random r(42);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        sawMin |= v == 0;
    }
    EXPECT_TRUE(sawMin);
    // With no room between the ends the first argument comes back, even when they are reversed:
    // Range(5, 2) is 5.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    // Taking one from the upper end to exclude it would overflow here.
    EXPECT_EQ(r.Range(INT64_MIN, INT64_MIN), INT64_MIN);
    for (int i = 0; i < 2000; ++i) {
        // Fractions may reach their upper end, while whole numbers stop below it.
        const float f = r.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_FLOAT_EQ(r.Range(3.0f, 3.0f), 3.0f);
    // The same seed must give the same sequence in separate generators.
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));
}

TEST(NullAudioDevice, AnEndlessRunOfClicksHoldsOnlyTheRecentPlaysAndTheLiveVoices) {
    NullAudioDevice audio;
    const int plays = 1000;
    int looped = 0, last = 0;
    for (int i = 0; i < plays; ++i) {
        SoundClip clip{"Sound/" + std::to_string(i), {}, 0.25f};
        PlayParams params;
        // One clip among the first plays loops; its handle is kept to show that it outlives the
        // one-shots.
        params.loop = i == 10;
        last = audio.Play(clip, params);
        if (params.loop) looped = last;
        // A clip lasts 0.25 s and each pass moves 0.1 s, so a one-shot is over after three passes
        // and few voices live at once.
        audio.Advance(0.1f);
    }
    // The count covers every play, including those the history has already let go.
    EXPECT_EQ(audio.playCount(), static_cast<uint64_t>(plays));
    // ASSERT, because front() and back() below need entries. The oldest plays drop out first,
    // which leaves the last kHistory of them.
    ASSERT_EQ(audio.history().size(), NullAudioDevice::kHistory);
    EXPECT_EQ(audio.history().front().path, "Sound/" + std::to_string(plays - NullAudioDevice::kHistory));
    EXPECT_EQ(audio.history().back().path, "Sound/" + std::to_string(plays - 1));
    // One-shots end after their length; the loop plays on until stopped.
    EXPECT_TRUE(audio.IsPlaying(last));
    // The last clip has played 0.1 s of its 0.25 s, so this step takes it past its end.
    audio.Advance(0.25f);
    EXPECT_FALSE(audio.IsPlaying(last));
    EXPECT_TRUE(audio.IsPlaying(looped));
    audio.Stop(looped);
    EXPECT_FALSE(audio.IsPlaying(looped));
}

TEST(Device, SetClockMovesWithGameTimeAndLanguageComesFromTheLocale) {
    Device d("/tmp");
    d.SetClock(630'000'000'000'000'000);
    // A tick is 100 ns, so 1.5 s adds 15,000,000 ticks and the 3600 s below add 36,000,000,000.
    d.OnFrame(1.5);
    EXPECT_EQ(d.NowTicks(), 630'000'000'015'000'000);
    d.AdvanceClock(3600);
    EXPECT_EQ(d.NowTicks(), 630'000'036'015'000'000);
    // Reads the machine's own clock, which SetClock on a device does not move.
    const int64_t machine = Device::MachineLocalTicks();
    EXPECT_GT(machine, 638'000'000'000'000'000);  // after 2022
    struct Case {
        const char* locale;
        SystemLanguage lang;
    };
    // The encoding after the dot may be absent, and a locale that is neither Korean nor Japanese,
    // even "C", falls back to English.
    for (auto c : {Case{"ko_KR.UTF-8", SystemLanguage::Korean}, Case{"ja_JP", SystemLanguage::Japanese},
                   Case{"en_US.UTF-8", SystemLanguage::English}, Case{"C", SystemLanguage::English},
                   Case{"fr_FR", SystemLanguage::English}})
        EXPECT_EQ(Device::LanguageFromLocale(c.locale), c.lang) << c.locale;
}

TEST(Device, OnlyAddressesOfTheBuildAreOpened) {
    Device d("/tmp");
    // Keeps the test from starting a real browser; OpenURL still reports success and remembers the
    // address.
    d.launchBrowser = false;
    d.AllowUrl("https://example.org/store");
    LogCapture log;
    EXPECT_FALSE(d.OpenURL("https://evil.example/; rm -rf ~"));
    EXPECT_EQ(log.Count(LogLevel::Error, "address not allowed"), 1u);
    EXPECT_TRUE(d.OpenURL("https://example.org/store"));
    EXPECT_EQ(d.lastOpenedUrl(), "https://example.org/store");
}

TEST(FileUtil, AtomicWriteReplacesWholeAndLeavesNoTemporaries) {
    auto dir = MakeTempDir("atomic");
    ASSERT_TRUE(FileUtil::WriteAtomic(dir / "a.bytes", "old"));
    ASSERT_TRUE(FileUtil::WriteAtomic(dir / "a.bytes", "new content"));
    EXPECT_EQ(Slurp(dir / "a.bytes"), "new content");
    size_t files = 0;
    for (auto& f : std::filesystem::directory_iterator(dir)) {
        (void)f;
        // Counts every entry in the folder, so a temporary left beside the file would make it 2.
        ++files;
    }
    EXPECT_EQ(files, 1u);
    // A missing folder is not created on the way; the write fails and gives a reason.
    auto r = FileUtil::WriteAtomic(dir / "missing-folder" / "b.bytes", "x");
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
