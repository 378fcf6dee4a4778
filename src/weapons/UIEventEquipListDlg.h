// UIEventEquipListDlg: the weapon picker, the list of stored weapons the strengthening page and
// the work page choose from. Each state leaves out the weapon the other mode holds.
#pragma once
#include <cstdint>
#include <string>
#include "ui/UIShowText.h"
#include "weapons/UIInvenList.h"

namespace anvil {

class UIEventEquipListDlg : public UIInvenListDlg {
public:
    enum class eINVEN_STATE { strengthen = 0, battle = 1 };
    eINVEN_STATE invenState = eINVEN_STATE::strengthen;
    // Empty slot frames and a hint, shown while there is no weapon to offer (optional).
    platform::GameObject* emptyHint = nullptr;
    // The hint's line: where stored weapons will appear, or where the only one is now.
    platform::Text* emptyHintText = nullptr;

    // Rebuilds the list from the inventory and marks this mode's current choice.
    void Open() override;
    void Create(InvenData* entry);
    void OnUIListItemEvent(UIListItem* entry) override;
    void SetSelectWeapon() {}
    // Forgets the highlighted entry and removes its mark.
    void ClearSelect();
    // The weapon this mode has chosen, or none.
    InvenData* CurrentChoice() const;

private:
    static bool IsPickable(const InvenData& entry);
    // The hint's line while nothing is offered; `other` is the weapon the other mode holds.
    TextSource EmptyLine(const InvenData* other) const;
};

}  // namespace anvil
