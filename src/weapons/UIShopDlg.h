// The item shop on the main screen's shop tab: the rows for sale (UIShopListDlg of UIShopSlot),
// unlocked by the best grade, the inventory list beside them, the shopkeeper's greeting, the
// dragon wheel's button, and the end of an automatic-attack item whose twelve hours are over.
#pragma once

#include <cstdint>
#include <functional>

#include "base/XcSingleton.h"
#include "platform/Object.h"
#include "platform/Widgets.h"
#include "ui/UIList.h"
#include "weapons/WeaponOps.h"

namespace anvil {

class ItemRecord;
class UIDragonDlg;
class UIInvenListDlg;
class UITalkText;

class UIShopSlot : public UIListItem {
public:
    const ItemRecord* itemRecord = nullptr;
    platform::Text* textItemName = nullptr;
    platform::Text* textBuyCost = nullptr;
    platform::Text* textItemDest = nullptr;
    platform::Image* imageIcon = nullptr;
    platform::GameObject* goldImage = nullptr;
    platform::GameObject* cashImage = nullptr;
    platform::Text* textHaveCount = nullptr;  // optional: how many of the kind are held

    void Open(std::function<void(UIListItem*)> event, const ItemRecord* record);
    void ResetData() override;
    // Selects the row, then refuses (full inventory, active item held), opens the shop on a
    // shortage, or asks to confirm the price.
    void OnClickEvent() override;
    void OnBuyGold();
    void OnBuyCash();

private:
    // Shows why an operation changed nothing (a notice, or the shop on a shortage); true when it
    // was done.
    static bool ShowRefusal(WeaponOps::eRESULT result);
    // Redraws the storage and the rows after a purchase.
    void ShowBought();
};

class UIShopListDlg : public UIList {
public:
    // Built once per scene: rows unlocked later appear when the scene is built again.
    void Open() override;
    void Create(const ItemRecord* record);
    bool isBuilt() const { return m_built; }

private:
    bool m_built = false;
};

class UIShopDlg : public MonoSingletonBase<UIShopDlg> {
public:
    UIInvenListDlg* invenDlg = nullptr;
    UIShopListDlg* shopListDlg = nullptr;
    platform::Button* btnDragon = nullptr;
    platform::Button* btnRank = nullptr;  // shown while signed in to the leaderboard
    platform::Button* btnDice = nullptr;
    // The distance between the centres of neighbouring large buttons; those shown are centred.
    static constexpr float kBigButtonPitch = 234;
    UIDragonDlg* dragonDlg = nullptr;
    UITalkText* talkText = nullptr;
    // The main screen's remembered best grade (its showScore), which the greeting reports from.
    int32_t* showScore = nullptr;

    void Awake() override;
    void Open();
    void Close();
    bool isOpen() const;
    // The shopkeeper thanks the player (after a gold purchase).
    void BuyAction();
    void OnClickDragon();
    void OnClickRank();
    void Update(float seconds) override;
    // Text number of the greeting by leaderboard rank: 1026 for 1-10, 1027 for 11-100, else 1066.
    static int32_t RankGreeting(int32_t rank);

private:
    void Greet();
};

}  // namespace anvil
