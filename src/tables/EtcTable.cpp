// Tunable records and their three readings.
#include "tables/EtcTable.h"

namespace anvil {

// Looks up a tunable by number and returns it in the requested numeric type; absent ones yield 0,
// which the result alone cannot distinguish from a stored 0.
int32_t EtcTable::GetInt(int32_t index) const {
    if (const EtcRecord* r = GetRecord(index)) return r->GetData_int();
    platform::Log::Error("EtcTable::GetInt()[ not find : ");
    return 0;
}

int64_t EtcTable::GetLong(int32_t index) const {
    if (const EtcRecord* r = GetRecord(index)) return r->GetData_long();
    platform::Log::Error("EtcTable::GetLong()[ not find : ");
    return 0;
}

float EtcTable::Getfloat(int32_t index) const {
    // Large values are rounded: 16777217 reads as 16777216.
    if (const EtcRecord* r = GetRecord(index)) return r->GetData_float();
    platform::Log::Error("EtcTable::Getfloat()[ not find : ");
    return 0;
}

}  // namespace anvil
