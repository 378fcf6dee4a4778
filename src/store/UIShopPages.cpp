// Shop pages and their slots.
#include "store/UIShopPages.h"

#include "base/ResUtil.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "store/AdsMgr.h"
#include "store/InappMgr.h"
#include "store/StoreManagement.h"
#include "store/StoreUtil.h"
#include "store/UIInappDlg.h"
#include "tables/EtcTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"

namespace anvil {

namespace {

// A page shown as a dialog of its own, in front of the screen.
template <class Page>
void OpenStandalone(const char* path, const char* missingRoot) {
    ResUtil::OpenDialog<Page>(path, missingRoot, -1000);
}

// A rewarded advertisement that pays min to max cash (both included) once watched.
void ShowCashAd(int32_t min, int32_t max) {
    // The upper bound of Range is exclusive, hence max + 1: for 1 to 3 it draws from Range(1, 4).
    // The amount is settled before the advertisement starts and passed for both values, so the
    // range handed on holds a single amount.
    const int32_t amount = platform::Engine::Current().random().Range(min, max + 1);
    AdsMgr::Instance()->ShowReward(AdsMgr::eREWARD_TYPE::cash, amount, amount);
}

// An advertisement button is enabled only while a press would show one. While none is ready a
// load is asked for every few seconds (a failed load is not retried by itself). True when ready.
bool RefreshAdButton(platform::Button* button, float& retry, float seconds) {
    // At 0.5 seconds a call, the sixth call in a row that is not ready reaches 3, asks for a load
    // and starts counting afresh.
    constexpr float kRetrySeconds = 3;
    AdsMgr* ads = AdsMgr::Instance();
    const bool ready = ads->IsRewardReady();
    if (button->interactable() != ready) button->SetInteractable(ready);
    if (ready) {
        retry = 0;
    } else if ((retry += seconds) >= kRetrySeconds) {
        retry = 0;
        ads->KeepRewardLoading();
    }
    return ready;
}

std::string RewardRange(int32_t min, int32_t max) {
    return MathUtil::GetGoldString(min) + "~" + MathUtil::GetGoldString(max);
}

}  // namespace

// A slot with a missing field returns before its button is connected; Open and Update then stop at
// their enabled() check.
void UICashShopSlot::Awake() {
    if (!FieldsBound(
            *this, "UICashShopSlot::Awake()",
            {ANVIL_BOUND(btnBuy), ANVIL_BOUND(textCost), ANVIL_BOUND(textCash), ANVIL_BOUND(textDest)}))
        return;
    OnClick(btnBuy, this, &UICashShopSlot::OnClickBuy);
}

// The product is ignored: this slot offers an advertisement, so it shows the range of cash
// ShowCashAd draws from, m_count to m_maxCount.
void UICashShopSlot::Open(const InappComponent*) {
    if (!enabled()) return;
    gameObject()->SetActive(true);
    ShowText(textCash, [min = m_count, max = m_maxCount] { return RewardRange(min, max); });
    ShowText(textCost, 3001);
    // Sets the button and its note now instead of at the next update, adding no time to m_retry.
    Update(0);
}

void UICashShopSlot::Update(float seconds) {
    if (!enabled()) return;
    const bool ready = RefreshAdButton(btnBuy, m_retry, seconds);
    ShowText(textDest, ready ? 3001 : 1489);
}

void UICashShopSlot::Close() { gameObject()->SetActive(false); }

void UICashShopSlot::OnClickBuy() { ShowCashAd(m_count, m_maxCount); }

// A page that already exists is left alone, so repeated calls don't stack copies.
template <class Self, class Slot>
void UIShopPage<Self, Slot>::OpenPage(const char* path, const char* missingRoot) {
    if (Self::Instance()) return;
    OpenStandalone<Self>(path, missingRoot);
}

// Shared start of both pages. The fields are checked before the page registers with the singleton
// base, and false tells the caller's Awake to stop before it touches slotList. btnClose is not
// among the checked fields, so a page embedded without one still passes.
template <class Self, class Slot>
bool UIShopPage<Self, Slot>::AwakePage(const char* where, int32_t title) {
    if (!FieldsBound(*this, where, {ANVIL_BOUND(textTitle), ANVIL_BOUND(slotList)})) return false;
    MonoSingletonBase<Self>::Awake();
    OnClick(btnClose, this, &UIShopPage::Close);  // only the page shown on its own has one
    ShowText(textTitle, title);
    return true;
}

template <class Self, class Slot>
void UIShopPage<Self, Slot>::Close() {
    this->engine().Destroy(this->gameObject());
}

// The template's members are defined in this source file, so both pages are instantiated here for
// code elsewhere to link against.
template class UIShopPage<UICashShopDlg, UICashShopSlot>;
template class UIShopPage<UIGoldShopDlg, UIGoldShopSlot>;

void UICashShopDlg::OpenDlg() { OpenPage("UI/UICashShopDlg", "UIHeartShopDlg()[ null == attachUI ]"); }

void UICashShopDlg::Awake() {
    if (!AwakePage("UICashShopDlg::Awake()", 28)) return;
    InappMgr& mgr = *InappMgr::Instance();
    const auto& products = mgr.getInappList();
    // One slot is used and the others are closed. An empty product list passes null, which is
    // harmless because the slot's Open doesn't read it.
    for (size_t i = 0; i < slotList.size(); ++i) {
        if (i == 0)
            slotList[i]->Open(products.empty() ? nullptr : products.front().get());
        else
            slotList[i]->Close();
    }
    // The prices come from the store: connect now if nothing has yet.
    if (!mgr.isInit()) mgr.Init();
}

void UICashPackSlot::Awake() {
    if (!FieldsBound(
            *this, "UICashPackSlot::Awake()",
            {ANVIL_BOUND(btnBuy), ANVIL_BOUND(textPrice), ANVIL_BOUND(textCash), ANVIL_BOUND(textDest)}))
        return;
    OnClick(btnBuy, this, &UICashPackSlot::OnClickBuy);
}

void UICashPackSlot::Update(float) {
    if (!btnBuy || !InappMgr::Exists()) return;
    const InappMgr& mgr = *InappMgr::Instance();
    const InappComponent* product = nullptr;
    for (const auto& p : mgr.getInappList())
        if (p->IsExist(sku)) product = p.get();
    if (!product) {
        gameObject()->SetActive(false);
        return;
    }
    ShowPlain(textCash, MathUtil::GetlongGoldString(product->getAmount()));
    // The callable keeps a raw pointer to a product the manager's list owns, so the product must
    // outlive the text's use of it.
    ShowText(textDest, [product] { return product->GetDest(); });
    const bool owned = product->IsHaveInven();
    if (owned)
        ShowText(textPrice, [] { return store::Text(kOwnedText); });
    else
        ShowPlain(textPrice, !product->getPrice().empty() ? product->getPrice() : "\u2026");
    // IsPurchasing is not tied to one product: while any purchase is on the payment sheet, this
    // button is off whatever its own sku.
    const bool buyable = !owned && !product->getPrice().empty() && !mgr.IsPurchasing();
    if (btnBuy->interactable() != buyable) btnBuy->SetInteractable(buyable);
}

// Nothing is paid here: the store's payment sheet asks the player, and its report pays.
void UICashPackSlot::OnClickBuy() { InappMgr::Instance()->SuccsesPurchase(sku.c_str()); }

void UIGoldShopSlot::Awake() {
    if (!FieldsBound(*this, "UIGoldShopSlot::Awake()",
                     {ANVIL_BOUND(btnBuy), ANVIL_BOUND(textCost), ANVIL_BOUND(textCash)}))
        return;
    OnClick(btnBuy, this, &UIGoldShopSlot::OnClickBuy);
}

void UIGoldShopSlot::Open(int32_t priceIndex, int32_t rewardIndex) {
    if (!enabled()) return;
    index = priceIndex;
    reward = rewardIndex;
    const EtcTable& etc = Tables::Get<EtcTable>();
    ShowText(textCash, [gold = etc.GetLong(reward)] { return MathUtil::GetMoney(gold); });
    ShowText(textCost, [gems = etc.GetLong(index)] { return MathUtil::GetlongGoldString(gems); });
}

void UIGoldShopSlot::OnClickBuy() {
    if (StoreManagement::Instance()->BuyGold(index, reward) == StoreManagement::eRESULT::shortCash) {
        UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
        return;
    }
    // By now BuyGold has taken the price, added the gold and saved; what remains is telling the
    // player the amount.
    const int64_t amount = Tables::Get<EtcTable>().GetLong(reward);
    UIMsgBoxMgr::Instance()->Notice(1014, {MathUtil::GetlongGoldString(amount)});
}

void UIGoldShopDlg::OpenDlg() { OpenPage("UI/UIGoldShopDlg", "UIGoldShopDlg()[ null == attachUI ]"); }

void UIGoldShopDlg::Awake() {
    if (!AwakePage("UIGoldShopDlg::Awake()", 29)) return;
    // Slot i pairs price entry 9 + i with reward entry 13 + i: slot 0 uses 9 and 13, slot 3 uses
    // 12 and 16. A fifth slot would read 13, the first reward, as its price.
    for (size_t i = 0; i < slotList.size(); ++i)
        slotList[i]->Open(9 + static_cast<int32_t>(i), 13 + static_cast<int32_t>(i));
}

void UIInappEtcDlg::Awake() {
    if (!FieldsBound(*this, "UIInappEtcDlg::Awake()",
                     {ANVIL_BOUND(btnAdd), ANVIL_BOUND(btnPassive), ANVIL_BOUND(passiveList),
                      ANVIL_BOUND(textPassiveList)}))
        return;
    OnClick(btnAdd, this, &UIInappEtcDlg::OnClickAd);
    OnClick(btnPassive, this, &UIInappEtcDlg::OnClickPassive);
    passiveList->SetActive(false);
}

void UIInappEtcDlg::Update(float seconds) {
    if (!enabled()) return;
    const bool ready = RefreshAdButton(btnAdd, m_retry, seconds);
    // textAdNote is optional: Awake's check does not cover it, so it is tested here.
    if (textAdNote) {
        if (ready)
            ShowText(textAdNote, [min = m_count, max = m_maxCount] { return RewardRange(min, max); });
        else
            ShowText(textAdNote, 1489);
    }
    // Rewritten while the list is open, so the remaining times keep counting down.
    if (passiveList->activeSelf()) {
        ShowText(textPassiveList, OwnedProductsText);
    }
}

void UIInappEtcDlg::OnClickAd() { ShowCashAd(m_count, m_maxCount); }

void UIInappEtcDlg::OnClickPassive() {
    passiveList->SetActive(!passiveList->activeSelf());
    // Filled on the press itself, so the list doesn't open on old text before the next Update.
    ShowText(textPassiveList, OwnedProductsText);
}

// Each owned product gives GetDest's text and, on a new line, its remaining time. With nothing
// owned, or no manager yet, the result is text 1488.
std::string UIInappEtcDlg::OwnedProductsText() {
    std::string out;
    if (InappMgr::Exists())
        for (const auto& p : InappMgr::Instance()->getInappList()) {
            if (!p->IsHaveInven()) continue;
            if (!out.empty()) out += "\n";
            out += p->GetDest() + "\n" +
                   StringFormat::Format(store::Text(1487), {MathUtil::GetClockString(p->GetRemainTime())});
        }
    return out.empty() ? store::Text(1488) : out;
}

void UIInappEtcDlg::Open() { gameObject()->SetActive(true); }
void UIInappEtcDlg::Close() { gameObject()->SetActive(false); }

}  // namespace anvil
