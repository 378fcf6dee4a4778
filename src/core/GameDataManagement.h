// GameDataManagement: the purse: gold, cash, coupons and the best strengthening grade.
#pragma once

#include "core/InfoManagement.h"

namespace anvil {

class GameDataManagement : public InfoManagement {
public:
    GameDataManagement() { m_fileName = "gameData"; }
};

}  // namespace anvil
