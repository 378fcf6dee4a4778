// WeaponOps: the player's operations on weapons and items, apart from the screens that offer them
// (the strengthening page, the inventory list, the item shop and the weapon picker). Each takes
// its inputs, changes the purse, the inventory and the mission counters, makes its save point and
// returns what happened; the screen then shows it, and opens the shop on a shortage. Nothing here
// knows a screen, so the rules run and are tested without a scene.
#pragma once

#include <cstdint>

namespace platform {
class Random;
}

namespace anvil {

class InvenData;
class ItemRecord;

class WeaponOps {
public:
    enum class eRESULT {
        done,
        nothing,        // nothing to act on (grade 1, no band record, nothing held): no change
        topGrade,       // the weapon is at the highest grade: no change (text 1054)
        shortGold,      // the purse holds less than the price: no change (the caller opens the shop)
        shortCash,      // the same for cash
        full,           // a new slot is needed and none is free: no change (text 1007)
        alreadyStored,  // the working weapon already has its slot: no change (text 1063)
        alreadyHeld,    // a timed item is still running: no change (text 1333)
    };

    // ---- strengthening

    struct AttemptInput {
        int32_t grade = 1;            // the working weapon's grade
        bool rateUp = false;          // spend a rate-up item, when one is held, for its bonus
        bool protect = false;         // a failure spends shields instead of breaking the weapon
        InvenData* stored = nullptr;  // the working weapon's slot; none for a new weapon
    };
    enum class eOUTCOME {
        success,  // the grade rose by one
        protect,  // failed; the shields it needs were taken and the grade stays
        broke,    // failed without protection: the player chooses between revival and the loss
    };
    struct Attempt {
        eRESULT result = eRESULT::nothing;
        eOUTCOME outcome = eOUTCOME::success;  // when done
        int32_t grade = 1;                     // the grade after it: one up on a success
        int32_t need = 0;                      // shields the failure costs (grade / 10 + 1)
        int32_t bonus = 0;                     // the rate-up bonus used, out of 10000
        int64_t cost = 0;                      // gold paid: the price of the grade it started from
        bool newBest = false;                  // the best grade rose with it
    };
    // One attempt. Refused at the highest grade and with less gold than the price; otherwise a
    // rate-up item is spent (saving "invenData"), the draw decides, a stored weapon takes its new
    // grade ("invenData"), a protected failure spends its shields ("invenData"), and the price is
    // paid and the attempt counted ("gameData", "misstionData").
    static Attempt Strengthen(const AttemptInput& in, platform::Random& random);
    // The draw: success when a number from 0 to 9999 falls below the chance plus the bonus.
    static bool Roll(int32_t grade, int32_t bonus, platform::Random& random);
    // A success reached `grade`: a new best grade goes to the purse and the mission counters.
    // True when it was a new best.
    static bool RecordGrade(int32_t grade);
    // Every attempt that was not refused: the price is paid and the attempt counted.
    static void PayAttempt(int64_t cost);
    // The shields a failure at `grade` costs.
    static int32_t BreakNeed(int32_t grade) { return grade / 10 + 1; }
    // Takes n shields, first stack first, never below 0 in any stack.
    static void TakeShields(int32_t n);

    // A broken weapon kept: `need` shields taken ("invenData"); nothing when fewer are held.
    static eRESULT Revive(int32_t need);
    // A broken weapon given up: a stored one's slot is emptied ("invenData"); a new one is simply
    // gone (nothing to save).
    static eRESULT AcceptBreak(InvenData* stored);
    // The working weapon sold for the price of its grade ("gameData"); a stored one's slot is
    // emptied ("invenData"). Nothing below grade 2.
    static eRESULT Sell(int32_t grade, InvenData* stored);
    // A new weapon of grade 2 or more goes into the first empty slot under its band's item
    // ("invenData").
    static eRESULT Store(int32_t grade, const InvenData* stored);
    // A stored weapon taken onto the anvil ("invenData"); nothing for a slot without a weapon.
    static eRESULT Equip(const InvenData* weapon);
    struct HeadStart {
        eRESULT result = eRESULT::nothing;
        int32_t grade = 1;  // the fresh weapon's starting grade
        int32_t used = 0;   // start items spent
    };
    // A fresh weapon (grade 1) starts ten grades higher per start item, up to the best grade:
    // the items are spent ("invenData"). Nothing below a best grade of 10 or without items.
    static HeadStart StartHigher(int32_t grade);

    // ---- storage and the item shop

    // Whether one more row of four slots can be bought: shortCash below its price, nothing when
    // every slot is unlocked, done otherwise (the caller asks the player).
    static eRESULT CanBuySlotRow();
    // One more row for its cash price ("gameData", "invenData").
    static eRESULT BuySlotRow();
    // Whether a shop row may be bought now: full (a new slot is needed and none is free),
    // alreadyHeld (a timed item runs), shortGold or shortCash by its coin, done otherwise (the
    // caller asks the player).
    static eRESULT CanBuy(const ItemRecord& item);
    // One shop row for its coin: added to the held stack of its kind, or into the first empty
    // slot. For gold, shields count for their mission ("misstionData"); for cash, a timed item
    // starts its clock (the preferences). Then "gameData", "invenData".
    static eRESULT Buy(const ItemRecord& item);

    // The weapon the work mode fights with (-1: none), kept at once ("workData").
    static void ChooseWorkWeapon(int32_t slot);
};

}  // namespace anvil
