// GameDataManagement: the purse: gold, cash, coupons and the best strengthening grade.
// Balances stay within 0 .. kMaxBalance: a gain at the top saturates there instead of wrapping to
// nothing (a late player holds hundreds of 경 gold), a cost beyond the balance leaves 0. Callers
// earn with AddGold and pay with SpendGold after testing the price.
#pragma once

#include <cstdint>

#include "base/XcSingleton.h"
#include "core/InfoManagement.h"
#include "core/SaveKeys.h"

namespace anvil {

class GameDataManagement : public FieldManagement<GameDataManagement>,
                           public XcSingleton<GameDataManagement> {
public:
    static constexpr int64_t kNewGameGold = 40'000'000;
    static constexpr int64_t kNewGameCash = 5;
    static constexpr int64_t kMaxBalance = INT64_MAX;

    GameDataManagement() { m_fileName = save::gameData.key; }

    int64_t getGold() const { return m_gold; }
    void SetGold(int64_t value) { m_gold = value > 0 ? value : 0; }
    int64_t getCash() const { return m_cash; }
    void SetCash(int64_t value) { m_cash = value > 0 ? value : 0; }
    // The balance moves by `amount` (negative: down), saturating at kMaxBalance and at 0.
    void AddGold(int64_t amount) { SetGold(Saturated(m_gold, amount)); }
    void AddCash(int64_t amount) { SetCash(Saturated(m_cash, amount)); }
    // The balance falls by `cost` (never below 0; a negative cost is a gain that saturates).
    void SpendGold(int64_t cost) { SetGold(SaturatedLess(m_gold, cost)); }
    void SpendCash(int64_t cost) { SetCash(SaturatedLess(m_cash, cost)); }
    int32_t getStrengthenGrade() const { return m_strengthenGrade; }
    void SetStrengthenGrade(int32_t value) { m_strengthenGrade = value > 0 ? value : 0; }
    // Read and written with the file; nothing in the game changes it.
    int32_t cupon() const { return m_cupon; }

    // 40,000,000 gold and 5 cash; grade and coupons keep their constructor values.
    void Init() override;
    // The balances and the grade as read pass through the setters.
    void ReadData() override;

    static void Fields(auto& m, auto&& v) {
        v("gold", m.m_gold);
        v("cash", m.m_cash);
        v("strengthenGrade", m.m_strengthenGrade);
        v("cupon", m.m_cupon);
    }

    // balance + amount and balance - amount, held within the 64-bit range.
    static int64_t Saturated(int64_t balance, int64_t amount) {
        int64_t sum;
        if (__builtin_add_overflow(balance, amount, &sum)) return amount > 0 ? kMaxBalance : INT64_MIN;
        return sum;
    }
    static int64_t SaturatedLess(int64_t balance, int64_t amount) {
        int64_t difference;
        if (__builtin_sub_overflow(balance, amount, &difference)) return amount < 0 ? kMaxBalance : INT64_MIN;
        return difference;
    }

private:
    int64_t m_gold = 0;
    int64_t m_cash = 0;
    int32_t m_strengthenGrade = 1;
    int32_t m_cupon = 0;
};

}  // namespace anvil
