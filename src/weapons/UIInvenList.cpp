// Inventory slots, slot groups and the inventory list.
#include "weapons/UIInvenList.h"
#include <string>
#include "base/ResUtil.h"
#include "core/InvenManagement.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "platform/GameObject.h"
#include "store/UIInappDlg.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"
#include "weapons/WeaponOps.h"

namespace anvil {
using namespace platform;

namespace {
// Draws the inventory slots in pairs and carries taps and row purchases back to the list.
// UIInvenListDlg::Open builds one group per two slots, each group opens its slots with the list's
// event, and a slot's tap comes back through that event to ToggleSelect. A lock button goes
// through BuySlotRow, and a completed purchase returns to ResetListItemData_Lock, which switches
// the lock buttons and leaves the slots alone. Slots hold pointers to inventory entries and look
// them up again by slot index in ResetData.
InvenManagement& Inven() { return *InvenManagement::Instance(); }
}  // namespace

// ---- one slot

void UIInvenSlot::Open(std::function<void(UIListItem*)> event, InvenData* data) {
    itemEvent = std::move(event);
    invenData = data;
    SetSelectActive(false);
    Show();
}

void UIInvenSlot::ResetData() {
    // The index comes from the entry itself, so a slot opened with null, or whose lookup gave
    // null, stays empty until Open is called again.
    if (invenData) invenData = Inven().GetItem_SlotIdx(invenData->slotIdx);
    Show();
}

void UIInvenSlot::Show() {
    if (!invenData || invenData->count <= 0) {
        if (chiled) chiled->SetActive(false);
        return;
    }
    if (chiled) chiled->SetActive(true);
    const ItemRecord* record = invenData->getItemRecord();
    // Without a record the icon keeps its earlier sprite, and the label below shows the count.
    if (icon && record) icon->sprite = ResUtil::LoadSprite(record->icon);
    if (itemCount) {
        const bool weapon = record && record->type == eITEM_TYPE::weapon;
        // Grade and count are copied at this moment, so a change in the entry shows only after the
        // next redraw. A weapon of grade 7 reads +7.
        ShowText(itemCount, [weapon, grade = invenData->strengthenGrade, n = invenData->count] {
            return weapon ? StringFormat::Format("+{0}", {grade}) : MathUtil::GetGoldString(n);
        });
    }
    if (imageUseing) imageUseing->SetActive(false);
}

void UIInvenSlot::Close() { gameObject()->SetActive(false); }

void UIInvenSlot::SetSelectActive(bool on) {
    if (selectImage) selectImage->SetActive(on);
}

// ---- a group of two

void UIInvenSlotGroup::AwakeLogic() {
    UIListItem::AwakeLogic();
    ShowPlain(textNeedCost, std::to_string(InvenManagement::needLockCost));
    OnClick(btnLock, this, &UIInvenSlotGroup::OnClickLock);
}

void UIInvenSlotGroup::OnClickLock() {
    // Any locked group buys the next row; the list that holds this group shows the result.
    UIInvenListDlg::BuySlotRow(WeakCall(gameObject()->GetComponentInParent<UIInvenListDlg>(),
                                        &UIInvenListDlg::ResetListItemData_Lock));
}

void UIInvenSlotGroup::Open(const std::function<void(UIListItem*)>& event, InvenData* first,
                            InvenData* second, bool isOpen) {
    InvenData* data[2] = {first, second};
    // Stops at the shorter of the two lists, so a group with fewer than two slots is filled as far
    // as it goes.
    for (size_t i = 0; i < invenSlotList.size() && i < 2; ++i)
        if (invenSlotList[i]) invenSlotList[i]->Open(event, data[i]);
    SetLock(isOpen);
}

// Takes the open state, the reverse of the button's: true hides the lock.
void UIInvenSlotGroup::SetLock(bool isOpen) {
    if (btnLock) btnLock->gameObject()->SetActive(!isOpen);
}

void UIInvenSlotGroup::ResetData() {
    for (UIInvenSlot* s : invenSlotList)
        if (s) s->ResetData();
}

// ---- the list of all slots

bool UIInvenListDlg::IsOpenGroup(int group) { return group < 2 * Inven().getInvenSlotCount(); }

void UIInvenListDlg::Open() {
    m_selectInvenSlot.Reset();
    SetSelectSlot(nullptr);
    Clear();
    // Twenty slots give i = 0 to 18 and so ten groups; group 3 holds slots 6 and 7.
    for (int32_t i = 0; i + 1 < InvenManagement::kSlotCount; i += 2)
        Create({Inven().GetItem_SlotIdx(i), Inven().GetItem_SlotIdx(i + 1)});
    ResetData();
}

void UIInvenListDlg::Create(const std::vector<InvenData*>& list) {
    // Read before the group is added, so it is the new group's place in the list. With one row
    // unlocked, groups 0 and 1 are open and group 2 is locked.
    const int group = static_cast<int>(m_itemList.size());
    auto event = WeakCall(this, &UIInvenListDlg::OnUIListItemEvent);
    UIInvenSlotGroup* g = AddListItem<UIInvenSlotGroup>(
        "UIInvenListDlg::Create()[ null == UIInvenSlotGroup ]", [&](UIInvenSlotGroup& g) {
            g.Open(event, list.size() > 0 ? list[0] : nullptr, list.size() > 1 ? list[1] : nullptr,
                   IsOpenGroup(group));
        });
    if (g) g->gameObject()->SetName("item" + std::to_string(group));
}

void UIInvenListDlg::OnUIListItemEvent(UIListItem* item) {
    auto* slot = dynamic_cast<UIInvenSlot*>(item);
    if (!slot) return;
    SetSelectSlot(slot);
    ToggleSelect(slot);
}

void UIInvenListDlg::ToggleSelect(UIInvenSlot* slot) {
    UIInvenSlot* current = m_selectInvenSlot.Get();
    if (current == slot) {
        // The slot stays remembered after its mark goes off, so a third tap lights it again.
        slot->SetSelectActive(!slot->isSelectActive());
        return;
    }
    if (current) current->SetSelectActive(false);
    slot->SetSelectActive(true);
    m_selectInvenSlot = slot;
}

void UIInvenListDlg::ResetListItemData() { UIList::ResetListItemData(); }

void UIInvenListDlg::ResetListItemData_Lock() {
    int group = 0;
    for (auto& w : m_itemList) {
        if (auto* g = dynamic_cast<UIInvenSlotGroup*>(w.Get())) g->SetLock(IsOpenGroup(group));
        // Entries of any kind are counted, so the number stays the place that Create gave to
        // IsOpenGroup.
        ++group;
    }
}

std::vector<UIInvenSlot*> UIInvenListDlg::Slots() const {
    std::vector<UIInvenSlot*> out;
    // An entry may be a lone slot, as the weapon picker adds, or a group; one that is gone gives
    // null and fails both casts.
    for (auto& w : m_itemList) {
        UIListItem* it = w.Get();
        if (auto* s = dynamic_cast<UIInvenSlot*>(it)) out.push_back(s);
        if (auto* g = dynamic_cast<UIInvenSlotGroup*>(it))
            for (UIInvenSlot* s : g->invenSlotList) out.push_back(s);
    }
    return out;
}

void UIInvenListDlg::BuySlotRow(const std::function<void()>& done) {
    // Asked before the box opens, so the player is not invited to confirm a row that cannot be
    // bought.
    switch (WeaponOps::CanBuySlotRow()) {
        case WeaponOps::eRESULT::done: break;
        case WeaponOps::eRESULT::shortCash: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH); return;
        default: return;
    }
    const std::string text =
        StringFormat::Format(Tables::Get<StringTable>().GetText(1033), {InvenManagement::needLockCost});
    UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "", text, [done] {
        // The result is judged again here, since the cash held may have changed while the box was
        // open; done runs only after this second check passes.
        switch (WeaponOps::BuySlotRow()) {
            case WeaponOps::eRESULT::done: break;
            case WeaponOps::eRESULT::shortCash: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH); return;
            default: return;
        }
        if (done) done();
    });
}

}  // namespace anvil
