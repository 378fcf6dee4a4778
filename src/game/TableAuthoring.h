// TableAuthoring: the authoring path behind tabletool: CSV sheets into a table manager, and a
// binary table back into its sheet. Problems are written to `err` as "file:line: reason".
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

#include "game/TableMgr.h"

namespace anvil::authoring {

// Loads every NAME.csv of `sheetsDir` (in name order) into `mgr` through TableMgr::Load. Stops
// at the first sheet that is malformed, lacks a column of its table, or holds a cell that does
// not convert or a repeated key; sheets that are not tables are skipped with a note.
bool BuildSheets(TableMgr& mgr, const std::filesystem::path& sheetsDir, std::ostream& err);

// Writes the table file `file`, read as table `tableName`, to `out` as CSV with that sheet's
// columns. False when the name is not a table or the bytes do not read.
bool DumpTable(const std::filesystem::path& file, std::string_view tableName, std::ostream& out,
               std::ostream& err);

}  // namespace anvil::authoring
