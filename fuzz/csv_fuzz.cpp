// Fuzzes the sheet reader: any text it accepts must write back and read again to the same sheet.
#include <cstdint>
#include <string_view>

#include "tables/Csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    anvil::csv::Document doc;
    anvil::csv::Error error;
    if (!anvil::csv::Parse(text, doc, error)) return 0;
    const auto rows = anvil::csv::ToRows(doc);
    anvil::csv::Document again;
    if (!anvil::csv::Parse(anvil::csv::Write(doc.header, rows), again, error)) __builtin_trap();
    if (again.header != doc.header || again.records != doc.records) __builtin_trap();
    return 0;
}
