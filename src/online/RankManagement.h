// RankManagement: rank and score state.
#pragma once

#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/XcSingleton.h"

namespace anvil {

class RankManagement : public InfoManagement, public XcSingleton<RankManagement> {
public:
    RankManagement() { m_fileName = save::rankData.key; }
};

}  // namespace anvil
