// RankManagement: rank and score. Empty until the online services are built: its file holds only "version".
#pragma once

#include <cstdint>

#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/XcSingleton.h"

namespace anvil {

class RankManagement : public InfoManagement, public XcSingleton<RankManagement> {
public:
    RankManagement() { m_fileName = save::rankData.key; }

    // The player's place on the leaderboard, 0 while unranked (always, until the leaderboard is read).
    int32_t GetPlayerRank() const { return 0; }
};

}  // namespace anvil
