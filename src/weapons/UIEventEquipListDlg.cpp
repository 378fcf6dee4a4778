// The weapon picker.
#include "weapons/UIEventEquipListDlg.h"
#include "core/InvenManagement.h"
#include "core/StringFormat.h"
#include "platform/GameObject.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "weapons/UIStrengthenDlg.h"
#include "weapons/WeaponOps.h"
#include "work/UIWorkDlg.h"
#include "work/WorkManagement.h"

namespace anvil {
using namespace platform;

// Lists the swords in the inventory that one mode may choose and passes the choice on to that
// mode. Open finds the weapon held by the other mode, adds a row for each remaining pickable
// entry, and shows a hint when no row results. A tap on a row moves the mark and hands the choice
// to WeaponOps or the strengthening page, depending on invenState. CurrentChoice reads the choice
// from outside the list, so it does not depend on the rows; m_selectInvenSlot only remembers which
// row carries the mark.
bool UIEventEquipListDlg::IsPickable(const InvenData& entry) {
    if (entry.itemIdx == 0 || entry.count <= 0) return false;
    const ItemRecord* record = entry.getItemRecord();
    return record && record->type == eITEM_TYPE::weapon &&
           record->subType == static_cast<int32_t>(eWEAPON::sword);
}

InvenData* UIEventEquipListDlg::CurrentChoice() const {
    if (invenState == eINVEN_STATE::strengthen) {
        UIStrengthenDlg* page = UIStrengthenDlg::Instance();
        return page ? page->getSelectWeapon() : nullptr;
    }
    // A negative slot means that no weapon is chosen for work.
    const int32_t slot = WorkManagement::Instance()->selectWeapon_slot;
    return slot >= 0 ? InvenManagement::Instance()->GetItem_SlotIdx(slot) : nullptr;
}

void UIEventEquipListDlg::Open() {
    // The marked row is forgotten before Clear empties the list, and Create sets the mark again
    // from CurrentChoice.
    m_selectInvenSlot.Reset();
    SetSelectSlot(nullptr);
    Clear();
    // The other mode's weapon is not offered here.
    const InvenData* other = nullptr;
    if (invenState == eINVEN_STATE::strengthen) {
        const int32_t slot = WorkManagement::Instance()->selectWeapon_slot;
        if (slot >= 0 && slot < InvenManagement::kSlotCount)
            other = &InvenManagement::Instance()->getDataList()[static_cast<size_t>(slot)];
    } else if (UIStrengthenDlg* page = UIStrengthenDlg::Instance()) {
        other = page->getSelectWeapon();
    }
    for (int32_t i = 0; i < InvenManagement::kSlotCount; ++i) {
        InvenData* entry = InvenManagement::Instance()->GetItem_SlotIdx(i);
        // Entries are compared by address, so only the very entry the other mode holds is left
        // out; an equal weapon in another slot is still offered.
        if (!entry || !IsPickable(*entry) || entry == other) continue;
        Create(entry);
    }
    ResetData();
    if (emptyHint) emptyHint->SetActive(m_itemList.empty());
    if (emptyHintText && m_itemList.empty()) ShowText(emptyHintText, EmptyLine(other));
}

TextSource UIEventEquipListDlg::EmptyLine(const InvenData* other) const {
    const ItemRecord* record = other && IsPickable(*other) ? other->getItemRecord() : nullptr;
    if (!record) return [] { return Tables::Get<StringTable>().GetText(1483); };
    // The only weapon is in the other mode's hands: it has not vanished.
    const int32_t text = invenState == eINVEN_STATE::strengthen ? 3320 : 3321;
    // The grade is copied, so the hint does not read the inventory entry later, while the text and
    // the name are looked up anew at each call.
    return [text, record, grade = other->strengthenGrade] {
        return StringFormat::Format(Tables::Get<StringTable>().GetText(text), {grade, record->getName()});
    };
}

void UIEventEquipListDlg::Create(InvenData* entry) {
    auto event = WeakCall(this, &UIEventEquipListDlg::OnUIListItemEvent);
    UIInvenSlot* slot = AddListItem<UIInvenSlot>("UICharList::Create()[ null == UIInvenSlotGroup ]",
                                                 [&](UIInvenSlot& s) { s.Open(event, entry); });
    if (!slot) return;
    slot->gameObject()->SetName("item" + std::to_string(m_itemList.size() - 1));
    // Opening the slot turned its mark off, so the mark for the current choice can go on only
    // after AddListItem.
    if (entry == CurrentChoice()) {
        slot->SetSelectActive(true);
        m_selectInvenSlot = slot;
    }
}

// Only the mark goes: the weapon chosen for work or on the strengthening page is not touched here.
void UIEventEquipListDlg::ClearSelect() {
    if (UIInvenSlot* s = m_selectInvenSlot.Get()) s->SetSelectActive(false);
    m_selectInvenSlot.Reset();
}

void UIEventEquipListDlg::OnUIListItemEvent(UIListItem* item) {
    auto* slot = dynamic_cast<UIInvenSlot*>(item);
    if (!slot || !slot->invenData) return;
    UIInvenSlot* current = m_selectInvenSlot.Get();
    if (invenState == eINVEN_STATE::battle) {
        if (slot != current) {
            if (current) current->SetSelectActive(false);
            WeaponOps::ChooseWorkWeapon(slot->invenData->slotIdx);
            slot->SetSelectActive(true);
            m_selectInvenSlot = slot;
        } else {
            // A second tap on the marked row undoes the choice: the mark goes off and slot -1 is
            // passed on, in line with CurrentChoice taking a negative slot as none.
            slot->SetSelectActive(!slot->isSelectActive());
            m_selectInvenSlot.Reset();
            WeaponOps::ChooseWorkWeapon(-1);
        }
        if (UIWorkDlg* work = UIWorkDlg::Instance()) work->ResetData();
        return;
    }
    UIStrengthenDlg* page = UIStrengthenDlg::Instance();
    if (slot != current) {
        if (current) current->SetSelectActive(false);
        slot->SetSelectActive(true);
        m_selectInvenSlot = slot;
        // Without a strengthening page the mark still moves, but the choice is handed to nobody.
        if (page) page->SetSelectWeapon(slot->invenData);
    } else {
        slot->SetSelectActive(!slot->isSelectActive());
        if (page) page->SetSelectWeapon(nullptr);
        m_selectInvenSlot.Reset();
    }
}

}  // namespace anvil
