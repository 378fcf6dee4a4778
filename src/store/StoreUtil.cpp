// Store helpers.
#include "store/StoreUtil.h"

#include "core/GameInfoMgr.h"
#include "core/ServerMgr.h"
#include "tables/TableMgr.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil::store {

void Save(const char* key) {
    if (ServerBase* s = ServerMgr::Instance()->GetServer(key)) s->SendData();
}

std::string Text(int32_t index) {
    return TableMgr::Instance()->stringTable.GetText(index);
}

void Tell(int32_t index, std::initializer_list<FormatArg> args) {
    UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "",
                                        StringFormat::Format(Text(index), args));
}

void PayCash(int64_t amount) {
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    purse.SetCash(purse.getCash() + amount);
    Save("gameData");
    Tell(1022, {StringFormat::Number(amount, "0")});
}

}  // namespace anvil::store
