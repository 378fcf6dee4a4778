// Store helpers.
#include "store/StoreUtil.h"

#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil::store {

// Fetches the text numbered `index` from the StringTable that Tables holds.
std::string Text(int32_t index) { return Tables::Get<StringTable>().GetText(index); }

}  // namespace anvil::store
