// Event records.
#include "events/EventTable.h"

#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

// The text getters look up the record's text numbers in StringTable on every call, so the record
// itself holds numbers and no copy of the strings.
std::string EventRecord::getName() const { return Tables::Get<StringTable>().GetText(nameIdx); }
std::string EventRecord::getDest() const { return Tables::Get<StringTable>().GetText(destIdx); }
std::string EventRecord::getSuccessDest() const { return Tables::Get<StringTable>().GetText(successDest); }
std::string EventRecord::getFailedDest() const { return Tables::Get<StringTable>().GetText(failedDest); }

}  // namespace anvil
