// The purse's new-game state, and what a file or a text form may hold.
#include "core/GameDataManagement.h"

#include "core/Define.h"

namespace anvil {

void GameDataManagement::Init() {
    m_gold = kNewGameGold;
    m_cash = kNewGameCash;
}

void GameDataManagement::ReadData() {
    FieldManagement::ReadData();
    // A balance below 0 is clamped from a text form too, as the setters do.
    Limit(m_gold, int64_t{0}, kMaxBalance, "gold", /*refuseText=*/false);
    Limit(m_cash, int64_t{0}, kMaxBalance, "cash", /*refuseText=*/false);
    Limit(m_strengthenGrade, 1, Define::max_stg_grade, "strengthenGrade");
}

}  // namespace anvil
