// EtcTable: the tunables, one 64-bit number under a 32-bit number each, read as a 32-bit
// integer, a 64-bit integer or a single-precision real. A missing tunable reads as 0.
#pragma once

#include <cstdint>

#include "tables/RecordTable.h"

namespace anvil {

class EtcRecord {
public:
    int32_t index = 0;

    static void Fields(auto& r, auto&& v) {
        v("index", r.index);
        v("value", r.m_data);
    }

    // The low 32 bits, no range check.
    int32_t GetData_int() const { return static_cast<int32_t>(static_cast<uint32_t>(m_data)); }
    int64_t GetData_long() const { return m_data; }
    float GetData_float() const { return static_cast<float>(m_data); }

private:
    int64_t m_data = 0;
};

class EtcTable : public RecordTable<EtcTable, EtcRecord> {
public:
    static constexpr const char* kClassName = "EtcTable";

    using RecordTable::RecordTable;

    // 0 when absent, with the not-found line and one of its own.
    int32_t GetInt(int32_t index) const;
    int64_t GetLong(int32_t index) const;
    float Getfloat(int32_t index) const;
};

}  // namespace anvil
