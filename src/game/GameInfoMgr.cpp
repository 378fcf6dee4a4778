// The state container ties each management to its save file.
#include "game/GameInfoMgr.h"

#include "core/SaveKeys.h"
#include "core/ServerMgr.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

GameInfoMgr::GameInfoMgr() {
    SaveSlots::Bind(save::gameData, &gameData);
    SaveSlots::Bind(save::invenData, &invenData);
    SaveSlots::Bind(save::eventData, &eventData);
    SaveSlots::Bind(save::castleData, &castleData);
    SaveSlots::Bind(save::misstionData, &misstionData);
    SaveSlots::Bind(save::rankData, &rankData);
    SaveSlots::Bind(save::workData, &workData);
    // The player hears once that progress is not being saved; the writer keeps trying.
    ServerMgr::onWriteFailed = [] { UIMsgBoxMgr::Instance()->Notice(kSaveFailedText); };
}

GameInfoMgr::~GameInfoMgr() {
    SaveSlots::Unbind(save::gameData, &gameData);
    SaveSlots::Unbind(save::invenData, &invenData);
    SaveSlots::Unbind(save::eventData, &eventData);
    SaveSlots::Unbind(save::castleData, &castleData);
    SaveSlots::Unbind(save::misstionData, &misstionData);
    SaveSlots::Unbind(save::rankData, &rankData);
    SaveSlots::Unbind(save::workData, &workData);
}

}  // namespace anvil
