// The purse's new-game state, and a file's balances kept from going negative.
#include "core/GameDataManagement.h"

namespace anvil {

void GameDataManagement::Init() {
    m_gold = kNewGameGold;
    m_cash = kNewGameCash;
}

void GameDataManagement::ReadData() {
    FieldManagement::ReadData();
    // So that a file cannot make a balance negative either.
    SetGold(m_gold);
    SetCash(m_cash);
    SetStrengthenGrade(m_strengthenGrade);
}

}  // namespace anvil
