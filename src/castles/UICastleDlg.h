// The castle page of the main screen: the gold store with its gauge, the storage level and its
// raise, the total yield, the collect button, and one entry per castle, touched to buy or raise it.
#pragma once

#include <cstdint>

#include "base/XcSingleton.h"
#include "platform/Widgets.h"
#include "ui/PriceLook.h"
#include "ui/UIList.h"

namespace anvil {

class CastleData;

class UICastleSlot : public UIListItem {
public:
    platform::Text* textLevel = nullptr;
    platform::Text* textname = nullptr;
    platform::Image* icon = nullptr;
    platform::Text* textLevelUpGold = nullptr;
    platform::Text* textDest = nullptr;
    platform::Text* textReward = nullptr;        // what the next step adds per second
    platform::Text* textReward_total = nullptr;  // yield per second now
    // Optional: the part of the entry dimmed while the castle is not owned, and the tower whose
    // height shows the level. The other fields are checked as the entry wakes.
    platform::AlphaGroup* ownedLook = nullptr;
    platform::Image* levelTower = nullptr;
    // The castle shown, by its index: the list of castles is rebuilt when a save is read, so the
    // entry looks it up at each use.
    int32_t castleIndex = -1;

    static constexpr float kNotOwnedAlpha = 0.45f;
    static constexpr float kTowerBase = 0.15f;  // the tower's fill at level 1

    // Checks its fields, then wires its button.
    void AwakeLogic() override;
    CastleData* castleData() const;
    void ResetData() override;
    // Buys or raises the castle; short of gold the shop opens on its gold page.
    void OnClickEvent() override;
    // The price button looks unaffordable while the purse holds less than the price.
    void ShowAffordable(int64_t gold);
    // Prices from a billion up are written short on the button.
    static constexpr int kPriceFullDigits = 9;

private:
    PriceLook m_priceLook;
};

class UICastleList : public UIList {
public:
    static constexpr const char* kSlotPath = "UI/UICastleSlot";
    // One entry per castle with a table row, in list order; entries already there stay.
    void Open() override;
    UICastleSlot* Create(const CastleData& castle);
};

class UICastleDlg : public MonoSingletonBase<UICastleDlg> {
public:
    UICastleList* castleList = nullptr;
    platform::Button* btnGoldReceive = nullptr;
    platform::Image* imageHaveGold = nullptr;  // the store's gauge
    platform::Text* textHaveGold = nullptr;    // held / capacity
    platform::Text* textUpGold = nullptr;      // storage level
    platform::Text* textNeedUpGold = nullptr;  // price of the next storage level
    platform::Button* btnUpGold = nullptr;
    platform::Text* textTotalGainGold = nullptr;
    platform::Text* textLevelup_storage = nullptr;  // capacity per storage level
    // Optional: shown while the store is full (the lit bar and frame).
    platform::GameObject* fullFrame = nullptr;
    // Optional: a tap on the store's contents shows the exact figures.
    platform::Button* btnHaveGold = nullptr;
    // Optional: where collected gold flies to (the top bar's coin).
    platform::GameObject* coinTarget = nullptr;
    static constexpr int kCoins = 8;             // coins that fly at a collection
    static constexpr float kCoinSeconds = 0.6f;  // each coin's flight
    static constexpr float kCoinStagger = 0.05f;
    // Store figures from a trillion up are written short.
    static constexpr int kStoreFullDigits = 12;

    void Awake() override;
    void Update(float seconds) override;

    bool isOpen() const { return m_isOpen; }
    // Shows the page; the first time, the first castle is given and the entries are made, later
    // the entries are redrawn.
    void Open();
    void Close();
    // Storage level, its price and the total yield.
    void ResetNeedUoGold();
    // Store contents and gauge (every frame while open).
    void ResetHaveGold();
    void OnClickGoldReceive();
    void OnClickUpGold();
    void OnClickHaveGold();
    // Coins fly from the collect button to `coinTarget` (nothing without one).
    void FlyCoins();

private:
    PriceLook m_upLook;
    bool m_isOpen = false;
    bool m_started = false;
};

}  // namespace anvil
