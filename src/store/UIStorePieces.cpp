// The shop button, the owned-product indicator, the present and the banner.
#include "store/UIStorePieces.h"

#include <algorithm>
#include <optional>

#include "core/MathUtil.h"
#include "core/SoundMgr.h"
#include "core/StringFormat.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "store/AdsMgr.h"
#include "store/InappMgr.h"
#include "store/StoreUtil.h"
#include "store/UIInappDlg.h"

namespace anvil {

void UIInappOpenButton::Awake() {
    if (!btnInapp) btnInapp = gameObject()->GetComponent<platform::Button>();
    if (!btnInapp) return;
    btnInapp->onClick.AddListener([] {
        SoundMgr::Instance()->PlayBtnSound();
        UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    });
}

void UICashItemDlg::Start() {
    if (cashItemObject) cashItemObject->SetActive(false);
}

void UICashItemDlg::Update(float) {
    if (!InappMgr::Exists()) return;
    std::optional<int32_t> remain;
    for (const auto& p : InappMgr::Instance()->getInappList())
        if (p->IsHaveInven()) remain = static_cast<int32_t>(p->GetRemainTime());
    if (!remain) return;
    if (cashItemObject) cashItemObject->SetActive(true);
    // A payment due this frame is made by the manager; until then show 00:00, not a negative time.
    const int32_t t = std::max(*remain, 0);
    if (textRemainTime)
        textRemainTime->text = StringFormat::Format("{0:00}:{1:00}", {(t % 3600) / 60, t % 60});
}

void UIPresent::Awake() {
    platform::Weak<UIPresent> self(this);
    if (btnClick)
        btnClick->onClick.AddListener([self] {
            if (self) self->OnClickGift();
        });
    if (show) show->SetActive(false);
    m_time = 0;
    m_maxtime = static_cast<float>(engine().random().Range(30, 100));
    if (textCount)
        textCount->text = MathUtil::GetGoldString(m_count) + "~" + MathUtil::GetGoldString(m_maxCount);
}

void UIPresent::Update(float seconds) {
    if (!show || show->activeSelf()) return;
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
    const int32_t amount = engine().random().Range(m_count, m_maxCount + 1);
    store::PayCash(amount);
    if (show) show->SetActive(false);
    m_maxtime = static_cast<float>(engine().random().Range(30, 300));
}

void UIBannerAds::Start() {
    AdsMgr::Instance()->ShowBanner();
}

void UIBannerAds::OnDestroy() {
    if (AdsMgr::Exists()) AdsMgr::Instance()->HideBanner();
}

}  // namespace anvil
