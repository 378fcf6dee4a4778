// GameInfoMgr: the process-wide container of all per-player state. It outlives every scene.
#pragma once

#include <cstdint>
#include <string>

#include "base/XcSingleton.h"
#include "castles/CastleManagement.h"
#include "core/GameDataManagement.h"
#include "core/InvenManagement.h"
#include "dice/DiceManagement.h"
#include "events/EventManagement.h"
#include "missions/MisstionManagement.h"
#include "online/RankManagement.h"
#include "work/WorkManagement.h"

namespace anvil {

// Each management is a process-wide object of its own, so that the subsystems below reach it
// without this container; the container makes them in the game's order and ties each to its
// save file.
class GameInfoMgr : public XcSingleton<GameInfoMgr> {
public:
    // Created in this order.
    GameDataManagement& gameData = *GameDataManagement::Instance();
    InvenManagement& invenData = *InvenManagement::Instance();
    EventManagement& eventData = *EventManagement::Instance();
    RankManagement& rankData = *RankManagement::Instance();
    CastleManagement& castleData = *CastleManagement::Instance();
    MisstionManagement& misstionData = *MisstionManagement::Instance();
    WorkManagement& workData = *WorkManagement::Instance();
    DiceManagement& diceData = *DiceManagement::Instance();

    ~GameInfoMgr();

    void SetSelectInvenSlot(int slot) { m_selectInvenSlot = slot; }
    int getSelectInvenSlot() const { return m_selectInvenSlot; }
    // The game's store page (the options screen's review link); a build setting.
    static std::string GetReviewURL() { return ANVIL_REVIEW_URL; }
    // The notice of a save point that could not be written.
    static constexpr int32_t kSaveFailedText = 1377;

private:
    friend class XcSingleton<GameInfoMgr>;
    GameInfoMgr();
    int m_selectInvenSlot = -1;
};

}  // namespace anvil
