// Tunable records and their three readings.
#include "tables/EtcTable.h"

namespace anvil {

EtcRecord::EtcRecord(BinaryReader& reader) : index(reader.ReadInt32()), m_data(reader.ReadInt64()) {}

EtcRecord::EtcRecord(const Row& row) {
    Converter::Convert(index, row, "index");
    Converter::Convert(m_data, row, "value");
}

void EtcRecord::Write(BinaryWriter& writer) const {
    writer.WriteInt32(index);
    writer.WriteInt64(m_data);
}

Row EtcRecord::ToRow() const {
    return {{"index", convert::ToText(index)}, {"value", convert::ToText(m_data)}};
}

const std::vector<std::string>& EtcRecord::Columns() {
    static const std::vector<std::string> c = {"index", "value"};
    return c;
}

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
    if (const EtcRecord* r = GetRecord(index)) return r->GetData_float();
    platform::Log::Error("EtcTable::Getfloat()[ not find : ");
    return 0;
}

}  // namespace anvil
