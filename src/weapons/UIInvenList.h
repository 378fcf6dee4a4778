// The inventory widgets: one slot (UIInvenSlot), a group of two slots with its lock button
// (UIInvenSlotGroup), and the list of all twenty slots in groups (UIInvenListDlg).
#pragma once
#include <functional>
#include <vector>
#include "core/InvenManagement.h"
#include "platform/Object.h"
#include "platform/Widgets.h"
#include "ui/UIList.h"

namespace anvil {

class UIInvenSlot : public UIListItem {
public:
    InvenData* invenData = nullptr;
    platform::GameObject* chiled = nullptr;  // the contents, hidden while the slot is empty
    platform::Image* icon = nullptr;
    platform::Text* itemCount = nullptr;
    platform::GameObject* selectImage = nullptr;
    platform::GameObject* imageUseing = nullptr;

    void Open(std::function<void(UIListItem*)> event, InvenData* data);
    // Reloads the slot by its index from the inventory, then redraws it.
    void ResetData() override;
    void Close();
    void SetSelectActive(bool on);
    bool isSelectActive() const { return selectImage && selectImage->activeSelf(); }

private:
    void Show();
};

class UIInvenSlotGroup : public UIListItem {
public:
    std::vector<UIInvenSlot*> invenSlotList;  // two
    platform::Button* btnLock = nullptr;      // shown while the group is locked
    platform::Text* textNeedCost = nullptr;

    void AwakeLogic() override;
    void OnClickLock();
    void Open(const std::function<void(UIListItem*)>& event, InvenData* first, InvenData* second,
              bool isOpen);
    void SetLock(bool isOpen);
    void ResetData() override;
};

class UIInvenListDlg : public UIList {
public:
    platform::Weak<UIInvenSlot> m_selectInvenSlot;

    void Open() override;
    void Create(const std::vector<InvenData*>& list);
    void OnUIListItemEvent(UIListItem* slot) override;
    void ResetListItemData() override;
    void ResetListItemData_Lock();
    // Group i is open while i < 2 x the unlocked rows of four.
    static bool IsOpenGroup(int group);
    // One more row of four slots for 10 cash, after the player confirms; `done` runs after a
    // purchase. Too little cash opens the cash shop instead.
    static void BuySlotRow(const std::function<void()>& done);

protected:
    // Every group's slot, in list order.
    std::vector<UIInvenSlot*> Slots() const;
    // Moves the highlight as a tap in this list does.
    void ToggleSelect(UIInvenSlot* slot);
};

}  // namespace anvil
