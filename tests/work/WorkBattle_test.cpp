// Work battles on the main scene's work panel, frame by frame: the walk in, the first blows at
// 3.0 s (+0.4 s wind-up), the action button's second, the blow lost to a hit during its wind-up,
// a win paid once, a loss with give-up and the paid reset, and the level-ups' shortage path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/Define.h"
#include "core/MathUtil.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "support/TestRun.h"
#include "ui/UITalkText.h"
#include "work/ActorPuppet.h"
#include "work/BattleActors.h"
#include "work/UIPannelMgr.h"
#include "work/UIWorkDlg.h"
#include "work/WorkManagement.h"

using namespace anvil;
using testing_support::TestRun;
using eSTATE = WorkManagement::eSTATE;

using testing_support::MainOptions;

namespace {

constexpr float kDt = 0.0625f;  // exact in binary: 48 frames make 3.0 s

class WorkBattle : public ::testing::Test {
protected:
    TestRun run{MainOptions()};
    WorkManagement& work = GameInfoMgr::Instance()->workData;
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    UIWorkDlg* dlg = nullptr;

    void SetUp() override {
        run.Frames(5);
        auto& inven = GameInfoMgr::Instance()->invenData;
        inven.SetItem(InvenData(0, Define::GetStgItemRecord(100)->index, 1, 100));
        Tap("*/tabWork");
        run.Frames(30);
        dlg = UIWorkDlg::Instance();
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(dlg->isOpen());
    }
    void Tap(const std::string& path) {
        platform::GameObject* o = platform::FindPath(run.engine(), path);
        ASSERT_NE(o, nullptr) << path;
        auto* s = o->GetComponentInChildren<platform::Selectable>();
        ASSERT_NE(s, nullptr) << path;
        s->Click();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) run.engine().Frame(kDt);
    }
    Fighter* HeroFighter() { return dlg->getHeroEntity()->gameObject()->GetComponent<Fighter>(); }
    Fighter* EnemyFighter() { return dlg->getSelectEntity()->gameObject()->GetComponent<Fighter>(); }
    Walker* HeroWalker() { return dlg->getHeroEntity()->gameObject()->GetComponent<Walker>(); }
    Walker* EnemyWalker() { return dlg->getSelectEntity()->gameObject()->GetComponent<Walker>(); }
    // Frames until both actors stand at their battle positions.
    void WalkIn() {
        for (int i = 0; i < 200 && (HeroWalker()->enabled() || EnemyWalker()->enabled()); ++i) Step();
        ASSERT_FALSE(HeroWalker()->enabled());
    }
    // Frames until `f` has landed `n` blows; -1 when it does not within the limit.
    int FramesUntilLanded(Fighter* f, int n, int limit = 400) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (f->landedCount() >= n) return i;
        }
        return -1;
    }
};

TEST_F(WorkBattle, AManualBattleStrikesOnTheClockAndPaysOnceWhenReceived) {
    // Without a chosen weapon the start is refused with a line.
    Tap("*/workDlg/btnClick");
    EXPECT_EQ(work.getBattleState(), eSTATE::READY);
    EXPECT_EQ(dlg->talkText->fullText(), "Pick a weapon from storage first!");

    Tap("*/workDlg/item0");
    EXPECT_EQ(work.selectWeapon_slot, 0);
    Tap("*/workDlg/btnClick");
    ASSERT_EQ(work.getBattleState(), eSTATE::BATTLE);
    EXPECT_EQ(work.getHp_enemy(), 200);
    WalkIn();
    // Both wait 3.0 s (48 frames, counted from the frame the walk ended) and wind up 0.4 s
    // (7 frames): the hero's blow lands in the same frame as the enemy's, the hero first.
    const int heroFrames = FramesUntilLanded(HeroFighter(), 1);
    EXPECT_GE(heroFrames, 48 + 6);
    EXPECT_LE(heroFrames, 48 + 7);
    EXPECT_EQ(EnemyFighter()->landedCount(), 1);
    EXPECT_EQ(work.getHp_player(), work.GetMaxHp_Player() - 1);  // a level-1 enemy hits for exactly 1
    EXPECT_LT(work.getHp_enemy(), 200 - 119);

    // Blow after blow until the enemy falls; the reward waits for the button.
    purse.SetGold(0);
    for (int i = 0; i < 3000 && work.getBattleState() == eSTATE::BATTLE; ++i) Step();
    ASSERT_EQ(work.getBattleState(), eSTATE::RESULT_SUCCESS);
    EXPECT_EQ(work.enemy_level, 2);
    EXPECT_TRUE(dlg->getSelectEntity()->gameObject()->GetComponent<Alive>()->IsDead());
    EXPECT_EQ(purse.getGold(), 0);
    EXPECT_TRUE(platform::FindPath(run.engine(), "*/workDlg/btnReceive")->activeInHierarchy());
    // The first enemy pays the reward weight of every level (tunable 31).
    const int64_t reward = TableMgr::Instance()->etcTable.GetLong(31);
    Tap("*/workDlg/btnReceive");
    EXPECT_EQ(purse.getGold(), reward);
    EXPECT_EQ(work.getBattleState(), eSTATE::READY);
    EXPECT_EQ(dlg->talkText->fullText(), "You received " + MathUtil::GetlongGoldString(reward) + " gold!");
    dlg->OnClickReceive();  // in the wrong state now: nothing more
    EXPECT_EQ(purse.getGold(), reward);
}

TEST_F(WorkBattle, TheActionButtonAddsASecond) {
    Tap("*/workDlg/item0");
    Tap("*/workDlg/btnClick");
    WalkIn();
    Tap("*/workDlg/btnAction");
    // One second sooner: 2.0 s of waiting, then the wind-up, before the enemy has even started.
    const int frames = FramesUntilLanded(HeroFighter(), 1);
    EXPECT_GE(frames, 32 + 6);
    EXPECT_LE(frames, 32 + 7);
    EXPECT_EQ(EnemyFighter()->landedCount(), 0);
}

TEST_F(WorkBattle, AHitDuringTheHerosWindUpLosesTheBlow) {
    Tap("*/workDlg/item0");
    Tap("*/workDlg/btnClick");
    WalkIn();
    // The hero starts 0.25 s after the enemy: the enemy's blow lands 0.15 s into the hero's
    // wind-up, which it cuts off; the hero waits anew.
    dlg->getHeroEntity()->idleTime = -0.25f;
    EXPECT_GT(FramesUntilLanded(EnemyFighter(), 1), 0);
    EXPECT_EQ(work.getHp_player(), work.GetMaxHp_Player() - 1);
    Step(16);
    EXPECT_EQ(HeroFighter()->landedCount(), 0);
    EXPECT_FALSE(HeroFighter()->IsFighting());
    EXPECT_EQ(work.getHp_enemy(), 200);
    // Its next attack comes a full wait later.
    EXPECT_GT(FramesUntilLanded(HeroFighter(), 1), 16);
}

TEST_F(WorkBattle, GiveUpConfirmAndThePaidReset) {
    Tap("*/workDlg/item0");
    work.enemy_level = 40;
    Tap("*/workDlg/btnAutoAttack");
    ASSERT_EQ(work.getBattleState(), eSTATE::BATTLE);
    EXPECT_TRUE(work.isAutomatic);
    WalkIn();
    Tap("*/workDlg/btnResetEntityLevel_1");
    EXPECT_EQ(work.getBattleState(), eSTATE::RESULT_FAILED);
    EXPECT_FALSE(work.isAutomatic);
    EXPECT_TRUE(platform::FindPath(run.engine(), "*/workDlg/failedObject")->activeSelf());
    // The actors stay and stop attacking.
    const int landed = HeroFighter()->landedCount() + EnemyFighter()->landedCount();
    Step(200);
    EXPECT_LE(HeroFighter()->landedCount() + EnemyFighter()->landedCount(), landed + 2);

    // The reset asks first; with 5 gems exactly it leaves 0 and level 1.
    purse.SetCash(5);
    Tap("*/workDlg/btnResetEntityLevel");
    EXPECT_EQ(platform::FindPath(run.engine(), "*/MsgBox/panel/text")->GetComponent<platform::Text>()->text,
              "Spend 5 gems to restart from enemy level 1?");
    Tap("*/MsgBox/panel/btnOk");
    EXPECT_EQ(purse.getCash(), 0);
    EXPECT_EQ(work.enemy_level, 1);
    EXPECT_EQ(work.getBattleState(), eSTATE::READY);
}

TEST_F(WorkBattle, ALevelUpWithTooLittleGoldChangesNothingAndShowsItsPriceInTheShortageColour) {
    const int64_t hpPrice = work.GetHpUp_NeedGold(), criPrice = work.GetCri_NeedGold();
    ASSERT_GT(hpPrice, 0);
    purse.SetGold(hpPrice - 1);
    run.Frames(1);
    auto* cost =
        platform::FindPath(run.engine(), "*/workDlg/textHpLevel_cost")->GetComponent<platform::Text>();
    EXPECT_EQ(cost->color, dlg->shortageColor);
    Tap("*/workDlg/btnHpLevel");
    EXPECT_EQ(work.hp_level, 1);
    EXPECT_EQ(purse.getGold(), hpPrice - 1);
    purse.SetGold(hpPrice);
    run.Frames(1);
    EXPECT_EQ(cost->color, dlg->priceColor);
    purse.SetGold(criPrice);
    Tap("*/workDlg/btnCriLevel");
    EXPECT_EQ(work.cri_level, 2);
    EXPECT_EQ(purse.getGold(), 0);
    EXPECT_EQ(
        platform::FindPath(run.engine(), "*/workDlg/textCriLevel")->GetComponent<platform::Text>()->text,
        "Lv.2");
}

TEST_F(WorkBattle, ThePanelsShowAtMostTwoNumbersASecondPerSide) {
    auto* panels = UIPannelMgr::Instance();
    ASSERT_NE(panels, nullptr);
    for (int i = 0; i < 6; ++i) panels->Create("-", i, {1, 0, 0, 1});
    Step();  // the first after a quiet spell shows at once
    EXPECT_EQ(panels->queued(), 5u);
    Step(7);  // 0.4375 s
    EXPECT_EQ(panels->queued(), 5u);
    Step(1);  // 0.5 s
    EXPECT_EQ(panels->queued(), 4u);
    Step(16);  // one more second: two more
    EXPECT_EQ(panels->queued(), 2u);
}

TEST_F(WorkBattle, ACriticalHitShakesTheStruckEnemysPicturesAndTheyComeBackToTheirPlace) {
    Tap("*/workDlg/item0");
    work.enemy_level = 300;  // far more health than forty blows take
    Tap("*/workDlg/btnClick");
    WalkIn();
    platform::GameObject* enemy = dlg->getSelectEntity()->gameObject();
    auto* puppet = enemy->GetComponent<ActorPuppet>();
    ASSERT_NE(puppet, nullptr);
    ASSERT_NE(puppet->shake, nullptr);
    const platform::Vec3 place = enemy->localPosition, home = puppet->shake->localPosition;

    // Blows until one is critical (it queues two numbers); an ordinary one does not shake.
    auto* panels = UIPannelMgr::Instance();
    bool critical = false;
    for (int i = 0; i < 40 && !critical; ++i) {
        const size_t queued = panels->queued();
        work.Attack_enemy();
        critical = panels->queued() - queued == 2;
        if (!critical) {
            EXPECT_FALSE(puppet->isShaking());
        }
    }
    ASSERT_TRUE(critical);
    EXPECT_TRUE(puppet->isShaking());

    // The pictures jolt while the actor itself, which the battle moves, stays where it stands.
    float farthest = 0;
    for (int i = 0; i < 8; ++i) {
        Step();
        farthest = std::max(farthest, (puppet->shake->localPosition - home).Length());
        EXPECT_EQ(enemy->localPosition, place);
    }
    EXPECT_GT(farthest, 0.05f);
    EXPECT_FALSE(puppet->isShaking());
    EXPECT_EQ(puppet->shake->localPosition, home);
}

TEST(UITalkTextReveal, OneCharacterEveryTenthOfASecond) {
    TestRun run;
    run.Frames(5);  // past the first scene's load, which would take the object with it
    platform::GameObject* o = run.engine().CreateObject("talk");
    auto* label = o->AddComponent<platform::Text>();
    auto* talk = o->AddComponent<UITalkText>();
    talk->Open([] { return std::string("가나다"); });
    run.engine().Frame(0.05f);  // the first character at once
    EXPECT_EQ(label->text, "가");
    run.engine().Frame(0.05f);
    EXPECT_EQ(label->text, "가");
    run.engine().Frame(0.05f);
    EXPECT_EQ(label->text, "가나");
    run.engine().Frame(0.1f);
    EXPECT_EQ(label->text, "가나다");
    EXPECT_FALSE(talk->isTalkEnd());
    run.engine().Frame(0.1f);  // over 0.1 s after the last character
    EXPECT_TRUE(talk->isTalkEnd());
    // An empty line ends in the first frame after it opened, showing nothing.
    talk->Open([] { return std::string(); });
    EXPECT_FALSE(talk->isTalkEnd());
    run.engine().Frame(0.01f);
    EXPECT_TRUE(talk->isTalkEnd());
    EXPECT_EQ(label->text, "");
}

}  // namespace
