// The purse's save keys.
#include "core/GameDataManagement.h"

namespace anvil {

void GameDataManagement::Init() {
    m_gold = kNewGameGold;
    m_cash = kNewGameCash;
}

void GameDataManagement::ReadData() {
    InfoManagement::ReadData();
    // Through the setters, so that a file cannot make a balance negative either.
    int64_t gold = m_gold, cash = m_cash;
    int32_t grade = m_strengthenGrade;
    Converter::Convert(gold, data(), "gold");
    Converter::Convert(cash, data(), "cash");
    Converter::Convert(grade, data(), "strengthenGrade");
    Converter::Convert(m_cupon, data(), "cupon");
    SetGold(gold);
    SetCash(cash);
    SetStrengthenGrade(grade);
}

void GameDataManagement::WriteData() {
    InfoManagement::WriteData();
    AddData("gold", std::to_string(m_gold));
    AddData("cash", std::to_string(m_cash));
    AddData("strengthenGrade", std::to_string(m_strengthenGrade));
    AddData("cupon", std::to_string(m_cupon));
}

}  // namespace anvil
