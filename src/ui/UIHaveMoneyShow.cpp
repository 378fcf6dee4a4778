// Balance labels.
#include "ui/UIHaveMoneyShow.h"
#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "platform/GameObject.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"

namespace anvil {

// Update polls the balance and the language each frame and gives the label a new text source only
// when one of them differs from what was last shown. The gold and cash classes supply the amount
// and its written form.
void UIHaveMoneyShow::Awake() {
    if (!textShow) textShow = gameObject()->GetComponent<platform::Text>();
    OnClick(btnFull, this, &UIHaveMoneyShow::OnClickFull);
}

void UIHaveMoneyShow::Update(float) {
    const int64_t balance = Balance();
    const int language = static_cast<int>(Tables::Get<StringTable>().getStringType());
    if (balance == m_shown && language == m_shownLanguage) return;
    m_shown = balance;
    m_shownLanguage = language;
    // The source may run again at a later language switch, so it holds the balance by value and
    // this component weakly. Once the component is gone it yields an empty text instead of
    // reaching a dead object.
    ShowText(textShow, [self = platform::Weak<UIHaveMoneyShow>(this), balance] {
        const UIHaveMoneyShow* s = self.Get();
        return s ? s->Written(balance) : std::string();
    });
}

void UIHaveMoneyShow::OnClickFull() {
    // Reads the balance afresh at the tap.
    UIMsgBoxMgr::Instance()->Notice(FullText(), {MathUtil::GetlongGoldString(Balance())});
}

int64_t UIHaveGoldShow::Balance() const { return GameDataManagement::Instance()->getGold(); }
std::string UIHaveGoldShow::Written(int64_t balance) const { return MathUtil::GetMoney(balance); }

int64_t UIHaveCashShow::Balance() const { return GameDataManagement::Instance()->getCash(); }
std::string UIHaveCashShow::Written(int64_t balance) const { return MathUtil::GetlongGoldString(balance); }

}  // namespace anvil
