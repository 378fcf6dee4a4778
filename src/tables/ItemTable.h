// ItemTable: the catalogue of everything the inventory can hold: one weapon record per band of
// 30 grades (index 1 to 131), the use items that support strengthening and the active items.
#pragma once

#include <cstdint>
#include <string>

#include "tables/RecordTable.h"

namespace anvil {

enum class eITEM_TYPE : int32_t { weapon = 0, use = 1, active = 2 };
enum class eWEAPON : int32_t { sword = 0 };
// shield: saves a weapon from breaking; strengthen_start: a new weapon starts higher;
// rate_up: adds to the chance of one attempt.
enum class eUSE : int32_t { shield = 0, strengthen_start = 1, rate_up = 2 };
// auto_attack: the timed automatic attack of the work mode.
enum class eACTIVE : int32_t { auto_attack = 0 };
enum class eBUY_TYPE : int32_t { gold = 0, cash = 1 };

ANVIL_ENUM_INFO(eITEM_TYPE, "eITEM_TYPE", {"weapon", 0}, {"use", 1}, {"active", 2});
ANVIL_ENUM_INFO(eWEAPON, "eWEAPON", {"sword", 0});
ANVIL_ENUM_INFO(eUSE, "eUSE", {"shield", 0}, {"strengthen_start", 1}, {"rate_up", 2});
ANVIL_ENUM_INFO(eACTIVE, "eACTIVE", {"auto_attack", 0});
ANVIL_ENUM_INFO(eBUY_TYPE, "eBUY_TYPE", {"gold", 0}, {"cash", 1});

// A type without its own enumeration keeps the subType it has and writes it as a number.
void ReadItemSubType(eITEM_TYPE type, const Row& row, const std::string& column, int32_t& subType);
std::string ItemSubTypeText(eITEM_TYPE type, int32_t subType);

// The sheet text of an item's subType is a member name of the enumeration its type selects; the
// resource holds the number.
template <class Int>  // int32_t, or const int32_t when written
struct ItemSubType {
    const eITEM_TYPE& type;
    Int& stored;

    void FromRow(const Row& row, const std::string& column) const {
        ReadItemSubType(type, row, column, stored);
    }
    std::string ToText() const { return ItemSubTypeText(type, stored); }
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <class Int>
ItemSubType(const eITEM_TYPE&, Int&) -> ItemSubType<Int>;

class ItemRecord {
public:
    int32_t index = 0;
    int32_t nameIdx = 0;
    int32_t destIdx = 0;
    eITEM_TYPE type = eITEM_TYPE::weapon;
    int32_t subType = 0;  // an eWEAPON, eUSE or eACTIVE value, by `type`
    std::string path;     // model of a weapon
    std::string icon;     // slot picture
    eBUY_TYPE buy_type = eBUY_TYPE::gold;
    int64_t buyCost = 0;
    int32_t buyCount = 0;
    int32_t successRate = 0;  // kept with the record; no rule reads it

    static void Fields(auto& r, auto&& v) {
        ANVIL_COLUMNS(v, r, index, nameIdx, destIdx, type);
        v("subType", ItemSubType{r.type, r.subType});  // after "type", which it is read against
        ANVIL_COLUMNS(v, r, path, icon, buy_type, buyCost, buyCount, successRate);
    }

    std::string getName() const;
    std::string getDest() const;
};

class ItemTable : public RecordTable<ItemTable, ItemRecord> {
public:
    static constexpr const char* kClassName = "ItemTable";

    using RecordTable::RecordTable;
};

}  // namespace anvil
