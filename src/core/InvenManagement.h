// InvenData and InvenManagement: the player's twenty inventory slots. A slot holds one weapon
// with its own grade, or a stack of use or active items; rows of four unlock with cash.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/XcSingleton.h"
#include "tables/ItemTable.h"

namespace anvil {

class InvenData {
public:
    int32_t slotIdx = 0;
    int32_t itemIdx = 0;  // item record; a weapon keeps the band it was stored in
    int32_t count = 0;    // occupied while above 0
    int32_t strengthenGrade = 0;

    InvenData() = default;
    explicit InvenData(int32_t slot) : slotIdx(slot) {}
    InvenData(int32_t slot, int32_t item, int32_t n, int32_t grade)
        : slotIdx(slot), itemIdx(item), count(n), strengthenGrade(grade) {}

    // The item record, or nothing (logged) when the table lacks it.
    const ItemRecord* getItemRecord() const;
    bool occupied() const { return count > 0; }

    // Its save keys, each followed by the slot's entry number.
    static void Fields(auto& d, auto&& v) {
        v("inven_slot_", d.slotIdx);
        v("inven_itemIdx_", d.itemIdx);
        v("inven_count_", d.count);
        v("inven_strengthenGrade_", d.strengthenGrade);
    }
};

class InvenManagement : public FieldManagement<InvenManagement>, public XcSingleton<InvenManagement> {
public:
    static constexpr int32_t kSlotCount = 20;
    static constexpr int32_t kSlotsPerRow = 4;
    static constexpr int32_t needLockCost = 10;  // cash price of one more row

    InvenManagement();

    // Places `data` at its own slot index; 20 or more is refused (logged).
    void SetItem(const InvenData& data);
    // Fills the first empty usable slot; with none it logs and does nothing.
    void SetItem(int32_t itemIdx, int32_t count, int32_t strengthenGrade);
    // The slot, or nothing (logged) for an index of 20 or more. Pointers stay valid for the run.
    InvenData* GetItem_SlotIdx(int32_t slot);
    // The first occupied slot over all twenty holding an item of that type and sub-type.
    InvenData* GetItem_Type(eITEM_TYPE type, int32_t subItem);
    bool IsFull() const;
    int32_t GetEmptySlotIdx() const;
    int32_t GetRevivalItemCount() const;
    void SetMinRevivalItemCount(int32_t n);
    void SetItemCount_type(eITEM_TYPE type, int32_t subType, int32_t n);

    int32_t getInvenSlotCount() const { return m_invenSlotCount; }
    void SetInvenSlotCount(int32_t n) { m_invenSlotCount = n; }
    const std::array<InvenData, kSlotCount>& getDataList() const { return m_dataList; }
    // Slots 0 .. usable - 1 take new items.
    int32_t usableSlots() const;

    // "count" (always 20) slots; a slot read is placed at its own index, and fields the file lacks
    // keep the values of a fresh slot of that entry's position.
    // Counts below 0, a held item's grade outside 1 .. +3900 and more rows than the twenty slots
    // make are clamped from a file and refused in a text form.
    void ReadData() override;

    static void Fields(auto& m, auto&& v) {
        v("invenSlotCount", m.m_invenSlotCount);
        v.List(
            "count", m.m_dataList, [](int32_t i) { return InvenData(i); },
            [&m](const InvenData& d) { m.SetItem(d); });
    }

private:
    std::array<InvenData, kSlotCount> m_dataList;
    int32_t m_invenSlotCount = 1;
};

}  // namespace anvil
