// Define: the balance formulas (strengthening chance, price and sale value by grade, weapon bands,
// level-up curves, dragon abilities). Exact integer arithmetic; the 64-bit formulas wrap like
// two's complement and every division truncates toward zero.
#pragma once

#include <concepts>
#include <cstdint>

namespace anvil {

class ItemRecord;

class Define {
public:
    static constexpr int64_t reset_need_cost = 5;
    static constexpr int32_t max_stg_succ_rate = 10000;
    static constexpr int32_t max_stg_grade = 3900;
    static constexpr int32_t gab_stg_grade = 30;
    static constexpr int32_t stg_rate_up = 3000;

    // Strengthening by grade g.
    static int32_t GetStgSuccRate(int32_t g);
    static int64_t GetStgNeedGold(int32_t g);
    static int64_t GetStgSell_profit(int32_t g);
    static int64_t GetStgSellCost(int32_t g);
    // The weapon record shown for grade g: index g / 30 + 1 (nothing, logged, when absent).
    static const ItemRecord* GetStgItemRecord(int32_t g);
    static int32_t GetGrade_min(int32_t n);
    static int32_t GetGrade_max(int32_t n);

    // Level-up curves of the current level x.
    static int64_t GetLevelUp(int64_t x, int64_t base, int64_t step, int64_t rate);
    // The 32-bit twins are chosen only when every argument is 32-bit.
    static int32_t GetLevelUp(std::same_as<int32_t> auto x, std::same_as<int32_t> auto base,
                              std::same_as<int32_t> auto step, std::same_as<int32_t> auto rate) {
        return GetLevelUp32(x, base, step, rate);
    }
    static int64_t GetLevelup_normal(int64_t x, int64_t base, int64_t step);
    static int32_t GetLevelup_normal(std::same_as<int32_t> auto x, std::same_as<int32_t> auto base,
                                     std::same_as<int32_t> auto step) {
        return GetLevelup_normal32(x, base, step);
    }
    static int64_t GetLevelUp_add(int64_t x, int64_t base, int64_t step, int64_t rate);
    static int64_t GetLevelUp_squ(int64_t x, int64_t base, int64_t s0, int64_t r0, int64_t s1, int64_t r1,
                                  int64_t s2, int64_t r2, int64_t s3, int64_t r3);

    // Dragon abilities by level.
    static int32_t GetDragonAbility_Fire(int32_t x);
    static int32_t GetDragonAbility_Land(int32_t x);
    static int32_t GetDragonAbility_Steel(int32_t x);
    static int32_t GetDragonAbility_Ice(int32_t x);
    static int32_t GetDragonAbility_Sliver(int32_t x);

private:
    static int32_t GetLevelUp32(int32_t x, int32_t base, int32_t step, int32_t rate);
    static int32_t GetLevelup_normal32(int32_t x, int32_t base, int32_t step);
};

}  // namespace anvil
