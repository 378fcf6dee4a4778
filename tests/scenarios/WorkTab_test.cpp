// The work tab before, during and after a battle, in each language: the hero and the enemy stand on
// the field before the fight, the labels are the language's texts with their numbers written with
// separators, and the speaker's line follows the battle (before it, under way, won, lost); a
// language chosen later reaches the labels too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Define.h"
#include "core/InvenManagement.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "game/UILanguageDlg.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"
#include "support/LabelFit.h"
#include "support/TestRun.h"
#include "ui/UITalkText.h"
#include "work/ActorPuppet.h"
#include "work/BattleActors.h"
#include "work/UIWorkDlg.h"
#include "work/WorkManagement.h"

using namespace anvil;
using testing_support::TestRun;
using eSTATE = WorkManagement::eSTATE;

namespace {

std::string T(int32_t n) { return TableMgr::Instance()->stringTable.GetText(n); }
std::string N(int64_t n) { return MathUtil::GetlongGoldString(n); }

class WorkTab {
public:
    explicit WorkTab(const char* language) : run(Options(language)) {
        run.Frames(5);
        GameInfoMgr::Instance()->invenData.SetItem(
            InvenData(0, Define::GetStgItemRecord(100)->index, 1, 100));
        work.hp_level = 400;  // hit points in the hundreds of thousands: separators show
        Tap("*/tabWork");
        run.Frames(30);
        dlg = UIWorkDlg::Instance();
    }

    TestRun run;
    WorkManagement& work = GameInfoMgr::Instance()->workData;
    UIWorkDlg* dlg = nullptr;

    static AppOptions Options(const char* language) {
        AppOptions o = testing_support::MainOptions();
        o.language = language;
        return o;
    }
    void Tap(const std::string& path) {
        platform::GameObject* o = platform::FindPath(run.engine(), path);
        ASSERT_NE(o, nullptr) << path;
        auto* s = o->GetComponentInChildren<platform::Selectable>();
        ASSERT_NE(s, nullptr) << path;
        s->Click();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) run.engine().Frame(0.0625f);
    }
    void StepWhile(eSTATE state) {
        for (int i = 0; i < 4000 && work.getBattleState() == state; ++i) Step();
    }
    std::string Label(platform::Text* t) { return t ? t->text : std::string("(no label)"); }
    std::string Talk() { return dlg->talkText->fullText(); }
    float X(platform::Component* actor) { return actor->gameObject()->WorldPosition().x; }
    bool FacesLeft(platform::Component* actor) {
        return actor->gameObject()->GetComponent<VisualController>()->isFacingLeft;
    }
    bool Stands(platform::Component* actor) {
        return actor && actor->gameObject()->activeInHierarchy() &&
               !actor->gameObject()->GetComponent<Alive>()->IsDead() &&
               !actor->gameObject()->GetComponent<Walker>()->enabled();
    }
    // Both actors stand idle at their battle places, facing each other.
    void ExpectStaged(const std::string& where) {
        HeroEntity* hero = dlg->getHeroEntity();
        MinionEntity* enemy = dlg->getSelectEntity();
        ASSERT_NE(hero, nullptr) << where;
        ASSERT_NE(enemy, nullptr) << where;
        EXPECT_TRUE(Stands(hero)) << where;
        EXPECT_TRUE(Stands(enemy)) << where;
        EXPECT_NEAR(X(hero), dlg->playerPosition_battle->WorldPosition().x, 0.01f) << where;
        EXPECT_NEAR(X(enemy), dlg->enemyPosition_batlle->WorldPosition().x, 0.01f) << where;
        EXPECT_FALSE(FacesLeft(hero)) << where;
        EXPECT_TRUE(FacesLeft(enemy)) << where;
    }
    // The labels in the language of the run, with separated numbers.
    void ExpectLabels(const std::string& where) {
        const std::string max = N(work.GetMaxHp_Player());
        EXPECT_NE(max.find(','), std::string::npos) << where << " " << max;
        if (work.getBattleState() != eSTATE::BATTLE) {
            EXPECT_EQ(Label(dlg->textHp_player), max + "/" + max) << where;
        }
        EXPECT_EQ(Label(dlg->textHpLevel_dest),
                  StringFormat::Format(T(1320), {MathUtil::GetMoney(work.GetMaxHp_Player())}))
            << where;
        EXPECT_EQ(Label(dlg->textHpLevel), StringFormat::Format(T(3306), {N(work.hp_level)})) << where;
        EXPECT_EQ(Label(dlg->textCri),
                  StringFormat::Format(T(3302), {N(work.GetCri_value()), N(work.GetCri_value_max())}))
            << where;
        EXPECT_EQ(Label(dlg->textAttack_enemy),
                  StringFormat::Format(T(3304),
                                       {N(work.GetAttackAmount_enemy()), N(work.GetMaxAttackAmount_enemy())}))
            << where;
        EXPECT_EQ(Label(dlg->textAttack_player),
                  StringFormat::Format(T(3300), {N(work.GetAttackAmount_player())}))
            << where;
        const size_t look = UIWorkDlg::EnemyTemplateIndex(work.enemy_level, dlg->enemyObject.size());
        EXPECT_EQ(Label(dlg->textLevel_enemy),
                  StringFormat::Format(T(3308), {T(3330 + static_cast<int32_t>(look)), N(work.enemy_level)}))
            << where;
    }
};

TEST(WorkTabScenario, BeforeDuringAndAfterABattleInEveryLanguage) {
    for (const auto& language : testing_support::kLayoutLanguages) {
        SCOPED_TRACE(language.code);
        WorkTab tab(language.code);
        WorkManagement& work = tab.work;
        UIWorkDlg* dlg = tab.dlg;
        ASSERT_NE(dlg, nullptr);

        // Before: both stand on the field; without a weapon the smith asks for one.
        tab.ExpectStaged("before");
        EXPECT_EQ(tab.Talk(), T(1322));
        tab.ExpectLabels("before");
        tab.Tap("*/workDlg/item0");
        EXPECT_EQ(tab.Talk(), T(1326));
        auto* puppet = dlg->getHeroEntity()->gameObject()->GetComponent<ActorPuppet>();
        EXPECT_TRUE(puppet->weapon->gameObject()->activeSelf()) << "the hero holds the chosen weapon";

        // During: the fight starts where they stand, and the line says so.
        tab.Tap("*/workDlg/btnClick");
        ASSERT_EQ(work.getBattleState(), eSTATE::BATTLE);
        tab.Step();
        EXPECT_NEAR(tab.X(dlg->getHeroEntity()), dlg->playerPosition_battle->WorldPosition().x, 0.01f);
        EXPECT_NEAR(tab.X(dlg->getSelectEntity()), dlg->enemyPosition_batlle->WorldPosition().x, 0.01f);
        EXPECT_FALSE(tab.FacesLeft(dlg->getHeroEntity()));
        EXPECT_TRUE(tab.FacesLeft(dlg->getSelectEntity()));
        EXPECT_EQ(tab.Talk(), T(3310));
        tab.ExpectLabels("during");
        const std::string hp = tab.Label(dlg->textHp_player);
        EXPECT_EQ(hp, N(work.getHp_player()) + "/" + N(work.GetMaxHp_Player()));

        // After a win: the line names the reward; after taking it the next enemy walks in.
        tab.StepWhile(eSTATE::BATTLE);
        ASSERT_EQ(work.getBattleState(), eSTATE::RESULT_SUCCESS);
        const int64_t reward = work.GetReward_Gold();
        EXPECT_EQ(tab.Talk(), StringFormat::Format(T(3313), {MathUtil::GetMoney(reward)}));
        tab.Tap("*/workDlg/btnReceive");
        EXPECT_EQ(tab.Talk(), StringFormat::Format(T(1014), {MathUtil::GetMoney(reward)}));
        MinionEntity* next = dlg->getSelectEntity();
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->gameObject()->GetComponent<Alive>()->IsDead());
        EXPECT_GT(tab.X(next), dlg->enemyPosition_batlle->WorldPosition().x) << "it comes in from the right";
        tab.Step(60);
        tab.ExpectStaged("after a win");
        tab.ExpectLabels("after a win");

        // After a loss: the line says what is left to do; confirming brings a standing hero back.
        work.hp_level = 1;
        work.enemy_level = 3000;
        dlg->ResetData();
        tab.Tap("*/workDlg/btnClick");
        ASSERT_EQ(work.getBattleState(), eSTATE::BATTLE);
        tab.StepWhile(eSTATE::BATTLE);
        ASSERT_EQ(work.getBattleState(), eSTATE::RESULT_FAILED);
        EXPECT_EQ(tab.Talk(), T(3314));
        EXPECT_TRUE(dlg->getHeroEntity()->gameObject()->GetComponent<Alive>()->IsDead());
        tab.Tap("*/workDlg/btnFailed");
        ASSERT_EQ(work.getBattleState(), eSTATE::READY);
        EXPECT_EQ(tab.Talk(), T(1326));
        tab.Step(60);
        tab.ExpectStaged("after a loss");
        work.hp_level = 400;
        dlg->ResetData();
        tab.ExpectLabels("after a loss");
    }
}

TEST(WorkTabScenario, AnAutomaticRunAndTheBuffsSayTheirOwnLines) {
    WorkTab tab("en");
    tab.Tap("*/workDlg/item0");
    tab.Tap("*/workDlg/btnAutoAttack");
    ASSERT_EQ(tab.work.getBattleState(), eSTATE::BATTLE);
    EXPECT_EQ(tab.Talk(), "Auto battle! Every win pays at once.");
    tab.work.SetAttackBuff(12);
    tab.work.SetCriBuff(3456);
    tab.work.SetDefBuff(7);
    tab.Step();
    const WorkManagement& w = tab.work;
    EXPECT_EQ(tab.Label(tab.dlg->textAttack_player),
              "Attack " + N(w.GetAttackAmount_player()) + " (+" + N(w.GetAttackAmount_player_buff()) + ")");
    EXPECT_EQ(tab.Label(tab.dlg->textCri), "Critical +" + N(w.GetCri_value()) + "–" +
                                               N(w.GetCri_value_max()) + " (+" + N(w.GetCriBuff()) + ")");
    EXPECT_EQ(tab.Label(tab.dlg->textAttack_enemy), "Enemy hits " + N(w.GetAttackAmount_enemy()) + "–" +
                                                        N(w.GetMaxAttackAmount_enemy()) + " (−" +
                                                        N(w.GetAttackAmount_enemy_buff()) + ")");
}

TEST(WorkTabScenario, ALanguageChosenLaterReachesEveryLabel) {
    WorkTab tab("en");
    tab.Tap("*/workDlg/item0");
    StringTable& texts = TableMgr::Instance()->stringTable;
    // Chosen with the tab open, then with it closed and opened again.
    texts.SetStringType(eSTRING_TYPE::JAP);
    UILanguageDlg::ResetText();
    tab.Step();
    tab.ExpectLabels("ja, open");
    EXPECT_EQ(tab.Talk(), T(1326));
    EXPECT_EQ(tab.Talk().find("All set"), std::string::npos);
    tab.Tap("*/tabForge");
    tab.Step(30);
    texts.SetStringType(eSTRING_TYPE::KOR);
    UILanguageDlg::ResetText();
    tab.Tap("*/tabWork");
    tab.Step(30);
    tab.ExpectLabels("ko, opened again");
    EXPECT_EQ(tab.Talk(), T(1326));
}

}  // namespace
