// Store helpers.
#include "store/StoreUtil.h"

#include "core/GameDataManagement.h"
#include "core/ServerMgr.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil::store {

// Gives the store code its shared steps: looking up a text by number, and paying a cash reward
// that is credited first, then saved, then announced.
std::string Text(int32_t index) { return Tables::Get<StringTable>().GetText(index); }

void PayCash(int64_t amount) {
    GameDataManagement& purse = *GameDataManagement::Instance();
    purse.AddCash(amount);
    ServerMgr::Save(save::gameData);
    UIMsgBoxMgr::Instance()->Notice(1022, {StringFormat::Number(amount, "0")});
}

}  // namespace anvil::store
