// UIList and UIListItem: the scrolling lists of the game (inventory, shop, missions, castles,
// events, rank) as entries laid out in one row or column; UIDragThreshold scales the drag
// distance to the screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

namespace anvil {

class UIListItem : public platform::Component {
public:
    std::function<void(UIListItem*)> itemEvent;
    platform::Button* btnEvent = nullptr;

    virtual void OnClickEvent();
    virtual void ResetData() {}
    virtual void AwakeLogic();
    virtual void StartLogic() {}
    virtual void UpdateLogic() {}

    void Awake() override { AwakeLogic(); }
    void Start() override { StartLogic(); }
    void Update(float) override { UpdateLogic(); }
};

class UIList : public platform::Component {
public:
    enum class eAxis { horizontal = 0, vertical = 1 };

    std::vector<platform::Weak<UIListItem>> m_itemList;
    platform::RectTransform* listRectTras = nullptr;  // content area sized to the entries
    platform::GameObject* attachRectTras = nullptr;   // parent of the entries
    platform::GameObject* selectImage = nullptr;      // highlight, optional
    float width = 100;
    float minWidth = 500;
    std::string createSlotName;
    eAxis rectAxis = eAxis::horizontal;

    virtual void Open() { SetSelectSlot(nullptr); }
    virtual void OnUIListItemEvent(UIListItem* item) { SetSelectSlot(item); }
    virtual void SetSelectSlot(UIListItem* item);
    virtual void Clear();
    virtual void ResetData();
    virtual void ResetListItemData();

protected:
    // Creates one entry from `createSlotName` under `attachRectTras`, hands it its data, places it
    // after the others and appends it. Missing item component: `missingText` is logged. An entry
    // that switched itself off (a field not bound, see ui/Binding.h) is dropped.
    template <class T>
    T* AddListItem(const std::string& missingText, const std::function<void(T&)>& setData) {
        platform::GameObject* obj = CreateSlotObject();
        if (!obj) return nullptr;
        T* item = obj->GetComponent<T>();
        if (!item) {
            platform::Log::Error(missingText);
            return nullptr;
        }
        if (!item->enabled()) {
            Drop(obj);
            return nullptr;
        }
        if (setData) setData(*item);
        item->ResetData();
        Place(item);
        return item;
    }

private:
    platform::GameObject* CreateSlotObject();
    void Drop(platform::GameObject* obj);
    void Place(UIListItem* item);
};

class UIDragThreshold : public platform::Component {
public:
    platform::Input* eventSystem = nullptr;  // default: the engine's dispatcher
    void Awake() override;
};

}  // namespace anvil
