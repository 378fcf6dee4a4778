// GameDataManagement: the purse: gold, cash, coupons and the best strengthening grade.
// Balances never go below zero; callers pay by SetGold(getGold() - cost) after testing the price.
#pragma once

#include <cstdint>

#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/XcSingleton.h"

namespace anvil {

class GameDataManagement : public FieldManagement<GameDataManagement>,
                           public XcSingleton<GameDataManagement> {
public:
    static constexpr int64_t kNewGameGold = 40'000'000;
    static constexpr int64_t kNewGameCash = 5;

    GameDataManagement() { m_fileName = save::gameData.key; }

    int64_t getGold() const { return m_gold; }
    void SetGold(int64_t value) { m_gold = value > 0 ? value : 0; }
    int64_t getCash() const { return m_cash; }
    void SetCash(int64_t value) { m_cash = value > 0 ? value : 0; }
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

private:
    int64_t m_gold = 0;
    int64_t m_cash = 0;
    int32_t m_strengthenGrade = 1;
    int32_t m_cupon = 0;
};

}  // namespace anvil
