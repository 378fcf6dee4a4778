// UIBookDlg: the weapon book, opened from the options screen. One page per weapon grade band
// (1 to 130): its grade range, and for a band the player has passed its name and model (from the
// object pool); a band not reached shows text 1359 and no model.
#pragma once

#include <cstdint>

#include "base/XcSingleton.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/ObjectManager.h"

namespace anvil {

class UIBookDlg : public MonoSingletonBase<UIBookDlg> {
public:
    static constexpr int32_t kPageCount = 130;
    static constexpr int32_t kUnknownText = 1359;

    platform::Button* btnClose = nullptr;
    platform::Button* btnLeft = nullptr;
    platform::Button* btnRight = nullptr;
    platform::TweenScale* tweenScale = nullptr;
    platform::GameObject* attach = nullptr;  // where the model stands
    platform::Text* textGrade = nullptr;
    platform::Text* textName = nullptr;
    platform::Text* textPage = nullptr;            // "p / 130" (optional)
    platform::GameObject* imageUnknown = nullptr;  // stands in for the model of a band not reached (optional)

    static void OpenDlg();

    void Awake() override;
    void OnDestroy() override;
    // Pops in; page 1 shows once the pop-in is done.
    void Open();
    void Close();
    void OnClickLeft();
    void OnClickRight();
    void ShowPage(int32_t page);

    int32_t getIndex() const { return m_index; }
    ObjectBase* getAttachObject() const { return m_attachObject.Get(); }

private:
    platform::Weak<ObjectBase> m_attachObject;
    int32_t m_index = 1;
    void ReleaseModel();
};

}  // namespace anvil
