// The dice game's money formulas and operations.
#include "dice/DiceManagement.h"

#include <charconv>
#include <string>

#include "core/Define.h"
#include "core/GameDataManagement.h"
#include "core/ServerMgr.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Random.h"

namespace anvil {

namespace {

// Exact products of two 64-bit amounts (the compiler's 128-bit integer).
__extension__ typedef __int128 Wide;

int64_t Clamp(Wide v) {
    if (v > INT64_MAX) return INT64_MAX;
    if (v < INT64_MIN) return INT64_MIN;
    return static_cast<int64_t>(v);
}

platform::Prefs& Store() { return platform::Engine::Current().securePrefs(); }

GameDataManagement& Purse() { return *GameDataManagement::Instance(); }

}  // namespace

int64_t DiceManagement::getLevel() const {
    // Kept as decimal text: the store's integers are 32-bit.
    const std::string text = Store().GetString(kLevelKey, "");
    int64_t level = 1;
    // Reading stops at the first non-digit, so "12x" gives 12; a number too large for int64_t
    // counts as unreadable.
    if (text.empty() || std::from_chars(text.data(), text.data() + text.size(), level).ec != std::errc{})
        return 1;
    return level;
}

void DiceManagement::SetLevel(int64_t level) {
    platform::Prefs& store = Store();
    store.SetString(kLevelKey, std::to_string(level < 0 ? 1 : level));
    store.Save();
}

int64_t DiceManagement::Base(int64_t level) {
    Wide v = kBaseGold;
    // Stops once the value passes INT64_MAX, so a huge level costs few rounds and Wide cannot
    // overflow. Level 3 gives 8,000,000,000; level 12 still fits; level 13 saturates.
    for (int64_t l = 2; l <= level && v <= INT64_MAX; ++l) v *= 10;
    return Clamp(v);
}

int64_t DiceManagement::SpecialPart() const {
    const int64_t s = specLevel;
    return s >= 1 ? GetSpecLevelGold(s) : 0;
}

int64_t DiceManagement::GetSpecLevelGold(int64_t s) {
    return Define::GetLevelUp(s, kSpecBase, kSpecStep, int64_t{1});
}

int64_t DiceManagement::GetNeedGold(int64_t level) const { return Clamp(Wide{Base(level)} + SpecialPart()); }

int64_t DiceManagement::GetHaveGold(int64_t level) const {
    return Clamp(Wide{GetNeedGold(level)} + SpecialPart());
}

int64_t DiceManagement::GetRewardGold() const {
    const int64_t level = getLevel();
    const Wide h = GetHaveGold(level - 1);
    // Built on the pot of the level below. At level 3 without a special stake h is 800,000,000 and
    // the factor 10 / 10, which pays 1,600,000,000; at level 1 the factor is 0 and h alone is
    // paid. Multiplying before dividing keeps the half steps.
    return Clamp(h + h * (Wide{5} * level - 5) / 10);
}

int64_t DiceManagement::GetRewardGold_next() const {
    const int64_t level = getLevel();
    const Wide h = GetHaveGold(level);
    // The formula of GetRewardGold() with level + 1 put in, since 5 x (level + 1) - 5 is 5 x
    // level. Change both together.
    return Clamp(h + Wide{level} * h * 5 / 10);
}

int64_t DiceManagement::getAdd_next() const { return Clamp(Wide{5} * getLevel()); }

bool DiceManagement::CanPayStake() const { return Purse().getGold() >= GetNeedGold(); }

int64_t DiceManagement::Resolve(int32_t total) {
    if (isWinTotal(total)) {
        const int64_t level = getLevel();
        SetLevel(level < INT64_MAX ? level + 1 : level);
        return 0;
    }
    // Read before the reset, as the stake depends on both the level and specLevel.
    const int64_t need = GetNeedGold();
    Purse().SpendGold(need);
    SetLevel(1);
    specLevel = 0;
    ServerMgr::Save(save::gameData);
    return -need;
}

int64_t DiceManagement::TakeReward() {
    // Worked out first: the two resets below would change the amount.
    const int64_t reward = GetRewardGold();
    Purse().AddGold(reward);
    SetLevel(1);
    specLevel = 0;
    ServerMgr::Save(save::gameData);
    return reward;
}

int64_t DiceManagement::DrawSpecialOffer() const {
    // These tests come before any draw, so a refused offer uses up no random number.
    if (specLevel != 0 || getLevel() <= 2) return 0;
    platform::Random& random = platform::Engine::Current().random();
    if (random.Range(0, 2) != 1) return 0;
    // The offer is not kept: specLevel stays 0 until a caller sets it, and another call draws
    // afresh.
    return random.Range(1, static_cast<int>(kMaxSpecLevel) + 1);
}

bool DiceManagement::CanAcceptSpec(int64_t s) { return Purse().getGold() >= GetSpecLevelGold(s); }

}  // namespace anvil
