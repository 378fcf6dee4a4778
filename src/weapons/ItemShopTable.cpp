// Item shop rows.
#include "weapons/ItemShopTable.h"

#include "tables/ItemTable.h"
#include "tables/Tables.h"

namespace anvil {

const ItemRecord* ItemShopRecord::getItem() const { return Tables::Get<ItemTable>().GetRecord(itemIdx); }

}  // namespace anvil
