// DiceManagement: the dice game's rules and state. The player bets on odd or even; a win raises
// the level, whose stake is ten times the last; a loss costs the stake and starts over at level 1.
// Only the level outlives the run (scrambled preferences, "dice_level"); it has no save file.
//
// The stake grows tenfold per level, so the money leaves the 64-bit range at high levels (the
// reward's product from level 11, the stake from level 13): every amount here is worked out
// exactly and saturates at the largest 64-bit value instead of wrapping.
#pragma once

#include <cstdint>

#include "base/XcSingleton.h"
#include "platform/Obscured.h"

namespace anvil {

class DiceManagement : public XcSingleton<DiceManagement> {
public:
    static constexpr const char* kLevelKey = "dice_level";
    static constexpr int64_t kBaseGold = 80'000'000;
    static constexpr int64_t kSpecBase = 80'000'000'000;
    static constexpr int64_t kSpecStep = 20'000'000'000;
    static constexpr int64_t kMaxSpecLevel = 6;
    // An amount at this value has been cut short: the true one is larger.
    static constexpr int64_t kSaturated = INT64_MAX;

    // The bet: true = odd. In memory only.
    bool isCheck = false;
    // The special stake's level: 0 (none) or 1 to 6. In memory only.
    platform::Obscured<int64_t> specLevel{0};

    // The stored level; 1 when nothing (or nothing readable) is stored.
    int64_t getLevel() const;
    // Stores the level (a negative one as 1) and writes the preferences at once.
    void SetLevel(int64_t level);

    // What a loss at level L costs: base(L) plus the special part.
    int64_t GetNeedGold(int64_t level) const;
    int64_t GetNeedGold() const { return GetNeedGold(getLevel()); }
    // The pot at level L: base(L) plus twice the special part.
    int64_t GetHaveGold(int64_t level) const;
    int64_t GetHaveGold() const { return GetHaveGold(getLevel()); }
    // What taking the reward at the current level pays.
    int64_t GetRewardGold() const;
    // What the reward would be after one more win.
    int64_t GetRewardGold_next() const;
    // 5 x level; the header shows it as the multiplier 5 x level / 10 + 1.
    int64_t getAdd_next() const;
    // The gold the player must hold to accept a special stake of level s.
    static int64_t GetSpecLevelGold(int64_t s);

    // ---- the game's operations (the dice screens start them)

    // The purse holds the stake of the current level.
    bool CanPayStake() const;
    // A throw with this total has been read: a win raises the level; a loss takes the stake from
    // the purse (never below 0), starts over at level 1 without a special stake, and saves the
    // purse. Gives the gold change (the stake as a negative amount on a loss, 0 on a win).
    int64_t Resolve(int32_t total);
    bool isWinTotal(int32_t total) const { return (total % 2 == 1) == isCheck; }
    // Pays the current reward into the purse, starts over at level 1 without a special stake and
    // saves the purse. Gives the reward.
    int64_t TakeReward();
    // After a win: whether a special stake is offered now, and its level (0: none). No offer
    // while one is set, nor at level 2 or below.
    int64_t DrawSpecialOffer() const;
    // The purse holds the price of a special stake of level s.
    static bool CanAcceptSpec(int64_t s);

private:
    // base(L): 80,000,000 up to level 1, ten times more per level above.
    static int64_t Base(int64_t level);
    int64_t SpecialPart() const;
};

}  // namespace anvil
