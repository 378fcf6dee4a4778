// GameInfoMgr: the process-wide container of all per-player state. It outlives every scene.
#pragma once

#include <string>

#include "castles/CastleManagement.h"
#include "core/GameDataManagement.h"
#include "core/XcSingleton.h"
#include "dice/DiceManagement.h"
#include "events/EventManagement.h"
#include "missions/MisstionManagement.h"
#include "online/RankManagement.h"
#include "weapons/InvenManagement.h"
#include "work/WorkManagement.h"

namespace anvil {

class GameInfoMgr : public XcSingleton<GameInfoMgr> {
public:
    // Members are constructed in this order; each starts in its constructor defaults.
    GameDataManagement gameData;
    InvenManagement invenData;
    EventManagement eventData;
    RankManagement rankData;
    CastleManagement castleData;
    MisstionManagement misstionData;
    WorkManagement workData;
    DiceManagement diceData;

    void SetSelectInvenSlot(int slot) { m_selectInvenSlot = slot; }
    int getSelectInvenSlot() const { return m_selectInvenSlot; }
    // The game's store page (the options screen's review link); a build setting.
    static std::string GetReviewURL() { return ANVIL_REVIEW_URL; }

private:
    friend class XcSingleton<GameInfoMgr>;
    GameInfoMgr() = default;
    int m_selectInvenSlot = -1;
};

}  // namespace anvil
