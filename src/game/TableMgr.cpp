// Loading, replacing and saving the eight tables.
#include "game/TableMgr.h"

namespace anvil {

namespace {

// Declared without a body because it is used only inside decltype: it turns a pointer to member
// into the member's type, so &TableMgr::itemTable gives ItemTable.
template <class C, class T>
T MemberType(T C::*);

constexpr const char* kFolder = "Table/";

// "ItemTable" becomes "Table/ItemTable". Loading and saving both build the name here, so what Save
// writes is what Load asks for.
std::string ResourceName(std::string_view table) { return kFolder + std::string(table); }

}  // namespace

TableMgr::TableMgr() {
    Load();
    // Replacing a table later keeps the member where it is, so providing it once is enough.
    ForEach(*this, [](const auto& table) { Tables::Provide(&table); });
}

// Runs for managers made with Empty too, whose tables were never provided, so Release has to cope
// with an address it was not given.
TableMgr::~TableMgr() {
    ForEach(*this, [](const auto& table) { Tables::Release(&table); });
}

const std::vector<std::string>& TableMgr::TableNames() {
    // Each name here needs its branch in VisitMember: for a name without one Visit returns false,
    // and the loops below drop that table without a word.
    static const std::vector<std::string> names = {"StringTable",   "ItemTable",   "EventTable",
                                                   "ItemShopTable", "CastleTable", "MisstionTable",
                                                   "TalkTable",     "EtcTable"};
    return names;
}

// Calls f(&TableMgr::member, tableName) for the table of that sheet name; false when there is none.
template <class F>
bool TableMgr::VisitMember(std::string_view sheetName, F&& f) {
    // The tables have different types, so f is a generic callable compiled once per member. The
    // comma drops f's result: true means only that the name matched. f gets the spelling written
    // here, so "itemtable" still leads to "Table/ItemTable".
    if (convert::EqualsNoCase(sheetName, "StringTable"))
        return f(&TableMgr::stringTable, "StringTable"), true;
    if (convert::EqualsNoCase(sheetName, "ItemTable")) return f(&TableMgr::itemTable, "ItemTable"), true;
    if (convert::EqualsNoCase(sheetName, "EventTable")) return f(&TableMgr::eventTable, "EventTable"), true;
    if (convert::EqualsNoCase(sheetName, "ItemShopTable"))
        return f(&TableMgr::itemShopTable, "ItemShopTable"), true;
    if (convert::EqualsNoCase(sheetName, "CastleTable"))
        return f(&TableMgr::castleTable, "CastleTable"), true;
    if (convert::EqualsNoCase(sheetName, "MisstionTable"))
        return f(&TableMgr::misstionTable, "MisstionTable"), true;
    if (convert::EqualsNoCase(sheetName, "TalkTable")) return f(&TableMgr::talkTable, "TalkTable"), true;
    if (convert::EqualsNoCase(sheetName, "EtcTable")) return f(&TableMgr::etcTable, "EtcTable"), true;
    return false;
}

// Calls f(table, tableName) with the table of that sheet name in `self`.
template <class Self, class F>
bool TableMgr::Visit(Self& self, std::string_view sheetName, F&& f) {
    // Self is deduced as const or not, so this one body serves both the loads and the const saves.
    return VisitMember(sheetName, [&](auto member, const char* tableName) { f(self.*member, tableName); });
}

template <class F>
void TableMgr::ForEach(const TableMgr& self, F&& f) {
    for (const std::string& name : TableNames())
        Visit(self, name, [&](const auto& table, const char*) { f(table); });
}

template <class Table>
void TableMgr::Replace(Table& current, Table&& next) {
    // Moving a map keeps its nodes where they are, so pointers into the old table stay good.
    m_retired.push_back(std::make_shared<const Table>(std::move(current)));
    // Must follow the move above: assigning first would destroy the old records that m_retired is
    // there to keep.
    current = std::forward<Table>(next);
}

void TableMgr::Load() {
    for (const std::string& name : TableNames())
        Visit(*this, name, [this](auto& table, const char* tableName) {
            using Table = std::decay_t<decltype(table)>;
            // The new table is complete before Replace is entered. The first load also retires the
            // empty tables the members started as.
            Replace(table, Table(ResourceName(tableName)));
        });
}

bool TableMgr::Load(std::string_view sheetName, const std::vector<Row>& rows, const RowHook& onRow) {
    bool replaced = false;
    Visit(*this, sheetName, [&](auto& table, const char* tableName) {
        using Table = std::decay_t<decltype(table)>;
        try {
            // A TableRowError leaves this expression before Replace runs, so the current table
            // stays and replaced remains false.
            Replace(table, Table(rows, onRow));
            replaced = true;
        } catch (const TableRowError& e) {
            // LoadSheet ignores the returned bool and counts logged errors instead, so this line
            // is what makes it refuse the sheet.
            platform::Log::Error(std::string("TableMgr::Load()[ ") + tableName +
                                 " not built ] : " + e.what());
        }
    });
    return replaced;
}

bool TableMgr::LoadBytes(std::string_view sheetName, std::string_view bytes) {
    bool ok = false;
    Visit(*this, sheetName, [&](auto& table, const char* tableName) {
        using Table = std::decay_t<decltype(table)>;
        Table next;
        ok = DezovurUtil::ReadBytes(ResourceName(tableName), bytes,
                                    [&next](BinaryReader& r) { next.ReadDataDelegate(r); });
        // Runs whether or not the read succeeded, so unlike the row version, false for a known
        // name still means the table was replaced.
        Replace(table, std::move(next));
    });
    return ok;
}

bool TableMgr::Save() const {
    bool ok = true;
    for (const std::string& name : TableNames())
        Visit(*this, name, [&](const auto& table, const char* tableName) {
            // WriteTable stands left of && so that it runs even after a failure: if the second
            // table fails, the other six are still written and the result is false.
            ok = table.WriteTable(ResourceName(tableName)) && ok;
        });
    return ok;
}

bool TableMgr::Save(const std::filesystem::path& folder) const {
    bool ok = true;
    for (const std::string& name : TableNames())
        Visit(*this, name, [&](const auto& table, const char* tableName) {
            ok = table.WriteTable(folder, ResourceName(tableName)) && ok;
        });
    return ok;
}

std::optional<std::string> TableMgr::TableName(std::string_view sheetName) {
    // Returns the listed spelling, not the caller's. BuildSheets keys its map on it, so
    // "itemtable.csv" and "ItemTable.csv" count as two sheets for one table.
    for (const std::string& name : TableNames())
        if (convert::EqualsNoCase(sheetName, name)) return name;
    return std::nullopt;
}

const std::vector<std::string>* TableMgr::Columns(std::string_view sheetName) {
    const std::vector<std::string>* columns = nullptr;
    // Only the member's type is used, so no manager is needed. An unknown name leaves the pointer
    // null; callers that dereference it check the name with TableName first.
    VisitMember(sheetName,
                [&](auto member, const char*) { columns = &decltype(MemberType(member))::Columns(); });
    return columns;
}

std::optional<Sheet> TableMgr::GetSheet(std::string_view sheetName) const {
    std::optional<Sheet> sheet;
    Visit(*this, sheetName, [&](const auto& table, const char*) { sheet = table.ToSheet(); });
    return sheet;
}

}  // namespace anvil
