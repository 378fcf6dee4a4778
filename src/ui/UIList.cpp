// List layout, entry creation and selection highlight.
#include "ui/UIList.h"

#include <algorithm>
#include <cmath>

#include "base/ResUtil.h"
#include "platform/Engine.h"
#include "ui/Binding.h"

namespace anvil {

using platform::Vec3;

// An entry without a button of its own (a group of slots) binds nothing.
void UIListItem::AwakeLogic() { OnClick(btnEvent, this, &UIListItem::OnClickEvent, Click::none); }

// Passes the entry itself, so one handler can serve a whole list and still tell which entry was
// pressed.
void UIListItem::OnClickEvent() {
    if (itemEvent) itemEvent(this);
}

void UIList::SetSelectSlot(UIListItem* item) {
    if (!selectImage) return;
    if (!item) {
        selectImage->SetActive(false);
        return;
    }
    selectImage->SetActive(true);
    // Uses world positions because the highlight and the entry may have different parents. The
    // place is copied once, so an entry moved later needs another call.
    selectImage->SetWorldPosition(item->gameObject()->WorldPosition());
}

void UIList::Clear() {
    // Entries destroyed elsewhere read as null and are skipped.
    for (auto& w : m_itemList)
        if (UIListItem* it = w.Get()) engine().Destroy(it->gameObject());
    m_itemList.clear();
}

void UIList::ResetData() {
    if (!listRectTras) return;
    const float n = static_cast<float>(m_itemList.size());
    // With the default sizes, 3 entries need 300 and get the minimum of 500, while 8 entries get
    // 800.
    const float size = std::max(minWidth, width * n);
    platform::GameObject* content = listRectTras->gameObject();
    if (rectAxis == eAxis::vertical) {
        listRectTras->size.y = size;
        // With the entries' parent inside the content, the two offsets leave the first entry half
        // a width below the origin, however long the list: size 800 and width 100 give -400 and
        // +350, so -50.
        content->localPosition = {0, -size / 2, 0};
        if (attachRectTras) attachRectTras->localPosition = {0, size / 2 - width / 2, 0};
    } else {
        listRectTras->size.x = size;
        content->localPosition = {size / 2, 0, 0};
        if (attachRectTras) attachRectTras->localPosition = {width / 2 - size / 2, 0, 0};
    }
}

void UIList::ResetListItemData() {
    for (auto& w : m_itemList)
        if (UIListItem* it = w.Get()) it->ResetData();
}

platform::GameObject* UIList::CreateSlotObject() {
    return ResUtil::CreateObject(createSlotName, attachRectTras);
}

void UIList::Drop(platform::GameObject* obj) { engine().Destroy(obj); }

// The count before the append is the entry's slot: with width 100 the third entry lands at 200, or
// at -200 in a column. Appending first would shift every entry by one.
void UIList::Place(UIListItem* item) {
    const float k = static_cast<float>(m_itemList.size());
    item->gameObject()->localPosition =
        rectAxis == eAxis::horizontal ? Vec3{width * k, 0, 0} : Vec3{0, -width * k, 0};
    m_itemList.push_back(item);
}

void UIDragThreshold::Awake() {
    if (!eventSystem) eventSystem = &engine().input();
    // Grows with the screen from a floor of 4: 640 pixels or fewer give 4, 1080 give 6.75, rounded
    // down to 6.
    eventSystem->dragThreshold = std::floor(4 * std::max(1.0f, eventSystem->screenWidthPixels / 640.0f));
}

}  // namespace anvil
