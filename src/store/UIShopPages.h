// The shop dialog's pages: the cash page (a rewarded advertisement paying 1 to 20 cash), the gold
// page (gold for cash, prices and amounts from tunables 9 to 16) and the third page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/XcSingleton.h"
#include "platform/Widgets.h"

namespace anvil {

class InappComponent;

class UICashShopSlot : public platform::Component {
public:
    platform::Button* btnBuy = nullptr;
    platform::Text* textCost = nullptr;
    platform::Text* textCash = nullptr;
    platform::Text* textDest = nullptr;
    int32_t m_count = 1;
    int32_t m_maxCount = 20;

    void Awake() override;
    // The product is not used by the slot: its only offer is the advertisement.
    void Open(const InappComponent* product);
    void Close();
    void OnClickBuy();
    // The buy button is enabled only while an advertisement is ready; otherwise the slot says why.
    void Update(float seconds) override;

private:
    float m_retry = 0;
};

// What the cash and gold pages share: the title, the slots and the description, in the shop
// dialog or shown as a dialog of their own (then with a close button).
template <class Self, class Slot>
class UIShopPage : public MonoSingletonBase<Self> {
public:
    platform::Text* textTitle = nullptr;
    std::vector<Slot*> slotList;
    platform::Button* btnClose = nullptr;  // only on the page shown as a dialog of its own
    platform::Text* textDest = nullptr;

    void Close();

protected:
    // The page of template `path` as a dialog of its own, unless one is already there.
    static void OpenPage(const char* path, const char* missingRoot);
    // Registers the page, wires its close button and titles it with shop text `title`; false when
    // a field is not bound.
    bool AwakePage(const char* where, int32_t title);
};

// A gem pack the store sells, under the advertisement: the gems, what kind of pack it is, and its
// price as the store gives it on the buy button, which goes to the store's payment sheet. Buyable
// at a price the store has given, while no sheet is open and (an owned pack) while not owned.
class UICashPackSlot : public platform::Component {
public:
    static constexpr int32_t kOwnedText = 3212;

    platform::Button* btnBuy = nullptr;
    platform::Text* textPrice = nullptr;
    platform::Text* textCash = nullptr;
    platform::Text* textDest = nullptr;
    std::string sku;

    void Awake() override;
    void Update(float seconds) override;
    void OnClickBuy();
};

class UICashShopDlg : public UIShopPage<UICashShopDlg, UICashShopSlot> {
public:
    // The store's packs for sale, in the order of the store's product list.
    static constexpr const char* kPackSkus[] = {"inapp_cash_2", "inapp_cash_3", "inapp_cash_4",
                                                "inapp_cash_5", "inapp_cash_6"};
    std::vector<UICashPackSlot*> packList;

    // The page as a dialog of its own, unless one is already there.
    static void OpenDlg();
    void Awake() override;
};

class UIGoldShopSlot : public platform::Component {
public:
    platform::Button* btnBuy = nullptr;
    platform::Text* textCost = nullptr;
    platform::Text* textCash = nullptr;
    platform::Text* textBtnBuy = nullptr;
    int32_t index = 0;   // tunable of the cash price
    int32_t reward = 0;  // tunable of the gold amount

    void Awake() override;
    void Open(int32_t priceIndex, int32_t rewardIndex);
    void OnClickBuy();
};

class UIGoldShopDlg : public UIShopPage<UIGoldShopDlg, UIGoldShopSlot> {
public:
    static void OpenDlg();
    void Awake() override;
};

// The third page: the rewarded advertisement of the cash page, and the owned periodic products
// with the time left to their next payment.
class UIInappEtcDlg : public platform::Component {
public:
    platform::Button* btnAdd = nullptr;
    platform::Text* textAd = nullptr;
    platform::Button* btnPassive = nullptr;
    platform::Text* textPassive = nullptr;
    platform::Text* textAdNote = nullptr;         // the reward, or why no advertisement can be shown
    platform::GameObject* passiveList = nullptr;  // shown by btnPassive
    platform::Text* textPassiveList = nullptr;
    int32_t m_count = 1;
    int32_t m_maxCount = 20;

    void Awake() override;
    void Update(float seconds) override;
    void Open();
    void Close();
    void OnClickAd();
    void OnClickPassive();
    // One entry per owned periodic product: what it pays and when it pays next.
    static std::string OwnedProductsText();

private:
    float m_retry = 0;
};

}  // namespace anvil
