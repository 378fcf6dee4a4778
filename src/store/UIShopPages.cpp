// Shop pages and their slots.
#include "store/UIShopPages.h"

#include "core/MathUtil.h"
#include "core/ResUtil.h"
#include "core/ServerMgr.h"
#include "core/SoundMgr.h"
#include "core/GameDataManagement.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "store/AdsMgr.h"
#include "store/InappMgr.h"
#include "store/StoreUtil.h"
#include "store/UIInappDlg.h"
#include "tables/EtcTable.h"
#include "tables/Tables.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

namespace {

void OnClick(platform::Button* b, std::function<void()> f) {
    if (!b) return;
    b->onClick.AddListener([f = std::move(f)] {
        SoundMgr::Instance()->PlayBtnSound();
        f();
    });
}

// A page shown as a dialog of its own, in front of the screen.
bool OpenStandalone(const char* path, const char* missingRoot) {
    platform::GameObject* attach = platform::Engine::Current().FindWithTag("AttachUI");
    if (!attach) {
        platform::Log::Error(missingRoot);
        return false;
    }
    platform::GameObject* obj = ResUtil::CreateObject(path, attach);
    if (!obj) return false;
    obj->localPosition = {0, 0, -1000};
    return true;
}

}  // namespace

void UICashShopSlot::Awake() {
    platform::Weak<UICashShopSlot> self(this);
    OnClick(btnBuy, [self] {
        if (self) self->OnClickBuy();
    });
}

void UICashShopSlot::Open(const InappComponent*) {
    gameObject()->SetActive(true);
    if (textCash)
        textCash->text = MathUtil::GetGoldString(m_count) + "~" + MathUtil::GetGoldString(m_maxCount);
    if (textCost) textCost->text = "Show Ads";
    if (textDest) textDest->text = "Show Reward Ads";
}

void UICashShopSlot::Close() {
    gameObject()->SetActive(false);
}

void UICashShopSlot::OnClickBuy() {
    // Both ends included.
    const int32_t amount = engine().random().Range(m_count, m_maxCount + 1);
    AdsMgr::Instance()->ShowReward(AdsMgr::eREWARD_TYPE::cash, amount, amount);
}

void UICashShopDlg::OpenDlg() {
    if (Instance()) return;
    OpenStandalone("UI/UICashShopDlg", "UIHeartShopDlg()[ null == attachUI ]");
}

void UICashShopDlg::Awake() {
    MonoSingletonBase<UICashShopDlg>::Awake();
    platform::Weak<UICashShopDlg> self(this);
    OnClick(btnClose, [self] {
        if (self) self->Close();
    });
    if (textTitle) textTitle->text = store::Text(28);
    const auto& products = InappMgr::Instance()->getInappList();
    for (size_t i = 0; i < slotList.size(); ++i) {
        if (!slotList[i]) continue;
        if (i == 0)
            slotList[i]->Open(products.empty() ? nullptr : products.front().get());
        else
            slotList[i]->Close();
    }
}

void UICashShopDlg::Close() {
    engine().Destroy(gameObject());
}

void UIGoldShopSlot::Awake() {
    platform::Weak<UIGoldShopSlot> self(this);
    OnClick(btnBuy, [self] {
        if (self) self->OnClickBuy();
    });
}

void UIGoldShopSlot::Open(int32_t priceIndex, int32_t rewardIndex) {
    index = priceIndex;
    reward = rewardIndex;
    const EtcTable& etc = Tables::Get<EtcTable>();
    if (textCash) textCash->text = MathUtil::GetMoney(etc.GetLong(reward));
    if (textCost) textCost->text = MathUtil::GetlongGoldString(etc.GetLong(index));
}

void UIGoldShopSlot::OnClickBuy() {
    const EtcTable& etc = Tables::Get<EtcTable>();
    GameDataManagement& purse = *GameDataManagement::Instance();
    const int32_t price = etc.GetInt(index);
    if (purse.getCash() < price) {
        UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
        return;
    }
    const int64_t amount = etc.GetLong(reward);
    purse.SpendCash(price);
    purse.AddGold(amount);
    ServerMgr::Save(save::gameData);
    UIMsgBoxMgr::Instance()->Notice(1014, {MathUtil::GetlongGoldString(amount)});
}

void UIGoldShopDlg::OpenDlg() {
    if (Instance()) return;
    OpenStandalone("UI/UIGoldShopDlg", "UIGoldShopDlg()[ null == attachUI ]");
}

void UIGoldShopDlg::Awake() {
    MonoSingletonBase<UIGoldShopDlg>::Awake();
    platform::Weak<UIGoldShopDlg> self(this);
    OnClick(btnClose, [self] {
        if (self) self->Close();
    });
    if (textTitle) textTitle->text = store::Text(29);
    for (size_t i = 0; i < slotList.size(); ++i)
        if (slotList[i]) slotList[i]->Open(9 + static_cast<int32_t>(i), 13 + static_cast<int32_t>(i));
}

void UIGoldShopDlg::Close() {
    engine().Destroy(gameObject());
}

void UIInappEtcDlg::Awake() {
    OnClick(btnAdd, [] {});
    OnClick(btnPassive, [] {});
}

void UIInappEtcDlg::Open() {
    gameObject()->SetActive(true);
}
void UIInappEtcDlg::Close() {
    gameObject()->SetActive(false);
}

}  // namespace anvil
