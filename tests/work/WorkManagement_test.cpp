// The work state's rules: combat numbers by level, the two blows with their critical hits and
// panels, wins and losses (manual and automatic), buffs, the automatic-attack item's twelve hours
// and the "workData" keys, including a file from before the work mode.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/Define.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "support/TestRun.h"
#include "work/UIPannelMgr.h"
#include "work/WorkManagement.h"

using namespace anvil;
using testing_support::TestRun;
using eSTATE = WorkManagement::eSTATE;

namespace {

class WorkRules : public ::testing::Test {
protected:
    TestRun run;
    WorkManagement& work = GameInfoMgr::Instance()->workData;
    InvenManagement& inven = GameInfoMgr::Instance()->invenData;
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    platform::Random random{1234};
    void SetUp() override {
        run.Frames(2);
        work.SetRandom(&random);
    }
    void Weapon(int32_t slot, int32_t grade) {
        inven.SetItem(InvenData(slot, Define::GetStgItemRecord(grade)->index, 1, grade));
        work.selectWeapon_slot = slot;
    }
    std::string Saved(const SaveKey& key) {
        ServerMgr::WaitForSaves();
        return std::filesystem::exists(run.dataDir() / (std::string(key.file) + ".bytes")) ? "saved" : "none";
    }
};

// The shipped tunables with some replaced, for the life of the object.
class TunablesOverride {
public:
    explicit TunablesOverride(std::initializer_list<std::pair<int32_t, int64_t>> values)
        : m_saved(TableMgr::Instance()->etcTable) {
        std::map<int32_t, int64_t> all;
        for (const auto& [key, record] : m_saved.getRecordList()) all[key] = record.GetData_long();
        for (auto [key, value] : values) all[key] = value;
        std::vector<Row> rows;
        for (auto [key, value] : all)
            rows.push_back({{"index", std::to_string(key)}, {"value", std::to_string(value)}});
        TableMgr::Instance()->etcTable = EtcTable(rows);
    }
    ~TunablesOverride() { TableMgr::Instance()->etcTable = m_saved; }

private:
    EtcTable m_saved;
};

TEST_F(WorkRules, EnemyNumbersFollowTheLevelAndTheCurvesRates) {
    // Tunables 35 and 36: the enemy's health and blows bend upward once every that many levels.
    struct Case {
        int64_t hpRate, blowRate;
        int32_t level;
        int64_t hp, lo, hi;
    };
    for (const Case c : {Case{3, 2, 1, 200, 1, 1}, Case{3, 2, 2, 300, 3, 9}, Case{3, 2, 4, 800, 13, 49},
                         Case{3, 2, 10, 3800, 91, 361}, Case{1'000'000, 1'000'000, 4, 500, 7, 25},
                         Case{1'000'000, 1'000'000, 10, 1100, 19, 73},
                         Case{1'000'000, 1'000'000, 30'000, 3'000'100, 59'999, 239'993},
                         // Rates that are not positive would divide by zero: the bending curves.
                         Case{0, -1, 4, 800, 13, 49}}) {
        TunablesOverride rates{{35, c.hpRate}, {36, c.blowRate}};
        work.enemy_level = c.level;
        EXPECT_EQ(work.GetMaxHp_Enemy(), c.hp) << c.level << " rates " << c.hpRate;
        EXPECT_EQ(work.GetAttackAmount_enemy(), c.lo) << c.level << " rates " << c.hpRate;
        EXPECT_EQ(work.GetMaxAttackAmount_enemy(), c.hi) << c.level << " rates " << c.hpRate;
    }
    // The blows of a level-2 enemy are 3 to 8; of a level-1 enemy exactly 1.
    for (auto [level, want] :
         {std::pair{1, std::set<int64_t>{1}}, {2, std::set<int64_t>{3, 4, 5, 6, 7, 8}}}) {
        std::set<int64_t> seen;
        for (int i = 0; i < 400; ++i) {
            work.enemy_level = level;
            work.StartBattle();
            const int64_t before = work.getHp_player();
            work.Attack_player();
            seen.insert(before - work.getHp_player());
        }
        EXPECT_EQ(seen, want) << level;
    }
}

TEST_F(WorkRules, HeroNumbersComeFromTheWeaponAndTheLevels) {
    EXPECT_EQ(work.getAttack_player_ori(), 0);
    EXPECT_FALSE(work.IsEnableAttackReady());
    Weapon(0, 7);
    EXPECT_EQ(work.getAttack_player_ori(), 8);
    Weapon(0, 100);
    EXPECT_EQ(work.getAttack_player_ori(), 120);
    EXPECT_TRUE(work.IsEnableAttackReady());
    // A sold weapon no longer counts.
    inven.GetItem_SlotIdx(0)->count = 0;
    EXPECT_EQ(work.getAttack_player_ori(), 0);
    EXPECT_FALSE(work.IsEnableAttackReady());
    inven.GetItem_SlotIdx(0)->count = 1;
    const auto T = [](int32_t n) { return TableMgr::Instance()->etcTable.GetLong(n); };
    // Critical value [26] + [27] per level above 1, plus the attack; the draw is [v, 2v).
    work.cri_level = 3;
    EXPECT_EQ(work.GetCri_value(), T(26) + 2 * T(27) + 120);
    EXPECT_EQ(work.GetCri_value_max(), 2 * (T(26) + 2 * T(27) + 120));
    // Health [21] + [22] per level (doubling past 70 levels), and the silver dragon's 5,000 at level 0.
    work.hp_level = 1;
    EXPECT_EQ(work.GetMaxHp_Player(), T(21) + 5000);
    work.hp_level = 72;
    EXPECT_EQ(work.GetMaxHp_Player(), T(21) + 71 * T(22) * 2 + 5000);
    work.dragon_level_silver = 3;
    EXPECT_EQ(work.getMaxHp_Dragon(), 15000);
    // Prices: [23] + (H - 1)H x [24] and [28] + (C - 1)C x [29].
    work.hp_level = 10;
    work.cri_level = 10;
    EXPECT_EQ(work.GetHpUp_NeedGold(), T(23) + 90 * T(24));
    EXPECT_EQ(work.GetCri_NeedGold(), T(28) + 90 * T(29));
    // The critical price is 32-bit: the shipped table keeps it inside up to the highest level.
    work.cri_level = static_cast<int32_t>(T(30));
    EXPECT_EQ(work.GetCri_NeedGold(), T(28) + (T(30) - 1) * T(30) * T(29));
}

TEST_F(WorkRules, RewardsRiseWithTheLevelAndTheNextIsTheOneShownBefore) {
    const int64_t e31 = TableMgr::Instance()->etcTable.GetLong(31),
                  e32 = TableMgr::Instance()->etcTable.GetLong(32);
    work.enemy_level = 2;  // the first enemy has just fallen
    EXPECT_EQ(work.GetReward_Gold(), e31);
    work.enemy_level = 11;
    EXPECT_EQ(work.GetReward_Gold(), 100 * e31 + e32);
    work.enemy_level = 10;
    EXPECT_EQ(work.GetReward_Gold_Next(), 100 * e31 + e32);
}

TEST_F(WorkRules, CriticalBlowsQueueTwoPanelsAndHitHarder) {
    Weapon(0, 100);
    platform::GameObject* o = run.engine().CreateObject("panels", run.engine().FindWithTag("AttachUI"));
    auto* panels = o->AddComponent<UIPannelMgr>();
    int critical = 0;
    const int blows = 2000;
    for (int i = 0; i < blows; ++i) {
        work.enemy_level = 400;  // never falls to one blow
        work.StartBattle();
        const size_t queued = panels->queued();
        const int64_t before = work.getHp_enemy();
        work.Attack_enemy();
        const int64_t dealt = before - work.getHp_enemy();
        if (panels->queued() - queued == 2) {
            ++critical;
            EXPECT_GE(dealt, 120 + work.GetCri_value());
            EXPECT_LT(dealt, 120 + work.GetCri_value_max());
        } else {
            ASSERT_EQ(panels->queued() - queued, 1u);
            EXPECT_EQ(dealt, 120);
        }
    }
    // 25 values of 100.
    EXPECT_NEAR(critical, blows / 4, blows / 20);
    // Outside a battle a blow does nothing.
    work.SetBattleState(eSTATE::READY);
    const int64_t hp = work.getHp_enemy();
    work.Attack_enemy();
    work.Attack_player();
    EXPECT_EQ(work.getHp_enemy(), hp);
}

TEST_F(WorkRules, AManualWinWaitsForTheRewardAnAutomaticOnePaysAndGoesOn) {
    Weapon(0, 3000);  // one blow fells the first enemy
    purse.SetGold(0);
    work.isAutomatic = false;
    work.StartBattle();
    work.SetAttackBuff(50);
    work.Attack_enemy();
    EXPECT_EQ(work.getBattleState(), eSTATE::RESULT_SUCCESS);
    EXPECT_EQ(work.enemy_level, 2);
    EXPECT_EQ(work.getHp_enemy(), 0);
    EXPECT_EQ(work.getAttack_buff(), 0);
    EXPECT_EQ(purse.getGold(), 0);
    EXPECT_EQ(Saved(save::workData), "saved");

    work.SetBattleState(eSTATE::READY);
    work.isAutomatic = true;
    work.StartBattle();
    work.Attack_enemy();
    EXPECT_EQ(purse.getGold(), work.GetReward_Gold());  // level 3 now: the level-2 enemy's pay
    EXPECT_EQ(work.getBattleState(), eSTATE::BATTLE);
    EXPECT_EQ(work.getHp_enemy(), work.GetMaxHp_Enemy());
    EXPECT_EQ(work.enemy_level, 3);
    EXPECT_EQ(Saved(save::gameData), "saved");
}

TEST_F(WorkRules, TheHeroFallingEndsTheAutomaticRun) {
    Weapon(0, 1);
    work.enemy_level = 200;
    work.isAutomatic = true;
    work.StartBattle();
    work.SetDefBuff(10);
    for (int i = 0; i < 1000 && work.getBattleState() == eSTATE::BATTLE; ++i) work.Attack_player();
    EXPECT_EQ(work.getBattleState(), eSTATE::RESULT_FAILED);
    EXPECT_EQ(work.getHp_player(), 0);
    EXPECT_FALSE(work.isAutomatic);
    EXPECT_EQ(work.getDef_buff(), 0);
    EXPECT_EQ(work.enemy_level, 200);
}

TEST_F(WorkRules, BuffsRunSevenSecondsAndRestartWhenSetAgain) {
    Weapon(0, 100);
    work.StartBattle();
    work.SetAttackBuff(50);
    EXPECT_EQ(work.GetAttackAmount_player(), 180);
    EXPECT_EQ(work.GetAttackAmount_player_buff(), 60);
    work.Update(5);
    work.SetAttackBuff(20);  // restarts at 7 s with the new value
    EXPECT_FLOAT_EQ(work.getAttack_time(), 7);
    work.Update(6.5f);
    EXPECT_EQ(work.getAttack_buff(), 20);
    work.Update(0.5f);
    EXPECT_EQ(work.getAttack_buff(), 0);
    EXPECT_EQ(work.getAttack_time(), 0);
    // A defence buff larger than the blow leaves blows of exactly 1.
    work.enemy_level = 2;
    work.SetDefBuff(1000);
    EXPECT_EQ(work.GetAttackAmount_enemy(), 1);
    EXPECT_EQ(work.GetMaxAttackAmount_enemy(), 1);
    // Healing stops at the maximum; damage stops at 0.
    work.Add_player_hp(1'000'000);
    EXPECT_EQ(work.getHp_player(), work.GetMaxHp_Player());
    work.Add_player_hp(-10'000'000);
    EXPECT_EQ(work.getHp_player(), 0);
}

TEST_F(WorkRules, TheAutomaticItemLastsTwelveHoursOfClock) {
    auto& prefs = run.engine().prefs();
    auto& device = run.engine().device();
    // A set clock moves only with game time, so no tick passes between the steps below.
    device.SetClock(device.NowTicks());
    inven.SetItem(InvenData(3, 1100, 1, 0));
    EXPECT_TRUE(work.IsAuto_attack());
    // Missing start: counts as now.
    EXPECT_EQ(work.GetAuto_attack_remainTime(), 43200);
    for (auto [age, expired] : {std::pair{WorkManagement::kAutoAttackTicks - 1, false},
                                std::pair{WorkManagement::kAutoAttackTicks, true}}) {
        inven.GetItem_SlotIdx(3)->count = 1;
        prefs.SetString("auto_attack", std::to_string(device.NowTicks() - age));
        work.Check_Auto_attack_item();
        EXPECT_EQ(work.IsAuto_attack(), !expired) << age;
    }
    prefs.SetString("auto_attack",
                    std::to_string(device.NowTicks() - 3601 * platform::Device::kTicksPerSecond));
    inven.GetItem_SlotIdx(3)->count = 1;
    EXPECT_EQ(work.GetAuto_attack_remainTime(), 43200 - 3601);
}

TEST_F(WorkRules, TheSaveFormKeepsTheProgressAndAnOldFileIsANewGame) {
    work.enemy_level = 37;
    work.hp_level = 4;
    work.cri_level = 6;
    work.selectWeapon_slot = 2;
    work.dragon_level_steel = 3;
    work.SetBattleState(eSTATE::BATTLE);
    const std::string text = work.GetData();
    EXPECT_EQ(text,
              "{\"version\":\"1\",\"battleState\":\"1\",\"enemy_level\":\"37\",\"hp_level\":\"4\",\"cri_"
              "level\":\"6\","
              "\"selectWeapon_slot\":\"2\",\"dragon_level_fire\":\"0\",\"dragon_level_ice\":\"0\","
              "\"dragon_level_land\":\"0\",\"dragon_level_silver\":\"0\",\"dragon_level_steel\":\"3\"}");
    ServerMgr::Save(save::workData);
    ServerMgr::WaitForSaves();
    // Read back from the file: every kept field returns.
    work.enemy_level = 1;
    work.selectWeapon_slot = -1;
    work.SetBattleState(eSTATE::READY);
    ServerMgr::Instance()->GetServer(save::workData.key)->Receive();
    EXPECT_EQ(work.enemy_level, 37);
    EXPECT_EQ(work.selectWeapon_slot, 2);
    EXPECT_EQ(work.getBattleState(), eSTATE::BATTLE);

    // The same management read from a text without "battleState" is READY; one with only the
    // version is a new game.
    work.SetBattleState(eSTATE::BATTLE);
    ASSERT_TRUE(work.SetData("{\"enemy_level\":\"9\"}"));
    EXPECT_EQ(work.getBattleState(), eSTATE::READY);
    EXPECT_EQ(work.enemy_level, 9);
    work.hp_level = 8;
    ASSERT_TRUE(work.SetData("{\"version\":\"1\"}"));
    EXPECT_EQ(work.hp_level, 1);
    EXPECT_EQ(work.enemy_level, 9);
}

}  // namespace
