// The weapons subsystem's player operations: each changes the state, makes its save point and
// says what happened.
#include "weapons/WeaponOps.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/Define.h"
#include "core/GameDataManagement.h"
#include "core/InvenManagement.h"
#include "core/ServerMgr.h"
#include "missions/MisstionManagement.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "tables/ItemTable.h"
#include "work/WorkManagement.h"

namespace anvil {

namespace {

InvenManagement& Inven() { return *InvenManagement::Instance(); }
GameDataManagement& Purse() { return *GameDataManagement::Instance(); }
// Null when the player holds none of that item, which the callers test before they read the count.
InvenData* Stack(eUSE sub) { return Inven().GetItem_Type(eITEM_TYPE::use, static_cast<int32_t>(sub)); }
// The held stack of the record's kind, when it is not empty.
InvenData* HeldStack(const ItemRecord& r) { return Inven().GetItem_Type(r.type, r.subType); }
// Index 0 and an emptied slot are ruled out before the record is looked up, and a slot whose
// record is not found is no weapon either.
bool IsWeapon(const InvenData* d) {
    if (!d || d->itemIdx == 0 || !d->occupied()) return false;
    const ItemRecord* record = d->getItemRecord();
    return record && record->type == eITEM_TYPE::weapon;
}

}  // namespace

// ---- strengthening

bool WeaponOps::Roll(int32_t grade, int32_t bonus, platform::Random& random) {
    // The comparison is strict, so a draw equal to the sum fails: with a chance of 3000 and a
    // bonus of 500, the draws 0 to 3499 succeed.
    const int d = random.Range(0, Define::max_stg_succ_rate);
    return d < bonus + Define::GetStgSuccRate(grade);
}

bool WeaponOps::RecordGrade(int32_t grade) {
    GameDataManagement& purse = Purse();
    // Reaching the best grade again changes nothing: with a best of 12, another 12 returns false
    // and leaves the missions alone, while 13 moves both.
    if (purse.getStrengthenGrade() >= grade) return false;
    purse.SetStrengthenGrade(grade);
    MisstionManagement& missions = *MisstionManagement::Instance();
    missions.SetSuccessCount(eMISSTION_TYPE::strengthen_grade, grade);
    missions.CheckItemMisstion(grade);
    return true;
}

void WeaponOps::PayAttempt(int64_t cost) {
    // The balance is not checked here and nothing is saved: Strengthen has compared the gold with
    // the price before, and it saves the purse and the missions after.
    Purse().SpendGold(cost);
    MisstionManagement::Instance()->AddSuccessCount(eMISSTION_TYPE::strengthen_make, 1);
}

void WeaponOps::TakeShields(int32_t n) {
    // The shields may lie in several stacks, so the first one is looked up again on each pass: for
    // n = 5 with stacks of 3 and 4, the passes take 3 and then 2.
    while (n > 0) {
        InvenData* stack = Stack(eUSE::shield);
        // Running out ends the loop without telling the caller, so both callers make sure
        // beforehand that enough shields are held.
        if (!stack) break;
        const int32_t take = std::min(n, stack->count);
        Inven().SetMinRevivalItemCount(take);
        n -= take;
    }
}

// The refusals come first, before anything is changed. After them the rate-up item, the draw, the
// outcome and the payment follow in that order. A broken weapon is left as it is, for Revive or
// AcceptBreak to settle.
WeaponOps::Attempt WeaponOps::Strengthen(const AttemptInput& in, platform::Random& random) {
    Attempt a;
    const int32_t g = in.grade;
    a.grade = g;
    // A grade without a record goes back with the default result, nothing, and a cost of 0.
    if (!Define::GetStgItemRecord(g)) return a;
    // Stopping here also keeps the g + 1 of a success from passing the highest grade.
    if (g >= Define::max_stg_grade) {
        a.result = eRESULT::topGrade;
        return a;
    }
    a.cost = Define::GetStgNeedGold(g);
    // Gold equal to the price is enough.
    if (Purse().getGold() < a.cost) {
        a.result = eRESULT::shortGold;
        return a;
    }
    // Done means the attempt took place, even when it failed; the outcome tells which.
    a.result = eRESULT::done;
    // The bonus comes with an item spent; without one held there is none.
    if (in.rateUp && Stack(eUSE::rate_up)) {
        a.bonus = Define::stg_rate_up;
        // Spent before the draw, so a failed attempt uses the item up as well.
        Inven().SetItemCount_type(eITEM_TYPE::use, static_cast<int32_t>(eUSE::rate_up), -1);
        ServerMgr::Save(save::invenData);
    }
    if (Roll(g, a.bonus, random)) {
        a.outcome = eOUTCOME::success;
        a.grade = g + 1;
        a.newBest = RecordGrade(g + 1);
        if (in.stored) {
            // The slot keeps the band it was stored in; only its grade moves.
            in.stored->strengthenGrade = g + 1;
            ServerMgr::Save(save::invenData);
        }
    } else {
        // Set for every failure, so that a broken weapon's revival can ask the same price: grade 9
        // costs 1 shield, grade 10 costs 2 and grade 23 costs 3.
        a.need = BreakNeed(g);
        // Protection needs the whole price in the first stack; short of it the player decides.
        const InvenData* shields = Stack(eUSE::shield);
        if (in.protect && shields && shields->count >= a.need) {
            a.outcome = eOUTCOME::protect;
            TakeShields(a.need);
            ServerMgr::Save(save::invenData);
        } else {
            // Neither the shields nor the stored slot are touched; the slot is emptied only once
            // the player accepts the loss.
            a.outcome = eOUTCOME::broke;
        }
    }
    // Paid after the outcome, at the price of the grade the attempt started from.
    PayAttempt(a.cost);
    // One save for both paths: the purse and the missions hold the payment, and on a new best also
    // the grade from RecordGrade.
    ServerMgr::Save(save::gameData);
    ServerMgr::Save(save::misstionData);
    return a;
}

WeaponOps::eRESULT WeaponOps::Revive(int32_t need) {
    // Checked before taking, because TakeShields would otherwise take the few that are there and
    // still leave the price unpaid.
    if (Inven().GetRevivalItemCount() < need) return eRESULT::nothing;
    TakeShields(need);
    ServerMgr::Save(save::invenData);
    return eRESULT::done;
}

WeaponOps::eRESULT WeaponOps::AcceptBreak(InvenData* stored) {
    if (!stored) return eRESULT::nothing;
    // The slot is emptied through the pointer, so it must be the inventory's own entry and not a
    // copy, or the save would miss the change.
    stored->count = 0;
    ServerMgr::Save(save::invenData);
    return eRESULT::done;
}

WeaponOps::eRESULT WeaponOps::Sell(int32_t grade, InvenData* stored) {
    if (grade < 2) return eRESULT::nothing;
    // The price follows the grade passed in, not the one in the stored slot, so the caller must
    // pass the weapon's current grade.
    Purse().AddGold(Define::GetStgSellCost(grade));
    ServerMgr::Save(save::gameData);
    if (stored) {
        stored->count = 0;
        ServerMgr::Save(save::invenData);
    }
    return eRESULT::done;
}

WeaponOps::eRESULT WeaponOps::Store(int32_t grade, const InvenData* stored) {
    if (grade < 2) return eRESULT::nothing;
    // Tested before the free slot, so a weapon that has its slot already is reported as such even
    // when the inventory is full.
    if (stored) return eRESULT::alreadyStored;
    if (Inven().IsFull()) return eRESULT::full;
    const ItemRecord* record = Define::GetStgItemRecord(grade);
    if (!record) return eRESULT::nothing;
    Inven().SetItem(record->index, 1, grade);
    ServerMgr::Save(save::invenData);
    return eRESULT::done;
}

WeaponOps::eRESULT WeaponOps::Equip(const InvenData* weapon) {
    // The weapon is only checked, and none of its fields change; a refused slot also skips the
    // save.
    if (!IsWeapon(weapon)) return eRESULT::nothing;
    ServerMgr::Save(save::invenData);
    return eRESULT::done;
}

WeaponOps::HeadStart WeaponOps::StartHigher(int32_t grade) {
    HeadStart h;
    h.grade = grade;
    const int32_t best = Purse().getStrengthenGrade();
    if (best < 10 || grade > 1) return h;
    const InvenData* items = Stack(eUSE::strengthen_start);
    // Whole tens only: a best grade of 37 needs 3 items. With 5 held, 3 are spent and the weapon
    // starts at 30; with 2 held, both are spent and it starts at 20.
    const int32_t need = items ? best / 10 : 0;
    if (!items || need <= 0 || items->count <= 0) return h;
    h.used = std::min(need, items->count);
    Inven().SetItemCount_type(eITEM_TYPE::use, static_cast<int32_t>(eUSE::strengthen_start), -h.used);
    ServerMgr::Save(save::invenData);
    h.result = eRESULT::done;
    h.grade = h.used * 10;
    return h;
}

// ---- storage and the item shop

WeaponOps::eRESULT WeaponOps::CanBuySlotRow() {
    // Cash is looked at first, so a player short of it gets shortCash even when every row is
    // unlocked.
    if (Purse().getCash() < InvenManagement::needLockCost) return eRESULT::shortCash;
    // Five rows unlock all twenty slots: a sixth would unlock nothing.
    if (Inven().getInvenSlotCount() * InvenManagement::kSlotsPerRow >= InvenManagement::kSlotCount)
        return eRESULT::nothing;
    return eRESULT::done;
}

WeaponOps::eRESULT WeaponOps::BuySlotRow() {
    // The same test runs again at the purchase, so it is refused for the same reasons whether or
    // not the caller asked first.
    if (const eRESULT can = CanBuySlotRow(); can != eRESULT::done) return can;
    Inven().SetInvenSlotCount(Inven().getInvenSlotCount() + 1);
    Purse().SpendCash(InvenManagement::needLockCost);
    ServerMgr::Save(save::gameData);
    ServerMgr::Save(save::invenData);
    return eRESULT::done;
}

WeaponOps::eRESULT WeaponOps::CanBuy(const ItemRecord& r) {
    if (r.type == eITEM_TYPE::active) {
        // One timed item at a time.
        if (Inven().IsFull()) return eRESULT::full;
        if (HeldStack(r)) return eRESULT::alreadyHeld;
    } else {
        // A consumable already held grows its stack and needs no new slot, so a full inventory
        // does not stop it.
        const bool topUp = r.type == eITEM_TYPE::use && HeldStack(r);
        if (!topUp && Inven().IsFull()) return eRESULT::full;
    }
    if (r.buy_type == eBUY_TYPE::cash)
        return Purse().getCash() < r.buyCost ? eRESULT::shortCash : eRESULT::done;
    return Purse().getGold() < r.buyCost ? eRESULT::shortGold : eRESULT::done;
}

// The new slot is prepared as a copy and the price is tested before anything is spent, so a
// refusal leaves purse and inventory as they were. A timed item already held is not refused here;
// that is CanBuy's part.
WeaponOps::eRESULT WeaponOps::Buy(const ItemRecord& r) {
    InvenData slot;
    if (const InvenData* held = HeldStack(r)) {
        slot = *held;
        // A stack never wraps round to nothing.
        slot.count = static_cast<int32_t>(std::min<int64_t>(int64_t{slot.count} + r.buyCount, INT32_MAX));
    } else {
        const int32_t empty = Inven().GetEmptySlotIdx();
        if (empty < 0) return eRESULT::full;
        slot = InvenData(empty, r.index, r.buyCount, 1);
    }
    const bool cash = r.buy_type == eBUY_TYPE::cash;
    if (cash ? Purse().getCash() < r.buyCost : Purse().getGold() < r.buyCost)
        return cash ? eRESULT::shortCash : eRESULT::shortGold;
    if (cash) {
        Purse().SpendCash(r.buyCost);
    } else {
        Purse().SpendGold(r.buyCost);
        if (r.type == eITEM_TYPE::use && r.subType == static_cast<int32_t>(eUSE::shield)) {
            // Counts the shields received, not the purchases: one row of 10 adds 10.
            MisstionManagement::Instance()->AddSuccessCount(eMISSTION_TYPE::shiled_buy, r.buyCount);
            ServerMgr::Save(save::misstionData);
        }
    }
    if (cash && r.type == eITEM_TYPE::active) {
        // The twelve hours of a timed item start at its purchase for gems.
        platform::Engine& engine = platform::Engine::Current();
        platform::Prefs& prefs = engine.prefs();
        prefs.SetString(WorkManagement::kAutoAttackPref, std::to_string(engine.device().NowTicks()));
        prefs.Save();
    }
    // The copy carries its slot index, from the held stack or the empty slot, so this one call
    // serves both cases.
    Inven().SetItem(slot);
    ServerMgr::Save(save::gameData);
    ServerMgr::Save(save::invenData);
    return eRESULT::done;
}

// The number is kept as given, -1 included.
void WeaponOps::ChooseWorkWeapon(int32_t slot) {
    WorkManagement::Instance()->selectWeapon_slot = slot;
    // Kept at once, so that a restart before the next battle's end keeps it too.
    ServerMgr::Save(save::workData);
}

}  // namespace anvil
