// The options screen, the language screen, the weapon book and the smith's talk at the intro,
// played through their buttons as a player would, across restarts where it matters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/GameDataManagement.h"
#include "core/SoundMgr.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "game/UILanguageDlg.h"
#include "game/UIMainDlg.h"
#include "game/UIOptionDlg.h"
#include "platform/Audio.h"
#include "platform/Automation.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/Widgets.h"
#include "store/UIDayCheckDlg.h"
#include "support/TestRun.h"
#include "ui/UIShowText.h"
#include "ui/UITalkDlg.h"
#include "weapons/UIBookDlg.h"

using namespace anvil;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kClock = testing_support::kStartTicks;

// One start of the game on a data folder that outlives it.
class Start {
public:
    Start(const fs::path& dir, const char* scene, const char* language = "ko", bool firstStart = false) {
        AppOptions o;
        o.dataDir = dir.string();
        o.scene = scene;
        o.clock = kClock;
        o.language = language;
        run.emplace(o, /*dailyCheck=*/false, /*languageDlg=*/firstStart);
        run->Frames(30);  // dialogs and panels have popped and slid into place
    }
    platform::GameObject* Find(const std::string& path) { return platform::FindPath(run->engine(), path); }
    void Tap(const std::string& path) {
        platform::GameObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        if (auto* b = o->GetComponent<platform::Button>())
            b->Click();
        else if (auto* t = o->GetComponent<platform::Toggle>())
            t->Click();
        else
            FAIL() << "nothing to press at " << path;
        run->Frames(1);
    }
    std::string Label(const std::string& path) {
        platform::GameObject* o = Find(path);
        auto* t = o ? o->GetComponent<platform::Text>() : nullptr;
        return t ? t->text : "(missing " + path + ")";
    }
    bool Shown(const std::string& path) {
        platform::GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    void OpenOptions() {
        Tap("*/topBar/btnOption");
        run->Frames(20);
    }
    platform::Prefs& prefs() { return run->rt().prefs(); }
    std::optional<TestRun> run;
};

class Options : public ::testing::Test {
protected:
    fs::path dir = MakeTempDir("options");
    ~Options() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(Options, SoundOffIsStoredAtOnceAndTheNextStartHasSilentPlayersAndTheSwitchOff) {
    {
        Start s(dir, "MainScene");
        s.OpenOptions();
        auto* sound = s.Find("*/UIOptionDlg/toggle_Sound")->GetComponent<platform::Toggle>();
        ASSERT_TRUE(sound->isOn());
        s.Tap("*/UIOptionDlg/toggle_Sound");
        EXPECT_FALSE(sound->isOn());
        EXPECT_EQ(s.prefs().GetFloat("sound", -1), 0.0f);
        s.run->rt().saveWriter().Flush();
        platform::PlainPrefs onDisk(s.prefs().file());
        EXPECT_EQ(onDisk.GetFloat("sound", -1), 0.0f);  // stored at once, not at quit
    }
    Start s(dir, "MainScene");
    EXPECT_EQ(SoundMgr::Instance()->getEffectSoundVolume(), 0.0f);
    std::vector<platform::AudioSource*> players;
    s.run->engine().FindRoot("SoundParent")->GetComponentsInChildren(players, true);
    ASSERT_FALSE(players.empty());
    for (platform::AudioSource* p : players)
        if (p->gameObject()->name().find("bgm") == std::string::npos) {  // music has its own volume
            EXPECT_EQ(p->volume, 0.0f) << p->gameObject()->name();
        }
    s.OpenOptions();
    EXPECT_FALSE(s.Find("*/UIOptionDlg/toggle_Sound")->GetComponent<platform::Toggle>()->isOn());
}

// The main scene plays the forge's tune; its switch silences it, is stored, and holds at the next start.
TEST_F(Options, MusicPlaysInTheMainSceneAndItsSwitchSilencesItAcrossAStart) {
    {
        Start s(dir, "MainScene");
        EXPECT_TRUE(SoundMgr::Instance()->isPlayBgm());
        EXPECT_EQ(SoundMgr::Instance()->getBgmVolume(), 1.0f);
        s.OpenOptions();
        auto* music = s.Find("*/UIOptionDlg/toggle_Music")->GetComponent<platform::Toggle>();
        ASSERT_TRUE(music->isOn());
        s.Tap("*/UIOptionDlg/toggle_Music");
        EXPECT_EQ(SoundMgr::Instance()->getBgmVolume(), 0.0f);
        EXPECT_EQ(s.prefs().GetFloat("bgm", -1), 0.0f);
        EXPECT_GT(SoundMgr::Instance()->getEffectSoundVolume(), 0.0f) << "the effects keep theirs";
    }
    Start s(dir, "MainScene");
    EXPECT_EQ(SoundMgr::Instance()->getBgmVolume(), 0.0f);
    s.OpenOptions();
    EXPECT_FALSE(s.Find("*/UIOptionDlg/toggle_Music")->GetComponent<platform::Toggle>()->isOn());
}

TEST_F(Options, AFreshInstallShowsNoticesOnAndTheSwitchStoresItsChoice) {
    Start s(dir, "MainScene");
    s.OpenOptions();
    auto* push = s.Find("*/UIOptionDlg/toggle_push")->GetComponent<platform::Toggle>();
    EXPECT_TRUE(push->isOn());
    EXPECT_FALSE(s.prefs().HasKey("push"));
    s.Tap("*/UIOptionDlg/toggle_push");
    EXPECT_EQ(s.prefs().GetInt("push", -1), 0);
    s.Tap("*/UIOptionDlg/toggle_push");
    EXPECT_EQ(s.prefs().GetInt("push", -1), 1);
}

TEST_F(Options, OpeningTwiceKeepsOneScreenAndBackClosesIt) {
    Start s(dir, "MainScene");
    s.OpenOptions();
    UIOptionDlg* first = UIOptionDlg::Instance();
    ASSERT_NE(first, nullptr);
    UIOptionDlg::OpenDlg();
    s.run->Frames(1);
    EXPECT_EQ(UIOptionDlg::Instance(), first);
    int count = 0;
    platform::GameObject* attach = s.run->engine().FindWithTag("AttachUI");
    for (size_t i = 0; i < attach->childCount(); ++i) count += attach->child(i)->name() == "UIOptionDlg";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(s.Label("*/UIOptionDlg/textVersion"),
              "버전 " + s.run->rt().device().version());  // a Korean run
    s.run->engine().input().BackKey();
    s.run->Frames(2);
    EXPECT_EQ(UIOptionDlg::Instance(), nullptr);
    EXPECT_EQ(s.Find("*/MsgBox"), nullptr);  // Back closed the screen; it did not ask to quit
}

// The build leaves every page address but the review page empty: those buttons are not there. An
// address that is set opens in the browser through the device.
// The pictures' licence asks for their authors to be named where the game shows them.
TEST_F(Options, TheCreditsNameThePicturesAndTheFontInFrontOfTheScreen) {
    for (const char* language : {"ko", "ja", "en"}) {
        SCOPED_TRACE(language);
        fs::remove_all(dir);
        Start s(dir, "MainScene", language);
        s.OpenOptions();
        s.Tap("*/UIOptionDlg/btnCredits");
        s.run->Frames(20);
        const std::string text = s.Label("*/MsgBox/panel/text");
        for (const char* part : {"game-icons.net", "Lorc", "Delapouite", "CC BY 3.0", "Noto Sans CJK", "1.1"})
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        platform::GameObject* box = s.Find("*/MsgBox");
        ASSERT_NE(box, nullptr);
        EXPECT_LT(box->localPosition.z, s.Find("*/UIOptionDlg")->localPosition.z);
    }
}

TEST_F(Options, APageWithoutAnAddressHasNoButtonAndOneWithAnAddressOpens) {
    const auto saved = UIOptionDlg::linkUrls;
    UIOptionDlg::linkUrls = {"", "https://social.example/anvil", "", "", ""};
    {
        Start s(dir, "MainScene");
        s.run->rt().device().launchBrowser = false;
        s.run->rt().device().AllowUrl("https://social.example/anvil");
        s.OpenOptions();
        EXPECT_FALSE(s.Shown("*/UIOptionDlg/btnNaver"));
        EXPECT_TRUE(s.Shown("*/UIOptionDlg/btnFacebook"));
        for (const char* game : {"btnGame1", "btnGame2", "btnGame3"})
            EXPECT_FALSE(s.Shown(std::string("*/UIOptionDlg/") + game)) << game;
        s.Tap("*/UIOptionDlg/btnFacebook");
        EXPECT_EQ(s.run->rt().device().lastOpenedUrl(), "https://social.example/anvil");
        EXPECT_TRUE(s.Shown("*/UIOptionDlg/btnReview"));
        s.Tap("*/UIOptionDlg/btnReview");
        EXPECT_EQ(s.run->rt().device().lastOpenedUrl(), GameInfoMgr::GetReviewURL());
    }
    UIOptionDlg::linkUrls = saved;
}

TEST_F(Options, ChoosingEnglishOnAKoreanDeviceMakesTheMainScreenEnglishWithSeparators) {
    Start s(dir, "MainScene", "ko");
    GameInfoMgr::Instance()->gameData.SetGold(40'500'000);
    s.run->Frames(1);
    EXPECT_EQ(s.Label("*/goldShow/textShow"), "4050만");  // no choice yet: the device's Korean
    s.OpenOptions();
    s.Tap("*/UIOptionDlg/btnLanguage");
    s.run->Frames(20);
    s.Tap("*/UILanguageDlg/btnEng");
    s.run->Frames(1);
    EXPECT_EQ(UILanguageDlg::Instance(), nullptr);
    EXPECT_EQ(s.prefs().GetInt("stringType", -1), 2);
    EXPECT_EQ(s.prefs().GetInt("language", -1), 1);
    EXPECT_EQ(s.Label("*/goldShow/textShow"), "40,500,000");
    EXPECT_EQ(s.run->rt().device().textLanguage(), platform::SystemLanguage::English);  // faces, breaks
    // Every text label of the main screen reads the English column of its text.
    const StringTable& texts = TableMgr::Instance()->stringTable;
    std::vector<UIShowText*> labels;
    UIMainDlg::Instance()->gameObject()->GetComponentsInChildren(labels, true);
    ASSERT_FALSE(labels.empty());
    for (UIShowText* label : labels) {
        if (label->hasSource()) continue;  // a text made from values, not a text number
        const StringRecord* record = texts.GetRecord(label->tableIdx);
        ASSERT_NE(record, nullptr) << label->tableIdx;
        EXPECT_EQ(label->textDest->text, record->strText_eng) << label->tableIdx;
    }
    EXPECT_EQ(s.Label("*/UIOptionDlg/textTitle"), "Options");
    // The panel's own texts follow too: the weapon's name on the forge.
    EXPECT_EQ(s.Label("*/strengthenDlg/textGrade"), "+1 " + texts.GetRecord(2001)->strText_eng);
}

// At the first start the language screen and the daily check open together: every part of the
// language screen stands in front of every part of the daily check (at one depth the check's marks
// showed through the language panel), and Back answers the language screen first.
TEST_F(Options, AtTheFirstStartTheLanguageScreenStandsWhollyInFrontOfTheDailyCheck) {
    AppOptions o;
    o.dataDir = dir.string();
    o.scene = "IntroScene";
    o.clock = kClock;
    o.language = "en";
    TestRun run(o, /*dailyCheck=*/true, /*languageDlg=*/true);
    run.Frames(30);
    ASSERT_NE(UILanguageDlg::Instance(), nullptr);
    ASSERT_NE(UIDayCheckDlg::Instance(), nullptr);
    auto within = [](const platform::Widget* w, const platform::Component* dlg) {
        for (const platform::GameObject* o = w->gameObject(); o; o = o->parent())
            if (o == dlg->gameObject()) return true;
        return false;
    };
    size_t lastCheck = 0, firstLanguage = SIZE_MAX, i = 0;
    for (const platform::Widget* w : platform::CollectWidgets(run.engine())) {
        if (within(w, UIDayCheckDlg::Instance())) lastCheck = i;
        if (within(w, UILanguageDlg::Instance()) && firstLanguage == SIZE_MAX) firstLanguage = i;
        ++i;
    }
    EXPECT_LT(lastCheck, firstLanguage);
    run.engine().input().BackKey();
    run.Frames(2);
    EXPECT_EQ(UILanguageDlg::Instance(), nullptr);
    EXPECT_NE(UIDayCheckDlg::Instance(), nullptr);
}

TEST_F(Options, TheLanguageScreenShowsAtTheFirstStartOnlyAndClosingItChoosesNothing) {
    {
        Start s(dir, "IntroScene", "ja", /*firstStart=*/true);
        ASSERT_NE(UILanguageDlg::Instance(), nullptr);
        EXPECT_EQ(s.Label("*/UILanguageDlg/btnKor/text"), "한국어");
        EXPECT_EQ(s.Label("*/UILanguageDlg/btnJap/text"), "日本語");
        EXPECT_EQ(s.Label("*/UILanguageDlg/btnEng/text"), "English");
        // The smith waits for the answer before he speaks.
        UITalkDlg* talk = s.Find("*/introDlg/talkDlg")->GetComponent<UITalkDlg>();
        EXPECT_FALSE(talk->isStartTalk());
        s.Tap("*/UILanguageDlg/btnClose");
        EXPECT_EQ(UILanguageDlg::Instance(), nullptr);
        s.run->Frames(1);
        EXPECT_TRUE(talk->isStartTalk());
        EXPECT_EQ(s.prefs().GetInt("language", -1), 1);
        EXPECT_FALSE(s.prefs().HasKey("stringType"));
        EXPECT_EQ(TableMgr::Instance()->stringTable.getLanguage(), eSTRING_TYPE::JAP);
    }
    Start s(dir, "IntroScene", "ja");
    EXPECT_EQ(UILanguageDlg::Instance(), nullptr);
}

TEST_F(Options, TheBookShowsABandPassedAndHidesOneNotReached) {
    Start s(dir, "MainScene");
    GameInfoMgr::Instance()->gameData.SetStrengthenGrade(30);  // band 1 passed, band 2 not
    s.OpenOptions();
    s.Tap("*/UIOptionDlg/btnBook");
    s.run->Frames(30);
    UIBookDlg* book = UIBookDlg::Instance();
    ASSERT_NE(book, nullptr);
    const StringTable& texts = TableMgr::Instance()->stringTable;
    EXPECT_EQ(s.Label("*/UIBookDlg/textGrade"), "+1 ~ +29");
    EXPECT_EQ(s.Label("*/UIBookDlg/textName"), texts.GetText(2001));
    ASSERT_NE(book->getAttachObject(), nullptr);
    EXPECT_TRUE(book->getAttachObject()->gameObject()->activeSelf());
    EXPECT_FALSE(s.Shown("*/UIBookDlg/imageUnknown"));

    s.Tap("*/UIBookDlg/btnRight");
    EXPECT_EQ(s.Label("*/UIBookDlg/textGrade"), "+30 ~ +59");
    EXPECT_EQ(s.Label("*/UIBookDlg/textName"), texts.GetText(UIBookDlg::kUnknownText));
    EXPECT_EQ(book->getAttachObject(), nullptr);
    EXPECT_TRUE(s.Shown("*/UIBookDlg/imageUnknown"));

    // The left arrow is off on page 1 and the right one on page 130; each does nothing there.
    EXPECT_TRUE(book->btnLeft->interactable());
    s.Tap("*/UIBookDlg/btnLeft");
    EXPECT_EQ(book->getIndex(), 1);
    EXPECT_FALSE(book->btnLeft->interactable());
    EXPECT_TRUE(book->btnRight->interactable());
    book->OnClickLeft();
    EXPECT_EQ(book->getIndex(), 1);
    for (int i = 0; i < 128; ++i) book->OnClickRight();
    EXPECT_EQ(book->getIndex(), 129);
    EXPECT_TRUE(book->btnRight->interactable());
    s.Tap("*/UIBookDlg/btnRight");
    EXPECT_EQ(book->getIndex(), 130);
    EXPECT_EQ(s.Label("*/UIBookDlg/textGrade"), "+3870 ~ +3899");
    EXPECT_FALSE(book->btnRight->interactable());
    EXPECT_TRUE(book->btnLeft->interactable());
    book->OnClickRight();
    EXPECT_EQ(book->getIndex(), 130);

    s.Tap("*/UIBookDlg/btnClose");
    EXPECT_EQ(UIBookDlg::Instance(), nullptr);
    EXPECT_NE(UIOptionDlg::Instance(), nullptr);  // the options stay under it
}

TEST_F(Options, TheTalkRevealsByTheTenthNextPlaysOnSkipEndsAndTheNextStartTellsTheNextGroup) {
    {
        Start s(dir, "IntroScene", "en");
        const TalkTable& talk = TableMgr::Instance()->talkTable;
        UITalkDlg* dlg = s.Find("*/introDlg/talkDlg")->GetComponent<UITalkDlg>();
        ASSERT_TRUE(dlg->isStartTalk());
        EXPECT_EQ(dlg->getGroupIdx(), 1);
        const std::string first = talk.GetRecord(1)->at(1).getDest();
        // 30 frames of 1/60 s: the first character in the first frame, then one every 0.1 s.
        const std::string shown = s.Label("*/talkDlg/textTalk");
        EXPECT_EQ(shown, first.substr(0, shown.size()));
        EXPECT_GE(shown.size(), 4u);
        EXPECT_LE(shown.size(), 6u);
        EXPECT_FALSE(s.Shown("*/talkDlg/btnNext"));  // only once the line is whole
        s.run->Frames(1);
        const size_t before = s.Label("*/talkDlg/textTalk").size();
        s.run->Frames(6);  // 0.1 s
        EXPECT_EQ(s.Label("*/talkDlg/textTalk").size(), before + 1);

        s.run->Frames(static_cast<int>(first.size()) * 6 + 12);
        EXPECT_EQ(s.Label("*/talkDlg/textTalk"), first);
        ASSERT_TRUE(s.Shown("*/talkDlg/btnNext"));
        s.Tap("*/talkDlg/btnNext");
        EXPECT_EQ(dlg->getIndex(), 2);
        s.run->Frames(1);
        EXPECT_EQ(s.Label("*/talkDlg/textTalk"), talk.GetRecord(1)->at(2).getDest().substr(0, 1));

        s.Tap("*/talkDlg/btnSkip");
        EXPECT_FALSE(dlg->isStartTalk());
        EXPECT_FALSE(s.Shown("*/talkDlg/talkPanel"));
        EXPECT_EQ(s.prefs().GetInt("talkGroupIdx", -1), 2);
    }
    Start s(dir, "IntroScene", "en");
    const TalkTable& talk = TableMgr::Instance()->talkTable;
    UITalkDlg* dlg = s.Find("*/introDlg/talkDlg")->GetComponent<UITalkDlg>();
    EXPECT_TRUE(dlg->isStartTalk());
    EXPECT_EQ(dlg->getGroupIdx(), 2);
    const std::string shown = s.Label("*/talkDlg/textTalk");
    EXPECT_EQ(shown, talk.GetRecord(2)->at(1).getDest().substr(0, shown.size()));
}

// A tap on the panel finishes the line being typed, the next tap goes on; the buttons sit inside
// the panel's border.
TEST_F(Options, ATapOnTheTalkFinishesTheLineAndTheNextTapGoesOn) {
    Start s(dir, "IntroScene", "en");
    const TalkTable::Group& group = *TableMgr::Instance()->talkTable.GetRecord(1);
    UITalkDlg* dlg = s.Find("*/introDlg/talkDlg")->GetComponent<UITalkDlg>();
    const std::string first = group.at(1).getDest();
    ASSERT_LT(s.Label("*/talkDlg/textTalk").size(), first.size());
    s.Tap("*/talkDlg/talkPanel");
    EXPECT_EQ(s.Label("*/talkDlg/textTalk"), first) << "the whole line at once";
    EXPECT_EQ(dlg->getIndex(), 1);
    s.run->Frames(1);
    EXPECT_TRUE(s.Shown("*/talkDlg/btnNext"));
    EXPECT_EQ(s.Label("*/talkDlg/textTalk"), first) << "the finished reveal does not start over";
    s.Tap("*/talkDlg/talkPanel");
    EXPECT_EQ(dlg->getIndex(), 2);
    s.run->Frames(1);
    EXPECT_EQ(s.Label("*/talkDlg/textTalk"), group.at(2).getDest().substr(0, 1));

    const platform::Rect panel = s.Find("*/talkDlg/talkPanel")->GetComponent<platform::Image>()->WorldRect();
    for (const char* button : {"*/talkDlg/btnNext", "*/talkDlg/btnSkip"}) {
        const platform::Rect r = s.Find(button)->GetComponent<platform::Image>()->WorldRect();
        SCOPED_TRACE(button);
        // Rects are centre and size: the margin on each side, the 4 px a pressed button drops included.
        EXPECT_GE((panel.w - r.w) / 2 - std::abs(r.x - panel.x), 10);
        EXPECT_GE((panel.h - r.h) / 2 - std::abs(r.y - panel.y) - 4, 10);
    }
}

// Finishing a group line by line also moves the story on, and the character's gestures play.
TEST_F(Options, TheLastNextEndsTheGroupAndTheSmithGesturesThenIdles) {
    Start s(dir, "IntroScene", "en");
    UITalkDlg* dlg = s.Find("*/introDlg/talkDlg")->GetComponent<UITalkDlg>();
    const TalkTable::Group& group = *TableMgr::Instance()->talkTable.GetRecord(1);
    EXPECT_TRUE(dlg->charAnimator->IsPlaying(group.at(1).aniName));
    for (size_t line = 1; line <= group.size(); ++line) {
        s.run->Frames(static_cast<int>(group.at(static_cast<int32_t>(line)).getDest().size()) * 6 + 12);
        ASSERT_TRUE(s.Shown("*/talkDlg/btnNext")) << line;
        s.Tap("*/talkDlg/btnNext");
    }
    EXPECT_FALSE(dlg->isStartTalk());
    EXPECT_EQ(s.prefs().GetInt("talkGroupIdx", -1), 2);
    s.run->Frames(120);
    EXPECT_TRUE(dlg->charAnimator->IsPlaying(UITalkDlg::kIdleAnimation));
}

// The rows of buttons a build has no address for close up: the rows shown stand one under the
// other with the gaps they were built with, none overlaps another, and the panel (centred) shrinks
// by what the hidden rows took. Signed out, the cloud copy's row (116 with its gap) and the move's (110) are
// hidden too.
TEST_F(Options, HiddenLinkRowsLeaveNoHoleAndThePanelShrinksToFit) {
    struct Case {
        const char* name;
        std::array<std::string, UIOptionDlg::kLinkCount> urls;
        float height;  // of the panel, built 1200
    };
    const std::string u = "https://pages.example/anvil";
    const Case cases[] = {
        {"every address", {u, u, u, u, u}, 974},
        {"none but the review page", {"", "", "", "", ""}, 794},
        {"one other game", {"", "", "", u, ""}, 884},
        {"the social page alone", {"", u, "", "", ""}, 884},
    };
    const auto saved = UIOptionDlg::linkUrls;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIOptionDlg::linkUrls = c.urls;
        Start s(dir, "MainScene", "en");
        s.OpenOptions();
        UIOptionDlg* dlg = UIOptionDlg::Instance();
        ASSERT_NE(dlg, nullptr);
        ASSERT_NE(dlg->panel, nullptr);
        EXPECT_EQ(dlg->panel->size.y, c.height);
        EXPECT_EQ(dlg->panel->gameObject()->localPosition.y, 0);
        struct Span {
            std::string name;
            float top, bottom;
        };
        std::vector<Span> spans;
        const platform::GameObject* p = dlg->panel->gameObject();
        for (size_t i = 0; i < p->childCount(); ++i) {
            const platform::GameObject* o = p->child(i);
            const auto* w = o->GetComponent<platform::Widget>();
            if (!o->activeSelf() || !w) continue;
            const float y = o->localPosition.y;
            spans.push_back({o->name(), y + w->size.y / 2, y - w->size.y / 2});
            EXPECT_LE(spans.back().top, c.height / 2) << o->name();
            EXPECT_GE(spans.back().bottom, -c.height / 2) << o->name();
        }
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.top > b.top; });
        // Side by side in one row, or the lower one wholly below with no more than the widest gap
        // the screen was built with between them.
        float lowest = spans.front().bottom;
        for (size_t i = 1; i < spans.size(); ++i) {
            const Span& s2 = spans[i];
            if (s2.top > lowest) {
                EXPECT_LE(s2.bottom, spans[i - 1].top) << s2.name;
                lowest = std::min(lowest, s2.bottom);
                continue;
            }
            EXPECT_LE(lowest - s2.top, 50) << "a hole above " << s2.name;
            lowest = s2.bottom;
        }
        EXPECT_EQ(s.Shown("*/UIOptionDlg/textLinks"), true);
        EXPECT_EQ(spans.back().name, "textVersion");
    }
    UIOptionDlg::linkUrls = saved;
}
