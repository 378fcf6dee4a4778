// RankManagement: rank and score. Empty until the online services are built: its file holds only "version".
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
