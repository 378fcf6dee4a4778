// The state container ties each management to its save file.
#include "game/GameInfoMgr.h"

#include "core/SaveKeys.h"
#include "core/ServerMgr.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

namespace {
// Each save file and the management it carries, in registry order.
template <class F>
void ForEachSaved(GameInfoMgr& info, F&& f) {
    f(save::gameData, info.gameData);
    f(save::invenData, info.invenData);
    f(save::eventData, info.eventData);
    f(save::castleData, info.castleData);
    f(save::misstionData, info.misstionData);
    f(save::rankData, info.rankData);
    f(save::workData, info.workData);
}
}  // namespace

GameInfoMgr::GameInfoMgr() {
    ForEachSaved(*this, [](const SaveKey& key, InfoManagement& m) { SaveSlots::Bind(key, &m); });
    // The player hears once that progress is not being saved; the writer keeps trying.
    ServerMgr::onWriteFailed = [] { UIMsgBoxMgr::Instance()->Notice(kSaveFailedText); };
}

GameInfoMgr::~GameInfoMgr() {
    ForEachSaved(*this, [](const SaveKey& key, InfoManagement& m) { SaveSlots::Unbind(key, &m); });
}

}  // namespace anvil
