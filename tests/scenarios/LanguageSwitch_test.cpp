// One language at a time: the player switches among Korean, Japanese and English on every screen,
// on a new game and in a late game, and every label shown, open when the switch is made or opened
// after it, reads in the chosen language alone.
//
// How a text's language is told: Hangul is Korean; kana and kanji are Japanese; Latin letters are
// English. Digits, signs ("+", "%", "~", "/", ":") and punctuation belong to every language. In
// Korean and Japanese a few Latin words are the languages' own usage and pass: "Lv" and "HP" (the
// translators write them so), the game's name, and a lone "x" before a number (a count). Proper
// names pass in any language: each language's own name on the language screen, a player's name in
// the rank list, the names of the works the credits list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "castles/CastleManagement.h"
#include "core/GameDataManagement.h"
#include "core/InvenManagement.h"
#include "events/EventManagement.h"
#include "events/UIEventDlg.h"
#include "game/GameInfoMgr.h"
#include "game/UILanguageDlg.h"
#include "online/UINickNameDlg.h"
#include "online/UIRankList.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Utf8.h"
#include "platform/Widgets.h"
#include "store/UIDayCheckDlg.h"
#include "store/UIInappDlg.h"
#include "support/TestRun.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "weapons/UIStrengthenDlg.h"
#include "work/WorkManagement.h"

using namespace anvil;
using testing_support::TestRun;

namespace {

enum class Lang { ko, ja, en };
const char* Code(Lang l) { return l == Lang::ko ? "ko" : l == Lang::ja ? "ja" : "en"; }

bool IsHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}
bool IsKanaOrKanji(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
}
bool IsLatin(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The part of `text` that belongs to another language than `lang`, or "" when it has none.
std::string ForeignPart(Lang lang, std::string_view text) {
    std::string word;  // the Latin word being read
    auto latinWordForeign = [&](char32_t next) {
        if (word.empty() || lang == Lang::en) return false;
        if (word == "Lv" || word == "HP" || word == "Anvil") return false;
        return !(word == "x" && next >= '0' && next <= '9');
    };
    for (size_t at = 0; at <= text.size();) {
        char32_t c = 0;
        size_t len = 1;
        if (at < text.size()) {
            const platform::utf8::Decoded d = platform::utf8::Next(text, at);
            c = d.cp;
            len = d.length;
        }
        if (IsLatin(c)) {
            word += static_cast<char>(c);
        } else {
            if (latinWordForeign(c)) return word;
            word.clear();
            std::string ch(text.substr(at, at < text.size() ? len : 0));
            if (IsHangul(c) && lang != Lang::ko) return ch;
            if (IsKanaOrKanji(c) && lang != Lang::ja) return ch;
        }
        at += len;
    }
    return "";
}

TEST(LanguageSwitch, TheRuleTellsEachLanguageApart) {
    struct Case {
        Lang lang;
        const char* text;
        const char* foreign;
    };
    const Case cases[] = {
        {Lang::ko, "강화 +3725", ""}, {Lang::ko, "Lv.50 최대", ""}, {Lang::ko, "x1,000", ""},
        {Lang::ko, "98경7654조", ""}, {Lang::ko, "Max HP", "Max"},  {Lang::ko, "cri : 20~40", "cri"},
        {Lang::ko, "ゴールド", "ゴ"}, {Lang::ja, "最大HP", ""},     {Lang::ja, "Lv.999 [MAX]", "MAX"},
        {Lang::ja, "골드", "골"},     {Lang::ja, "OK", "OK"},       {Lang::en, "Gold Shop", ""},
        {Lang::en, "+3,725 12%", ""}, {Lang::en, "확인", "확"},     {Lang::en, "決定", "決"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForeignPart(c.lang, c.text), c.foreign) << Code(c.lang) << " " << c.text;
}

std::string PathOf(const platform::GameObject* o) {
    std::string path = o->name();
    for (const platform::GameObject* p = o->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

bool IsProperName(const std::string& path, const std::string& text) {
    // The credits name the works used, in their own spelling.
    if (text == Tables::Get<StringTable>().GetText(1496)) return true;
    for (std::string_view n : {"UILanguageDlg/btnKor/text", "UILanguageDlg/btnJap/text",
                               "UILanguageDlg/btnEng/text", "UINickNameDlg/panel/field/text"})
        if (path.ends_with(n)) return true;
    return false;
}

class Tour {
public:
    Tour(TestRun& run, Lang start) : m_run(run), m_lang(start) {}

    // Every label shown now that reads in another language than the one in effect, as
    // "screen: path "text"".
    void Look(const std::string& screen) {
        std::vector<const platform::Text*> labels;
        m_run.engine().ForEachRoot(
            [&](platform::GameObject* root) { root->GetComponentsInChildren(labels, false); });
        for (const platform::Text* t : labels) {
            if (!t->enabled() || t->text.empty()) continue;
            const std::string path = PathOf(t->gameObject());
            if (IsProperName(path, t->text)) continue;
            const std::string foreign = ForeignPart(m_lang, t->text);
            if (!foreign.empty())
                failures.push_back(std::string(Code(m_lang)) + " " + screen + ": " + path + " \"" + t->text +
                                   "\"");
        }
    }

    // The next language in the order ko -> ja -> en -> ko, chosen on the language screen opened in
    // front of whatever is shown.
    void Switch() {
        m_lang = m_lang == Lang::ko ? Lang::ja : m_lang == Lang::ja ? Lang::en : Lang::ko;
        UILanguageDlg::OpenDlg();
        m_run.Frames(2);
        const char* button = m_lang == Lang::ko   ? "*/UILanguageDlg/btnKor"
                             : m_lang == Lang::ja ? "*/UILanguageDlg/btnJap"
                                                  : "*/UILanguageDlg/btnEng";
        EXPECT_TRUE(m_run.Press(button)) << button;
        m_run.Frames(2);
    }

    // Opens a screen, looks at it, switches the language twice looking after each switch (so it
    // is seen in all three), and closes it again. A message box stands in front of the options, so
    // no switch is made while one is shown: it is looked at in the language it opened in.
    void Visit(const std::string& screen, const std::function<void()>& open,
               const std::function<void()>& close) {
        open();
        m_run.Frames(3);
        Look(screen);
        for (int i = 0; i < 2 && !m_run.Find("*/MsgBox"); ++i) {
            Switch();
            Look(screen);
        }
        if (close) close();
        m_run.Frames(3);
    }

    // Back, and a message box it brought up (the question whether to quit) answered No.
    void Back() {
        m_run.engine().input().BackKey();
        m_run.Frames(2);
        if (m_run.Find("*/MsgBox"))
            m_run.Press("*/MsgBox/panel/btnCancel") || m_run.Press("*/MsgBox/panel/btnCenterOk");
        m_run.Frames(2);
    }

    std::vector<std::string> failures;

private:
    TestRun& m_run;
    Lang m_lang;
};

void LateGame() {
    GameInfoMgr& g = *GameInfoMgr::Instance();
    g.gameData.SetGold(987'654'321'987'654'321);
    g.gameData.SetCash(9'999'999);
    g.gameData.SetStrengthenGrade(3725);
    InvenManagement& inven = g.invenData;
    inven.SetItem(InvenData(0, 1000, 99'999, 1));
    inven.SetItem(InvenData(1, 1001, 99'999, 1));
    inven.SetItem(InvenData(2, 1004, 99'999, 1));
    CastleManagement& castles = g.castleData;
    for (size_t i = 0; i < castles.getDataList().size(); ++i)
        castles.GetData(static_cast<int32_t>(i))->level = CastleData::kMaxLevel;
    castles.haveHavelevel = CastleManagement::kMaxStorageLevel;
    WorkManagement& work = g.workData;
    work.enemy_level = 9999;
    work.hp_level = 999;
    work.cri_level = 999;
    work.dragon_level_fire = work.dragon_level_ice = work.dragon_level_land = 50;
    work.dragon_level_silver = work.dragon_level_steel = 50;
}

void TourTheMainScene(TestRun& run, Tour& tour) {
    auto back = [&] { tour.Back(); };
    auto tap = [&](const char* path) { return [&run, path] { EXPECT_TRUE(run.Press(path)) << path; }; };
    tour.Visit("forge", tap("*/tabForge"), nullptr);
    tour.Visit(
        "weapon picker", [] { UIStrengthenDlg::Instance()->OnClickInven(); }, back);
    tour.Visit(
        "break dialog", [] { UIStrengthenDlg::Instance()->destoryDlg->Open(3); }, back);
    tour.Visit("castles", tap("*/tabCastle"), nullptr);
    tour.Visit("events", tap("*/tabEvents"), nullptr);
    tour.Visit(
        "event offer", [] { UIEventInappDlg::OpenDlg(); }, back);
    tour.Visit("work", tap("*/tabWork"), nullptr);
    tour.Visit("shop", tap("*/tabShop"), nullptr);
    tour.Visit("missions", tap("*/btnOpen"), back);
    tour.Visit("options", tap("*/btnOption"), nullptr);
    tour.Visit("weapon book", tap("*/UIOptionDlg/btnBook"), back);
    tour.Visit("credits", tap("*/UIOptionDlg/btnCredits"), back);
    back();
    tour.Visit(
        "cash page", [] { UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH); }, nullptr);
    tour.Visit("gold page", tap("*/toggleGold"), nullptr);
    tour.Visit("time page", tap("*/toggleTime"), back);
    tour.Visit(
        "daily check", [] { UIDayCheckDlg::OpenDlg(); }, back);
    tour.Visit(
        "rank list", [] { UIRankListDlg::OpenDlg(); }, back);
    tour.Visit(
        "nickname", [] { UINickNameDlg::OpenDlg(); }, back);
    tour.Visit(
        "quit box", [&run] { run.engine().input().BackKey(); },
        [&run] { run.Press("*/MsgBox/panel/btnCancel"); });
}

void Report(const Tour& tour) {
    std::string all;
    for (const std::string& f : tour.failures) all += "  " + f + "\n";
    EXPECT_TRUE(tour.failures.empty()) << tour.failures.size() << " labels in another language:\n" << all;
}

TEST(LanguageSwitch, EveryScreenOfANewGameFollowsEverySwitch) {
    AppOptions o = testing_support::MainOptions();
    o.language = "ko";
    TestRun run(o);
    run.Frames(3);
    Tour tour(run, Lang::ko);
    TourTheMainScene(run, tour);
    Report(tour);
}

TEST(LanguageSwitch, EveryScreenOfALateGameFollowsEverySwitch) {
    AppOptions o = testing_support::MainOptions();
    o.language = "en";
    TestRun run(o);
    run.Frames(3);
    LateGame();
    Tour tour(run, Lang::en);
    tour.Visit(
        "forge", [&] { run.Press("*/tabCastle"); }, nullptr);
    TourTheMainScene(run, tour);
    Report(tour);
}

TEST(LanguageSwitch, TheDiceSceneFollowsEverySwitch) {
    AppOptions o = testing_support::MainOptions();
    o.scene = "DiceScene";
    o.language = "ja";
    TestRun run(o);
    run.Frames(5);
    Tour tour(run, Lang::ja);
    tour.Visit(
        "dice", [] {}, nullptr);
    Report(tour);
}

}  // namespace
