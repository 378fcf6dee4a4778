// Inventory slots.
#include "core/InvenManagement.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/Define.h"
#include "platform/Log.h"
#include "tables/ItemTable.h"
#include "tables/Tables.h"

namespace anvil {

// Keeps the inventory as a fixed list of kSlotCount slots, of which the first m_invenSlotCount
// rows are open to new items. New items are placed through GetEmptySlotIdx, which looks at the
// open rows only, while the searches by type walk the whole list and look up each occupied slot's
// item record. An item without a record matches no search.
const ItemRecord* InvenData::getItemRecord() const { return Tables::Get<ItemTable>().GetRecord(itemIdx); }

InvenManagement::InvenManagement() {
    m_fileName = save::invenData.key;
    for (int32_t i = 0; i < kSlotCount; ++i) m_dataList[static_cast<size_t>(i)] = InvenData(i);
}

void InvenManagement::ReadData() {
    FieldManagement::ReadData();
    Limit(m_invenSlotCount, 1, kSlotCount / kSlotsPerRow, "invenSlotCount");
    for (InvenData& d : m_dataList) {
        const std::string n = std::to_string(d.slotIdx);
        // The upper bound is the type's own maximum, so only negative counts change: -3 in slot 2
        // is logged as "inven_count_2 -3 -> 0".
        Limit(d.count, 0, std::numeric_limits<int32_t>::max(), "inven_count_" + n);
        // An empty slot is left out, so its grade may lie outside the range without being clamped
        // or having a text refused.
        if (d.occupied()) Limit(d.strengthenGrade, 1, Define::max_stg_grade, "inven_strengthenGrade_" + n);
    }
}

int32_t InvenManagement::usableSlots() const {
    // The 64-bit row count keeps the product below from overflowing before it is cut to
    // kSlotCount. Zero or fewer rows give 0 slots, and the inventory then counts as full.
    const int64_t rows = std::max<int64_t>(0, m_invenSlotCount);
    return static_cast<int32_t>(std::min<int64_t>(kSlotCount, kSlotsPerRow * rows));
}

void InvenManagement::SetItem(const InvenData& data) {
    // Negative indexes are refused as well: they would land outside the list.
    if (data.slotIdx >= kSlotCount || data.slotIdx < 0) {
        platform::Log::Error("InvenManagement::SetItem()[ over : " + std::to_string(kSlotCount) +
                             " [ index : " + std::to_string(data.slotIdx));
        return;
    }
    // Replaces whatever the slot held, and the slot may lie beyond the open rows.
    m_dataList[static_cast<size_t>(data.slotIdx)] = data;
}

void InvenManagement::SetItem(int32_t itemIdx, int32_t count, int32_t strengthenGrade) {
    // Takes the lowest free slot even when the same item already lies in another; counts are not
    // merged. With no free slot the item is dropped, so callers can ask IsFull first.
    const int32_t slot = GetEmptySlotIdx();
    if (slot < 0) {
        platform::Log::Error("InvenManagement::SetItem()[ not find empty slot] item id : ");
        return;
    }
    m_dataList[static_cast<size_t>(slot)] = InvenData(slot, itemIdx, count, strengthenGrade);
}

InvenData* InvenManagement::GetItem_SlotIdx(int32_t slot) {
    if (slot >= kSlotCount || slot < 0) {
        platform::Log::Error("InvenManagement::GetItem()[ over : " + std::to_string(kSlotCount) +
                             " [ index : " + std::to_string(slot));
        return nullptr;
    }
    // An empty slot also gives a valid pointer, so test occupied() before using its item.
    return &m_dataList[static_cast<size_t>(slot)];
}

InvenData* InvenManagement::GetItem_Type(eITEM_TYPE type, int32_t subItem) {
    for (InvenData& d : m_dataList) {
        if (!d.occupied()) continue;
        const ItemRecord* r = d.getItemRecord();
        // The first match in slot order wins; later stacks of the same item are not reached.
        if (r && r->type == type && r->subType == subItem) return &d;
    }
    return nullptr;
}

bool InvenManagement::IsFull() const { return GetEmptySlotIdx() < 0; }

int32_t InvenManagement::GetEmptySlotIdx() const {
    for (int32_t i = 0; i < usableSlots(); ++i)
        if (!m_dataList[static_cast<size_t>(i)].occupied()) return i;
    return -1;
}

// Sums over all stacks: shields of 2 and 3 in two slots give 5.
int32_t InvenManagement::GetRevivalItemCount() const {
    int32_t total = 0;
    for (const InvenData& d : m_dataList) {
        if (!d.occupied()) continue;
        const ItemRecord* r = d.getItemRecord();
        if (r && r->type == eITEM_TYPE::use && r->subType == static_cast<int32_t>(eUSE::shield))
            total += d.count;
    }
    return total;
}

void InvenManagement::SetMinRevivalItemCount(int32_t n) {
    if (InvenData* d = GetItem_Type(eITEM_TYPE::use, static_cast<int32_t>(eUSE::shield))) d->count -= n;
}

void InvenManagement::SetItemCount_type(eITEM_TYPE type, int32_t subType, int32_t n) {
    // Changes the first matching stack only; without one nothing happens, and no new slot is
    // filled.
    if (InvenData* d = GetItem_Type(type, subType)) d->count += n;
}

}  // namespace anvil
