// Balance labels.
#include "ui/UIHaveMoneyShow.h"
#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "platform/GameObject.h"
#include "ui/UIShowText.h"

namespace anvil {

void UIHaveGoldShow::Awake() {
    if (!textShow) textShow = gameObject()->GetComponent<platform::Text>();
}

// The gold text follows the money format of the stored language choice.
void UIHaveGoldShow::Update(float) {
    ShowText(textShow, [] { return MathUtil::GetMoney(GameDataManagement::Instance()->getGold()); });
}

void UIHaveCashShow::Awake() {
    if (!textShow) textShow = gameObject()->GetComponent<platform::Text>();
}

void UIHaveCashShow::Update(float) {
    ShowText(textShow, [] { return MathUtil::GetlongGoldString(GameDataManagement::Instance()->getCash()); });
}

}  // namespace anvil
