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
    auto* area = o->AddComponent<ScrollArea>();
    area->size = {690, height};
    area->color = {0, 0, 0, 0};
    area->vertical = false;
    // The list lays its entries out from the left edge of the strip.
    GameObject* viewport = kit::MakeObject(o, "viewport", {-345, 0, 0});
    GameObject* content = kit::MakeObject(viewport, "content");
    auto* rect = content->AddComponent<RectTransform>();
    rect->size = {690, height};
    GameObject* entries = kit::MakeObject(content, "attach");
    area->content = viewport;
    area->contentRect = rect;
    auto* list = o->AddComponent<UIEventEquipListDlg>();
    list->invenState = state;
    list->listRectTras = rect;
    list->attachRectTras = entries;
    list->width = 122;
    list->minWidth = 690;
    list->createSlotName = "UI/UIInvenSlot";
    list->rectAxis = UIList::eAxis::horizontal;
    return list;
}

}  // namespace anvil
