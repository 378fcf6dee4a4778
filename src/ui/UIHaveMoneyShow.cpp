// Balance labels.
#include "ui/UIHaveMoneyShow.h"
#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "platform/GameObject.h"
#include "ui/Binding.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"

namespace anvil {

void UIHaveGoldShow::Awake() {
    if (!textShow) textShow = gameObject()->GetComponent<platform::Text>();
    OnClick(btnFull, this, &UIHaveGoldShow::OnClickFull);
}

// The gold text follows the money format of the stored language choice.
void UIHaveGoldShow::Update(float) {
    ShowText(textShow, [] { return MathUtil::GetMoney(GameDataManagement::Instance()->getGold()); });
}

void UIHaveGoldShow::OnClickFull() {
    UIMsgBoxMgr::Instance()->Notice(3108,
                                    {MathUtil::GetlongGoldString(GameDataManagement::Instance()->getGold())});
}

void UIHaveCashShow::Awake() {
    if (!textShow) textShow = gameObject()->GetComponent<platform::Text>();
    OnClick(btnFull, this, &UIHaveCashShow::OnClickFull);
}

void UIHaveCashShow::Update(float) {
    ShowText(textShow, [] { return MathUtil::GetlongGoldString(GameDataManagement::Instance()->getCash()); });
}

void UIHaveCashShow::OnClickFull() {
    UIMsgBoxMgr::Instance()->Notice(3109,
                                    {MathUtil::GetlongGoldString(GameDataManagement::Instance()->getCash())});
}

}  // namespace anvil
