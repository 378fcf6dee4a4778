// UIDragonDlg: the dragon wheel, spun for cash. The pointer eases out onto the drawn segment and
// only then is the spin paid for and that dragon's level raised.
#pragma once

#include <cstdint>

#include "base/XcSingleton.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace anvil {

class UIDragonDlg : public MonoSingletonBase<UIDragonDlg> {
public:
    // Beyond this many levels in all the wheel no longer opens for spins.
    static constexpr int64_t kMaxTotalDragon = 301;

    platform::Button* btnClose = nullptr;
    platform::Button* btnEnter = nullptr;
    platform::TweenRotation* arrow = nullptr;
    platform::Text* textCost = nullptr;
    platform::Text* textDragon_1 = nullptr;
    platform::Text* textDragon_2 = nullptr;
    platform::Text* textDragon_3 = nullptr;
    platform::Text* textDragon_4 = nullptr;
    platform::GameObject* effect_dragon_1 = nullptr;
    platform::GameObject* effect_dragon_2 = nullptr;
    platform::GameObject* effect_dragon_3 = nullptr;
    platform::GameObject* effect_dragon_4 = nullptr;
    platform::TweenScale* scaleTween = nullptr;

    // Cash price of the next spin: 10 for every level owned, plus 14.
    static int64_t getCost();

    void Awake() override;
    void Open();
    void Close();
    bool isOpen() const;
    void ResetText();
    void OnClickEnter();
    void OnFinished();
    // The segment drawn for the spin under way, -1 while idle.
    int32_t getRotate() const { return m_rotate; }

private:
    int32_t m_rotate = -1;
};

}  // namespace anvil
