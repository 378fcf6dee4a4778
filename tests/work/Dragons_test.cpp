// Dragons: the wheel on the shop tab (price, the spin paid when the pointer stops, the drawn
// dragon raised once, the cash shortage, the "max" limit) and the field dragons acting on their
// own clocks during a battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Define.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "store/UIInappDlg.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"
#include "work/DragonEntity.h"
#include "work/UIDragonDlg.h"
#include "work/UIWorkDlg.h"
#include "work/WorkManagement.h"

using namespace anvil;
using testing_support::TestRun;
using eSTATE = WorkManagement::eSTATE;
using eKIND = DragonEntity::eKIND;

namespace {

constexpr float kDt = 0.0625f;

AppOptions MainOptions(uint64_t seed = 7) {
    AppOptions o;
    o.scene = "MainScene";
    o.seed = seed;
    return o;
}

class DragonTest : public ::testing::Test {
protected:
    TestRun run{MainOptions()};
    WorkManagement& work = GameInfoMgr::Instance()->workData;
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;

    void SetUp() override { run.Frames(3); }
    platform::GameObject* Find(const std::string& path) { return run.Find(path); }
    std::string Label(const std::string& path) { return run.Label(path); }
    bool Press(const std::string& path) { return run.Press(path); }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) run.engine().Frame(kDt);
    }
    UIDragonDlg& OpenWheel() {
        Press("*/tabShop");
        EXPECT_TRUE(Press("*/shopDlg/btnDragon"));
        return *UIDragonDlg::Instance();
    }
    bool SpinInteractable() {
        return Find("*/dragonDlg/btnEnter")->GetComponent<platform::Button>()->interactable();
    }
    int32_t LevelOfSegment(int32_t segment) {
        switch (segment) {
            case 0: return work.dragon_level_land;
            case 1: return work.dragon_level_steel;
            case 2: return work.dragon_level_silver;
            default: return work.dragon_level_fire;
        }
    }
    DragonEntity* Dragon(eKIND kind) {
        for (DragonEntity* d : UIWorkDlg::Instance()->dragonEntityList)
            if (d->kind == kind) return d;
        return nullptr;
    }
};

TEST_F(DragonTest, ASpinIsPaidWhenThePointerStopsAndRaisesTheDrawnDragonOnce) {
    purse.SetCash(40);
    UIDragonDlg& wheel = OpenWheel();
    ASSERT_TRUE(wheel.isOpen());
    EXPECT_EQ(Label("*/dragonDlg/textCost"), "14");
    EXPECT_EQ(Label("*/dragonDlg/textDragon_1"), "Fire Dragon Lv.0: attack +60%");

    ASSERT_TRUE(Press("*/dragonDlg/btnEnter"));
    const int32_t segment = wheel.getRotate();
    ASSERT_GE(segment, 0);
    ASSERT_LT(segment, 4);
    // Turning: not paid yet and not to be pressed again.
    EXPECT_EQ(purse.getCash(), 40);
    EXPECT_EQ(work.getTotalDragonCount(), 0);
    EXPECT_FALSE(SpinInteractable());
    const float turned = wheel.arrow->to.z;
    EXPECT_EQ(static_cast<int>(turned) % 360, segment * 90);
    EXPECT_GE(turned, 360);
    // It eases out over a little more than two seconds and lands on the segment.
    Step(16);
    EXPECT_EQ(purse.getCash(), 40);
    Step(40);
    EXPECT_EQ(work.getTotalDragonCount(), 1);
    EXPECT_EQ(LevelOfSegment(segment), 1);
    EXPECT_EQ(purse.getCash(), 26);
    EXPECT_EQ(wheel.getRotate(), -1);
    EXPECT_TRUE(SpinInteractable());
    EXPECT_EQ(Label("*/dragonDlg/textCost"), "24");
    EXPECT_TRUE(Find("*/dragonDlg/effect_dragon_" + std::to_string(segment + 1))->activeSelf());
    // The wheel says what it gave.
    const char* kinds[] = {"Earth", "Steel", "Silver", "Fire"};
    EXPECT_EQ(Label("*/MsgBox/panel/text"), std::string(kinds[segment]) + " Dragon levelled up! Now Lv.1");
    // A late finished event pays nothing more.
    wheel.OnFinished();
    EXPECT_EQ(work.getTotalDragonCount(), 1);
    EXPECT_EQ(purse.getCash(), 26);
    ServerMgr::WaitForSaves();
    const std::string saved = testing_support::JsonOfSaveFileAt(run.dataDir() / "WorkData.bytes");
    const char* keys[] = {"dragon_level_land", "dragon_level_steel", "dragon_level_silver",
                          "dragon_level_fire"};
    EXPECT_NE(saved.find(std::string("\"") + keys[segment] + "\":\"1\""), std::string::npos) << saved;

    // 26 cash pays a second spin (24); the third (34) opens the cash page instead.
    ASSERT_TRUE(Press("*/dragonDlg/btnEnter"));
    Step(60);
    EXPECT_EQ(work.getTotalDragonCount(), 2);
    EXPECT_EQ(purse.getCash(), 2);
    ASSERT_TRUE(Press("*/dragonDlg/btnEnter"));
    EXPECT_EQ(wheel.getRotate(), -1);
    ASSERT_NE(UIInappDlg::Instance(), nullptr);
    EXPECT_TRUE(UIInappDlg::Instance()->cashShopDlg->activeSelf());
    Step(60);
    EXPECT_EQ(work.getTotalDragonCount(), 2);
    EXPECT_EQ(purse.getCash(), 2);
}

TEST_F(DragonTest, AWheelClosedMidSpinNeitherChargesNorPays) {
    purse.SetCash(100);
    UIDragonDlg& wheel = OpenWheel();
    ASSERT_TRUE(Press("*/dragonDlg/btnEnter"));
    Step(5);
    ASSERT_TRUE(Press("*/dragonDlg/btnClose"));
    EXPECT_FALSE(wheel.isOpen());
    OpenWheel();
    Step(60);
    EXPECT_EQ(work.getTotalDragonCount(), 0);
    EXPECT_EQ(purse.getCash(), 100);
}

TEST_F(DragonTest, ThreeHundredAndOneLevelsShowMaxAndCannotBeSpun) {
    struct Case {
        int32_t fire;
        const char* cost;
        bool spin;
    };
    purse.SetCash(10'000);
    for (const Case& c : {Case{300, "3014", true}, Case{301, "Max", false}}) {
        work.dragon_level_fire = c.fire;
        OpenWheel();
        EXPECT_EQ(Label("*/dragonDlg/textCost"), c.cost);
        EXPECT_EQ(SpinInteractable(), c.spin);
        Press("*/dragonDlg/btnClose");
    }
}

TEST_F(DragonTest, TheSameSeedDrawsTheSameSegments) {
    auto draws = [](uint64_t seed) {
        TestRun r{MainOptions(seed)};
        r.Frames(3);
        GameInfoMgr::Instance()->gameData.SetCash(1000);
        platform::FindPath(r.engine(), "*/tabShop")->GetComponent<platform::Toggle>()->Click();
        platform::FindPath(r.engine(), "*/shopDlg/btnDragon")->GetComponent<platform::Button>()->Click();
        std::string out;
        for (int i = 0; i < 4; ++i) {
            platform::FindPath(r.engine(), "*/dragonDlg/btnEnter")->GetComponent<platform::Button>()->Click();
            out += std::to_string(UIDragonDlg::Instance()->getRotate());
            for (int f = 0; f < 60; ++f) r.engine().Frame(kDt);
        }
        return out;
    };
    EXPECT_EQ(draws(11), draws(11));
}

// A fire dragon of level 3, a silver one of level 2, an ice one of level 1 and no land or steel
// dragon, in an automatic battle whose chosen slot holds no weapon: the hero strikes for 0, so
// the level-1 enemy (blows of 1) stands for as long as the test needs.
class FieldDragons : public DragonTest {
protected:
    void SetUp() override {
        DragonTest::SetUp();
        work.dragon_level_fire = 3;
        work.dragon_level_silver = 2;
        work.dragon_level_ice = 1;
        // A weapon sold from the chosen slot: the slot still names it, with a count of 0.
        GameInfoMgr::Instance()->invenData.SetItem(
            InvenData(0, Define::GetStgItemRecord(100)->index, 0, 100));
        work.selectWeapon_slot = 0;
        Press("*/tabWork");
    }
};

TEST_F(FieldDragons, OwnedDragonsShowAndActOnlyDuringABattle) {
    EXPECT_TRUE(Dragon(eKIND::fire)->gameObject()->activeSelf());
    EXPECT_TRUE(Dragon(eKIND::silver)->gameObject()->activeSelf());
    EXPECT_TRUE(Dragon(eKIND::ice)->gameObject()->activeSelf());
    EXPECT_FALSE(Dragon(eKIND::land)->gameObject()->activeSelf());
    EXPECT_FALSE(Dragon(eKIND::steel)->gameObject()->activeSelf());
    // Outside a battle their clocks stand still.
    Step(120);
    EXPECT_EQ(Dragon(eKIND::fire)->getAttackTime(), 0);
    EXPECT_EQ(work.getAttack_buff(), 0);

    ASSERT_TRUE(Press("*/workDlg/btnAutoAttack"));
    ASSERT_EQ(work.getBattleState(), eSTATE::BATTLE);
    DragonEntity* fire = Dragon(eKIND::fire);
    DragonEntity* silver = Dragon(eKIND::silver);
    const float firstFire = fire->getMaxAttackTime();
    EXPECT_GE(firstFire, 1.0f);
    EXPECT_LE(firstFire, 5.0f);
    // Frame by frame until the fire dragon acts: +170 % attack for seven seconds.
    bool fired = false, healed = false;
    for (int i = 0; i < 400 && !(fired && healed); ++i) {
        const float silverBefore = silver->getAttackTime();
        const int64_t hpBefore = work.getHp_player();
        Step();
        if (!fired && work.getAttack_buff() > 0) {
            fired = true;
            EXPECT_EQ(work.getAttack_buff(), 170);
            EXPECT_FLOAT_EQ(work.getAttack_time(), WorkManagement::max_buff_time);
            EXPECT_GE(fire->getMaxAttackTime(), 6.0f);
            EXPECT_LE(fire->getMaxAttackTime(), 9.0f);
            EXPECT_TRUE(Find("*/dragon_fire/attackEffect")->activeSelf());
        }
        if (!healed && silver->getAttackTime() < silverBefore) {
            healed = true;
            // 10 000 for level 2 (the enemy's blow of 1 may land in the same frame), never above
            // the hero's maximum.
            EXPECT_GE(work.getHp_player(), std::min(work.GetMaxHp_Player(), hpBefore + 10'000) - 1);
            EXPECT_LE(work.getHp_player(), work.GetMaxHp_Player());
            // Its green number rises on the hero's side.
            bool shown = false;
            for (int f = 0; f < 60 && !shown; ++f) {
                Step();
                std::vector<platform::Text*> labels;
                run.engine().FindRoot("UIRoot")->GetComponentsInChildren(labels, true);
                for (platform::Text* t : labels)
                    shown = shown || (t->text == "hp 10,000" && t->color.g == 1 && t->color.r == 0);
            }
            EXPECT_TRUE(shown);
        }
    }
    EXPECT_TRUE(fired);
    EXPECT_TRUE(healed);
    // The ice dragon acts and changes nothing; no land or steel buff without those dragons.
    EXPECT_EQ(work.getCri_buff(), 0);
    EXPECT_EQ(work.getDef_buff(), 0);
}

}  // namespace

namespace {

// The land and steel dragons give the critical and defence buffs, a hidden dragon nothing.
class BuffDragons : public FieldDragons {
protected:
    void SetUp() override {
        work.dragon_level_land = 1;
        work.dragon_level_steel = 3;
        FieldDragons::SetUp();
    }
};

TEST_F(BuffDragons, LandAndSteelDragonsGiveTheirBuffsOnTheirClocks) {
    ASSERT_TRUE(Press("*/workDlg/btnAutoAttack"));
    bool cri = false, def = false;
    for (int i = 0; i < 120 && !(cri && def); ++i) {
        Step();
        if (!cri && work.getCri_buff() > 0) {
            cri = true;
            EXPECT_EQ(work.getCri_buff(), 60);
        }
        if (!def && work.getDef_buff() > 0) {
            def = true;
            EXPECT_EQ(work.getDef_buff(), 170);
        }
    }
    EXPECT_TRUE(cri);
    EXPECT_TRUE(def);
}

}  // namespace
