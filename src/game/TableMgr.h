// TableMgr: the list of the game's eight data tables. The game's manager loads them all from their
// resources the first time it is asked for and provides them to every reader (Tables); the
// authoring path (tabletool) builds managers of its own from sheet rows and writes them back as
// resources.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/XcSingleton.h"
#include "castles/CastleTable.h"
#include "events/EventTable.h"
#include "missions/MisstionTable.h"
#include "tables/EtcTable.h"
#include "tables/ItemTable.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/TalkTable.h"
#include "weapons/ItemShopTable.h"

namespace anvil {

class TableMgr : public XcSingleton<TableMgr> {
public:
    StringTable stringTable;
    ItemTable itemTable;
    EventTable eventTable;
    ItemShopTable itemShopTable;
    CastleTable castleTable;
    MisstionTable misstionTable;
    TalkTable talkTable;
    EtcTable etcTable;

    // A manager of empty tables that loads nothing (the authoring tool's and the benchmark's own).
    struct Empty {};
    explicit TableMgr(Empty) {}
    ~TableMgr();
    TableMgr(const TableMgr&) = delete;
    TableMgr& operator=(const TableMgr&) = delete;

    // Every table from its resource "Table/<name>", text table first, tunables last.
    void Load();
    // Authoring path: builds the table whose name matches `sheetName` (letter case aside) from
    // the rows and puts it in place of the current one. Any other name ("StrengthenTable") is
    // ignored. False when nothing was replaced; a text sheet that cannot be read keeps the old table.
    bool Load(std::string_view sheetName, const std::vector<Row>& rows, const RowHook& onRow = {});
    // Authoring path: builds one table from resource bytes in hand (a file given to a tool).
    // False for an unknown name or when the bytes do not read (logged); what did read is kept.
    bool LoadBytes(std::string_view sheetName, std::string_view bytes);
    // Writes every table as "{data folder}/Resources/Table/<name>.bytes", in load order.
    bool Save() const;
    // The same below another folder: "{folder}/Table/<name>.bytes".
    bool Save(const std::filesystem::path& folder) const;

    // The table's name for a sheet name (letter case aside), or nothing.
    static std::optional<std::string> TableName(std::string_view sheetName);
    // The eight table names in load order.
    static const std::vector<std::string>& TableNames();
    // The sheet columns of a table, or nothing for an unknown name.
    static const std::vector<std::string>* Columns(std::string_view sheetName);
    // A table in its sheet form, or nothing for an unknown name.
    std::optional<Sheet> GetSheet(std::string_view sheetName) const;

private:
    friend class XcSingleton<TableMgr>;
    // The game's own manager: its tables are the ones everybody reads.
    TableMgr();

    // Tables replaced while running stay alive, so a record someone kept stays readable.
    std::vector<std::shared_ptr<const void>> m_retired;

    template <class Table>
    void Replace(Table& current, Table&& next);
    template <class F>
    static bool VisitMember(std::string_view sheetName, F&& f);
    template <class F>
    static void ForEach(const TableMgr& self, F&& f);
    template <class Self, class F>
    static bool Visit(Self& self, std::string_view sheetName, F&& f);
};

}  // namespace anvil
