// The weapon picker strip.
#include "scenes/WeaponPicker.h"

#include "platform/Widgets.h"
#include "scenes/WidgetKit.h"

namespace anvil {
using namespace platform;

UIEventEquipListDlg* BuildWeaponPicker(GameObject* page, float y, float height,
                                       UIEventEquipListDlg::eINVEN_STATE state) {
    kit::MakeShape(page, "pickerBack", {0, y, 0.5f}, {700, height + 10}, kit::palette::kBackground);
    GameObject* o = kit::MakeObject(page, "equipListDlg", {0, y, 0});
    auto* list = kit::SideList<UIEventEquipListDlg>(o, {690, height}, 122, "UI/UIInvenSlot");
    list->invenState = state;
    return list;
}

}  // namespace anvil
