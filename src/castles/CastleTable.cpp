// Castle records.
#include "castles/CastleTable.h"

#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

// Resolves a castle's name and destination texts through the string table at each call, storing
// neither in the record.
std::string CastleRecord::getName() const { return Tables::Get<StringTable>().GetText(nameIdx); }
std::string CastleRecord::getDest() const { return Tables::Get<StringTable>().GetText(destIdx); }

}  // namespace anvil
