// RankManagement: rank and score state.
#pragma once

#include "core/InfoManagement.h"

namespace anvil {

class RankManagement : public InfoManagement {
public:
    RankManagement() { m_fileName = "rankData"; }
};

}  // namespace anvil
