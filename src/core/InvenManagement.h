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
    int32_t itemIdx = 0;          // item record; a weapon keeps the band it was stored in
    int32_t count = 0;            // occupied while above 0
    int32_t strengthenGrade = 0;

    InvenData() = default;
    explicit InvenData(int32_t slot) : slotIdx(slot) {}
    InvenData(int32_t slot, int32_t item, int32_t n, int32_t grade)
        : slotIdx(slot), itemIdx(item), count(n), strengthenGrade(grade) {}

    // The item record, or nothing (logged) when the table lacks it.
    const ItemRecord* getItemRecord() const;
    bool occupied() const { return count > 0; }
};

class InvenManagement : public InfoManagement, public XcSingleton<InvenManagement> {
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

    void ReadData() override;
    void WriteData() override;

private:
    std::array<InvenData, kSlotCount> m_dataList;
    int32_t m_invenSlotCount = 1;
};

}  // namespace anvil
