// Store helpers.
#include "store/StoreUtil.h"

#include "core/GameInfoMgr.h"
#include "core/ServerMgr.h"
#include "tables/TableMgr.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil::store {

std::string Text(int32_t index) {
    return TableMgr::Instance()->stringTable.GetText(index);
}

void PayCash(int64_t amount) {
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    purse.SetCash(purse.getCash() + amount);
    ServerMgr::Save("gameData");
    UIMsgBoxMgr::Instance()->Notice(1022, {StringFormat::Number(amount, "0")});
}

}  // namespace anvil::store
