// The weapon picker strip.
#include "scenes/Builders.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Resources.h"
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

    // With nothing stored the strip shows the slots a stored weapon would take, and says so.
    GameObject* hint = kit::MakeObject(page, "emptyHint", {0, y, 0.2f});
    auto sprite = Engine::Current().resources().FindSprite("Icon/Frame/slot");
    for (int i = 0; i < 5; ++i) {
        Image* frame =
            kit::MakeShape(hint, "slot" + std::to_string(i),
                           {-345 + 61 + 122.0f * static_cast<float>(i), 0, 0}, {110, 110}, {1, 1, 1, 0.35f});
        frame->sprite = sprite;
    }
    // Two lines' room: the line may name the one weapon and where it is.
    Image* band = kit::MakeShape(hint, "band", {0, 0, -0.1f}, {640, 78}, {0.09f, 0.08f, 0.1f, 0.8f});
    band->cornerRadius = 12;
    Text* line = kit::MakeText(band->gameObject(), "textHint", "", {}, {620, 72}, 22, kit::palette::kMuted);
    list->emptyHint = hint;
    list->emptyHintText = line;
    return list;
}

}  // namespace anvil
