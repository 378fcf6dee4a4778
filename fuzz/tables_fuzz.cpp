// Fuzzes the table resource readers. The first byte picks the table (its value modulo 8, in load
// order); the rest is the resource. Whatever was read must go through the sheet form (CSV text
// included) and come back as the same rows.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/TableMgr.h"
#include "platform/Log.h"
#include "tables/Csv.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetConsoleEnabled(false);  // bad input is logged on every run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string& table = anvil::TableMgr::TableNames()[data[0] % 8];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    anvil::TableMgr mgr{anvil::TableMgr::Empty{}};
    mgr.LoadBytes(table, bytes);

    anvil::Sheet sheet = *mgr.GetSheet(table);
    anvil::csv::Document doc;
    anvil::csv::Error error;
    Check(anvil::csv::Parse(anvil::csv::Write(sheet.columns, sheet.rows), doc, error));
    Check(doc.header == sheet.columns && anvil::csv::ToRows(doc) == sheet.rows);

    anvil::TableMgr rebuilt{anvil::TableMgr::Empty{}};
    Check(rebuilt.Load(table, sheet.rows));
    // An item of a type outside the three keeps no sub-type when built from a sheet.
    if (table == "ItemTable")
        for (anvil::Row& row : sheet.rows)
            if (row["type"] != "weapon" && row["type"] != "use" && row["type"] != "active")
                row["subType"] = "0";
    Check(rebuilt.GetSheet(table)->rows == sheet.rows);
    return 0;
}
