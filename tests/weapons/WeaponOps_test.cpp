// The weapons subsystem's operations without a scene: the strengthening attempt across grades,
// draws, rate-up items, shields and protection, its refusals, and the save points each operation
// makes, in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/Define.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "support/RecordingServer.h"
#include "support/TestRun.h"
#include "weapons/WeaponOps.h"
#include "work/WorkManagement.h"

using namespace anvil;
using testing_support::Keys;
using R = WeaponOps::eRESULT;
using O = WeaponOps::eOUTCOME;

namespace {

// These are item table indices. The tests place them in slots by index, while Held looks them up
// by their eUSE sub type.
constexpr int32_t kShield = 1000, kStartItem = 1001, kRateUp = 1004, kAutoAttack = 1100;
// Every attempt in the grade table has to be affordable, even the one from grade 3899, so that a
// case only tests the draw and the items.
constexpr int64_t kRich = 1'000'000'000'000'000;

// A random whose next integer draw from 0 to 9999 is `d`.
platform::Random DrawNext(int d) {
    // Seeds are tried from 1 upward with no bound, so d must lie in 0 to 9999. Any other value
    // would loop forever.
    for (uint64_t seed = 1;; ++seed) {
        platform::Random r(seed);
        // The matching generator has already spent the wanted draw, so a fresh one from the same
        // seed is returned. This works only while Strengthen's deciding draw is its first and uses
        // the same range.
        if (r.Range(0, 10000) == d) return platform::Random(seed);
    }
}

// No frame runs: no scene is built, and the managements hold what each test gives them.
class WeaponOpsTest : public ::testing::Test {
protected:
    testing_support::TestRun run;
    // One name is appended per save point. Comparing the whole list therefore checks the order and
    // the repeats as well as the names.
    Keys saves;

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a scene
        // active.
        ASSERT_EQ(run.engine().activeSceneName(), "");
        testing_support::RecordSaves(saves);
    }
    GameDataManagement& purse() { return GameInfoMgr::Instance()->gameData; }
    InvenManagement& inven() { return GameInfoMgr::Instance()->invenData; }
    MisstionManagement& missions() { return GameInfoMgr::Instance()->misstionData; }
    // An item that is not in the inventory and a stack used down to 0 both read as 0, so callers
    // need not tell them apart.
    int32_t Held(eUSE sub) {
        const InvenData* d = inven().GetItem_Type(eITEM_TYPE::use, static_cast<int32_t>(sub));
        return d ? d->count : 0;
    }
    // The record is dereferenced unchecked, so the index must exist in the item table.
    const ItemRecord& Item(int32_t index) { return *TableMgr::Instance()->itemTable.GetRecord(index); }
};

// An attempt succeeds when the draw is below the chance plus any bonus. Each case sets up its own
// slots, purse and draw, then checks the returned Attempt, the managements and the save points
// against each other.
TEST_F(WeaponOpsTest, AnAttemptByGradeDrawBonusShieldsAndProtection) {
    // Reading the chance from Define keeps the two boundary cases on either side of it: a draw of
    // 9714 succeeds and 9715 fails.
    const int32_t c57 = Define::GetStgSuccRate(57);  // 9715
    struct Case {
        const char* what;
        int32_t grade;
        int draw;
        int32_t rateUps;  // held
        // Asking is separate from holding: with none held the attempt still goes ahead, without
        // the bonus and without an inventory save.
        bool rateUp;      // asked for
        int32_t shields;  // held
        bool protect;
        // When true the weapon lies in a slot, so raising its grade also has to save the
        // inventory.
        bool stored;
        O outcome;
        int32_t rateUpsAfter, shieldsAfter;
        Keys saves;
    };
    // An attempt that touches no slot saves only the purse and the mission count, in that order.
    const Keys paid{"gameData", "misstionData"};
    // One inventory change comes before the payment is saved: a rate-up used, shields used, or a
    // stored weapon raised.
    const Keys inven1{"invenData", "gameData", "misstionData"};
    // Two of those changes in one attempt give two inventory saves, since they are not merged into
    // one.
    const Keys inven2{"invenData", "invenData", "gameData", "misstionData"};
    // At grade 2000 the chance is 1, so a draw of 0 succeeds and 1 breaks. The rate-up lifts it to
    // 3001, so 3000 succeeds and 3001 breaks. Protecting that grade takes 2000/10+1 = 201 shields.
    for (const Case& c : {
             Case{"grade 1 is certain", 1, 9999, 0, false, 0, false, false, O::success, 0, 0, paid},
             Case{"a draw just below the chance", 57, c57 - 1, 0, false, 0, false, false, O::success, 0, 0,
                  paid},
             Case{"a draw at the chance breaks", 57, c57, 0, false, 6, false, false, O::broke, 0, 6, paid},
             Case{"protection takes 57/10+1 shields", 57, c57, 0, false, 6, true, false, O::protect, 0, 0,
                  inven1},
             Case{"protection one shield short breaks", 57, c57, 0, false, 5, true, false, O::broke, 0, 5,
                  paid},
             Case{"+2000 is 1 in 10000", 2000, 1, 0, false, 0, false, false, O::broke, 0, 0, paid},
             Case{"the rate-up item adds 3000", 2000, 3000, 3, true, 0, false, false, O::success, 2, 0,
                  inven1},
             Case{"and no more", 2000, 3001, 3, true, 0, false, false, O::broke, 2, 0, inven1},
             Case{"no item held, no bonus", 2000, 1, 0, true, 0, false, false, O::broke, 0, 0, paid},
             Case{"an item left unused", 2000, 0, 3, false, 0, false, false, O::success, 3, 0, paid},
             Case{"a stored weapon's rise", 57, 0, 0, false, 0, false, true, O::success, 0, 0, inven1},
             Case{"a rate-up and a stored rise", 57, 0, 2, true, 0, false, true, O::success, 1, 0, inven2},
             Case{"a rate-up and a protected failure", 2000, 9999, 2, true, 201, true, true, O::protect, 1, 0,
                  inven2},
             Case{"+3899 reaches the top", 3899, 0, 0, false, 0, false, false, O::success, 0, 0, paid},
         }) {
        SCOPED_TRACE(c.what);
        // The cases share one inventory, so every slot is emptied first. Items left from the
        // previous case would change the counts checked below.
        for (int32_t i = 0; i < InvenManagement::kSlotCount; ++i) inven().SetItem(InvenData(i));
        // Shields, rate-ups and the weapon each have their own slot (0, 1 and 2), so a case can
        // hold all three at once.
        if (c.shields) inven().SetItem(InvenData(0, kShield, c.shields, 1));
        if (c.rateUps) inven().SetItem(InvenData(1, kRateUp, c.rateUps, 1));
        // Null tells Strengthen that the weapon is new and lies in no slot.
        InvenData* stored = nullptr;
        if (c.stored) {
            inven().SetItem(InvenData(2, Define::GetStgItemRecord(c.grade)->index, 1, c.grade));
            // The pointer is taken after SetItem and read again after the attempt, to see the
            // grade change in the slot itself.
            stored = inven().GetItem_SlotIdx(2);
        }
        purse().SetGold(kRich);
        // The best grade starts equal to the weapon's, so any success sets a new best and any
        // failure leaves it alone.
        purse().SetStrengthenGrade(c.grade);
        // The mission count keeps growing from case to case, so it is compared with its value just
        // before the attempt.
        const int32_t made = missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_make);
        platform::Random random = DrawNext(c.draw);
        // Clearing comes after the setup, so that only the save points of the attempt itself are
        // compared.
        saves.clear();

        const WeaponOps::Attempt a = WeaponOps::Strengthen({c.grade, c.rateUp, c.protect, stored}, random);
        // A broken weapon is still a done attempt; other results mean a refusal. The assertion
        // ends the test there, because the checks below mean nothing for a refused attempt.
        ASSERT_EQ(a.result, R::done);
        EXPECT_EQ(a.outcome, c.outcome);
        const bool up = c.outcome == O::success;
        // A failure reports the starting grade, even when the weapon broke.
        EXPECT_EQ(a.grade, up ? c.grade + 1 : c.grade);
        // The shields needed are reported for every failure, protected or not: 6 from grade 57,
        // 201 from grade 2000. A success reports 0.
        EXPECT_EQ(a.need, up ? 0 : c.grade / 10 + 1);
        EXPECT_EQ(a.bonus, c.rateUp && c.rateUps > 0 ? Define::stg_rate_up : 0);
        // Paid at the price of the grade it started from, whatever the outcome.
        EXPECT_EQ(a.cost, Define::GetStgNeedGold(c.grade));
        EXPECT_EQ(purse().getGold(), kRich - a.cost);
        EXPECT_EQ(missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_make), made + 1);
        EXPECT_EQ(a.newBest, up);
        EXPECT_EQ(purse().getStrengthenGrade(), a.grade);
        // A rate-up is spent on failure as well as on success, whereas shields go only when
        // protection actually takes effect.
        EXPECT_EQ(Held(eUSE::rate_up), c.rateUpsAfter);
        EXPECT_EQ(Held(eUSE::shield), c.shieldsAfter);
        if (stored) {
            EXPECT_EQ(stored->strengthenGrade, a.grade);
        }
        EXPECT_EQ(saves, c.saves);
    }
}

TEST_F(WeaponOpsTest, RefusedAttemptsTakeNothingAndSaveNothing) {
    struct Case {
        const char* what;
        int32_t grade;
        int64_t gold;
        R result;
    };
    // The top grade is tried with a full purse, so only the grade can cause that refusal. The
    // other two cases lack gold at grades that could still rise.
    for (const Case& c : {Case{"the top grade", Define::max_stg_grade, kRich, R::topGrade},
                          Case{"one gold short", 100, Define::GetStgNeedGold(100) - 1, R::shortGold},
                          Case{"no gold at all", 1, 0, R::shortGold}}) {
        SCOPED_TRACE(c.what);
        // Rate-ups are held and asked for, so a refusal that came after spending the item would
        // show up as a count of 2.
        inven().SetItem(InvenData(1, kRateUp, 3, 1));
        purse().SetGold(c.gold);
        saves.clear();
        platform::Random random;
        const WeaponOps::Attempt a = WeaponOps::Strengthen({c.grade, true, false, nullptr}, random);
        EXPECT_EQ(a.result, c.result);
        EXPECT_EQ(a.grade, c.grade);
        EXPECT_EQ(purse().getGold(), c.gold);
        EXPECT_EQ(Held(eUSE::rate_up), 3);
        // The count can be compared with 0 because no attempt in this test has gone through yet.
        EXPECT_EQ(missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_make), 0);
        EXPECT_TRUE(saves.empty());
    }
    // Exactly the price is enough, and leaves nothing.
    purse().SetGold(Define::GetStgNeedGold(100));
    // Any seed will do, since success and breaking both return done and cost the same.
    platform::Random random;
    EXPECT_EQ(WeaponOps::Strengthen({100, false, false, nullptr}, random).result, R::done);
    EXPECT_EQ(purse().getGold(), 0);
}

// Every other operation: what it returns and the save points it makes, in order.
TEST_F(WeaponOpsTest, TheOtherOperationsAndTheirSavePoints) {
    const int32_t band45 = Define::GetStgItemRecord(45)->index;
    struct Case {
        const char* what;
        std::function<void()> given;
        // The operation is stored as a callable, so it runs only after given has prepared the
        // state.
        std::function<R()> op;
        R result;
        Keys saves;
        std::function<bool()> then;
    };
    // The slot is looked up when a case runs, not when the table is built, so the operation gets
    // the item that given just placed.
    auto slot = [&](int32_t i) { return inven().GetItem_SlotIdx(i); };
    // An operation can return only its result, so Started leaves the grade here for the case's
    // final check.
    int32_t started = 0;  // the grade a head start gave
    auto Started = [&](int32_t grade) {
        const WeaponOps::HeadStart h = WeaponOps::StartHigher(grade);
        started = h.grade;
        return h.result;
    };
    auto weapon = [&](int32_t i, int32_t g) {
        inven().SetItem(InvenData(i, Define::GetStgItemRecord(g)->index, 1, g));
    };
    const int64_t gold = 10'000'000'000;
    const Case cases[] = {
        {"selling a new weapon",
         [] {},
         [] { return WeaponOps::Sell(45, nullptr); },
         R::done,
         {"gameData"},
         [&] { return purse().getGold() == gold + Define::GetStgSellCost(45); }},
        {"selling a stored weapon",
         [&] { weapon(0, 45); },
         [&] { return WeaponOps::Sell(45, slot(0)); },
         R::done,
         {"gameData", "invenData"},
         [&] { return slot(0)->count == 0; }},
        {"selling at grade 1",
         [] {},
         [] { return WeaponOps::Sell(1, nullptr); },
         R::nothing,
         {},
         [&] { return purse().getGold() == gold; }},
        {"storing a new weapon",
         [] {},
         [] { return WeaponOps::Store(45, nullptr); },
         R::done,
         {"invenData"},
         [&] { return slot(0)->itemIdx == band45 && slot(0)->count == 1 && slot(0)->strengthenGrade == 45; }},
        {"storing a stored one",
         [&] { weapon(0, 45); },
         [&] { return WeaponOps::Store(45, slot(0)); },
         R::alreadyStored,
         {},
         [] { return true; }},
        {"storing into a full row",
         [&] {
             // With one row open, four weapons fill it. Slot 4 belongs to the next row and must
             // stay empty.
             for (int i = 0; i < 4; ++i) weapon(i, 40);
         },
         [] { return WeaponOps::Store(45, nullptr); },
         R::full,
         {},
         [&] { return slot(4)->count == 0; }},
        {"taking a stored weapon",
         [&] { weapon(3, 45); },
         [&] { return WeaponOps::Equip(slot(3)); },
         R::done,
         {"invenData"},
         [] { return true; }},
        {"taking an empty slot",
         [] {},
         [&] { return WeaponOps::Equip(slot(3)); },
         R::nothing,
         {},
         [] { return true; }},
        {"reviving with enough shields",
         [&] { inven().SetItem(InvenData(0, kShield, 8, 1)); },
         [] { return WeaponOps::Revive(6); },
         R::done,
         {"invenData"},
         [&] { return Held(eUSE::shield) == 2; }},
        {"reviving one shield short",
         [&] { inven().SetItem(InvenData(0, kShield, 5, 1)); },
         [] { return WeaponOps::Revive(6); },
         R::nothing,
         {},
         [&] { return Held(eUSE::shield) == 5; }},
        {"giving up a stored weapon",
         [&] { weapon(0, 45); },
         [&] { return WeaponOps::AcceptBreak(slot(0)); },
         R::done,
         {"invenData"},
         [&] { return slot(0)->count == 0; }},
        {"giving up a new weapon",
         [] {},
         [] { return WeaponOps::AcceptBreak(nullptr); },
         R::nothing,
         {},
         [] { return true; }},
        {"a head start",
         [&] {
             // A best grade of 57 gives a start at 50, and the held items drop from 9 to 4, so
             // five are spent.
             purse().SetStrengthenGrade(57);
             inven().SetItem(InvenData(1, kStartItem, 9, 1));
         },
         [&] { return Started(1); },
         R::done,
         {"invenData"},
         [&] { return started == 50 && Held(eUSE::strengthen_start) == 4; }},
        {"a head start on a weapon in use",
         [&] {
             // The purse and items match the case before, so the refusal comes from the weapon
             // being at grade 2 already. That grade is handed back unchanged.
             purse().SetStrengthenGrade(57);
             inven().SetItem(InvenData(1, kStartItem, 9, 1));
         },
         [&] { return Started(2); },
         R::nothing,
         {},
         [&] { return started == 2 && Held(eUSE::strengthen_start) == 9; }},
        {"a slot row",
         [&] { purse().SetCash(10); },
         [] { return WeaponOps::BuySlotRow(); },
         R::done,
         {"gameData", "invenData"},
         [&] { return purse().getCash() == 0 && inven().getInvenSlotCount() == 2; }},
        {"a slot row one gem short",
         [&] { purse().SetCash(9); },
         [] { return WeaponOps::BuySlotRow(); },
         R::shortCash,
         {},
         [&] { return inven().getInvenSlotCount() == 1; }},
        {"a sixth slot row",
         [&] {
             // A row costs 10 gems, so with 100 held only the limit of five rows can refuse the
             // purchase.
             purse().SetCash(100);
             inven().SetInvenSlotCount(5);
         },
         [] { return WeaponOps::BuySlotRow(); },
         R::nothing,
         {},
         [&] { return purse().getCash() == 100; }},
        {"shields for gold",
         [] {},
         [&] { return WeaponOps::Buy(Item(kShield)); },
         R::done,
         {"misstionData", "gameData", "invenData"},
         [&] { return missions().GetHaveScucCount(eMISSTION_TYPE::shiled_buy) == Item(kShield).buyCount; }},
        {"the timed item for gems",
         [&] { purse().SetCash(100); },
         [&] { return WeaponOps::Buy(Item(kAutoAttack)); },
         R::done,
         {"gameData", "invenData"},
         [&] { return platform::Engine::Current().prefs().HasKey(WorkManagement::kAutoAttackPref); }},
        {"the timed item again",
         [&] {
             // The gems would cover the price, so the refusal comes from the item already being
             // held.
             purse().SetCash(100);
             inven().SetItem(InvenData(0, kAutoAttack, 1, 1));
         },
         [&] { return WeaponOps::CanBuy(Item(kAutoAttack)); },
         R::alreadyHeld,
         {},
         [] { return true; }},
        {"a new kind into a full row",
         [&] {
             // The rate-up is not held, so it needs a slot of its own. The unchanged gold shows
             // that space is checked before payment.
             for (int i = 0; i < 4; ++i) weapon(i, 40);
         },
         [&] { return WeaponOps::Buy(Item(kRateUp)); },
         R::full,
         {},
         [&] { return purse().getGold() == gold; }},
        {"shields short of gold",
         [&] { purse().SetGold(Item(kShield).buyCost - 1); },
         [&] { return WeaponOps::Buy(Item(kShield)); },
         R::shortGold,
         {},
         [&] { return Held(eUSE::shield) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Slots, rows, gold and gems are reset for each case, but mission counts are not. The
        // shield purchase compares its count with a single buyCount, so no earlier case may buy
        // shields.
        for (int32_t i = 0; i < InvenManagement::kSlotCount; ++i) inven().SetItem(InvenData(i));
        inven().SetInvenSlotCount(1);
        purse().SetGold(gold);
        purse().SetCash(0);
        // This runs after the defaults, so a case can override the gold, gems, rows or slots it
        // needs.
        c.given();
        saves.clear();
        EXPECT_EQ(c.op(), c.result);
        EXPECT_EQ(saves, c.saves);
        // The check comes last because it reads the state the operation left behind.
        EXPECT_TRUE(c.then());
    }
}

TEST_F(WeaponOpsTest, TheWorkModesWeaponChoiceIsKeptAtOnce) {
    WeaponOps::ChooseWorkWeapon(3);
    EXPECT_EQ(GameInfoMgr::Instance()->workData.selectWeapon_slot, 3);
    WeaponOps::ChooseWorkWeapon(-1);
    EXPECT_EQ(GameInfoMgr::Instance()->workData.selectWeapon_slot, -1);
    // Each call saves once, including the one that sets -1. Nothing needs clearing first, because
    // gtest builds a new fixture for every test.
    EXPECT_EQ(saves, (Keys{"workData", "workData"}));
}

}  // namespace
