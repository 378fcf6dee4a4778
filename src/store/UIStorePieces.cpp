// The shop button, the owned-product indicator, the present and the banner.
#include "store/UIStorePieces.h"

#include <algorithm>
#include <optional>

#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "store/AdsMgr.h"
#include "store/InappMgr.h"
#include "store/StoreManagement.h"
#include "store/StoreUtil.h"
#include "store/UIInappDlg.h"
#include "ui/Binding.h"
#include "ui/UIShowText.h"

namespace anvil {

// Connects small main-screen widgets to the store and advertisement managers. The Awake methods
// check the bound fields, and a button gets its handler only once that check has passed. The
// owned-product indicator asks InappMgr for its time on every Update. The present runs in a cycle:
// Update waits and shows it, then OnClickGift requests an interstitial, pays through
// StoreManagement, hides it and draws the next wait.
void UIInappOpenButton::Awake() {
    if (!btnInapp) btnInapp = gameObject()->GetComponent<platform::Button>();
    if (!FieldsBound(*this, "UIInappOpenButton::Awake()", {ANVIL_BOUND(btnInapp)})) return;
    OnClick(btnInapp, this, [](UIInappOpenButton&) { UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH); });
}

void UICashItemDlg::Awake() {
    FieldsBound(*this, "UICashItemDlg::Awake()", {ANVIL_BOUND(cashItemObject), ANVIL_BOUND(textRemainTime)});
}

void UICashItemDlg::Start() { cashItemObject->SetActive(false); }

void UICashItemDlg::Update(float) {
    if (!InappMgr::Exists()) return;
    // Each owned product overwrites the value, so the last in list order decides: with 500 and
    // then 90 left, 90 is shown. With none owned it stays empty and the widgets are left as they
    // are.
    std::optional<int32_t> remain;
    for (const auto& p : InappMgr::Instance()->getInappList())
        if (p->IsHaveInven()) remain = static_cast<int32_t>(p->GetRemainTime());
    if (!remain) return;
    cashItemObject->SetActive(true);
    // A payment due this frame is made by the manager; until then the time reads zero.
    ShowText(textRemainTime, [left = *remain] { return MathUtil::GetClockString(left); });
}

void UIPresent::Awake() {
    if (!FieldsBound(*this, "UIPresent::Awake()",
                     {ANVIL_BOUND(show), ANVIL_BOUND(btnClick), ANVIL_BOUND(textCount)}))
        return;
    OnClick(btnClick, this, &UIPresent::OnClickGift, Click::none);  // the interstitial is its answer
    show->SetActive(false);
    m_time = 0;
    // Range leaves out its upper end, so the first wait is 30 to 99 seconds.
    m_maxtime = static_cast<float>(engine().random().Range(30, 100));
    ShowText(textCount, [min = m_count, max = m_maxCount] {
        return MathUtil::GetGoldString(min) + "~" + MathUtil::GetGoldString(max);
    });
}

void UIPresent::Update(float seconds) {
    // Time counts only while the present is hidden; one that nobody touches stays up.
    if (show->activeSelf()) return;
    m_time += seconds;
    if (m_time > m_maxtime) {
        m_time = 0;
        show->SetActive(true);
    }
}

void UIPresent::OnClickGift() {
    // Paid when the interstitial is shown, before it is closed.
    if (!AdsMgr::Instance()->ShowPopup()) return;
    m_time = 0;
    // The + 1 makes m_maxCount reachable: the defaults give Range(1, 4), which yields 1, 2 or 3.
    const int32_t amount = engine().random().Range(m_count, m_maxCount + 1);
    StoreManagement::PayCash(amount);
    show->SetActive(false);
    m_maxtime = static_cast<float>(engine().random().Range(30, 300));
}

void UIBannerAds::Start() { AdsMgr::Instance()->ShowBanner(); }

}  // namespace anvil
