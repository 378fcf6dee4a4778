// Castle page: store texts and gauge, its two buttons, the list and its entries.
#include "castles/UICastleDlg.h"

#include <algorithm>
#include <string>

#include "base/ResUtil.h"
#include "castles/CastleManagement.h"
#include "castles/CastleTable.h"
#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "core/SoundMgr.h"
#include "core/StringFormat.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "store/UIInappDlg.h"
#include "tables/EtcTable.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"

namespace anvil {

namespace {

// Draws the castle page and turns its clicks into CastleManagement operations, which check prices,
// move the gold and save. UICastleDlg holds the storage texts and gauge, UICastleList makes one
// entry per castle that has a table row, and a UICastleSlot shows one castle. Texts and levels are
// redrawn after an operation or on opening, while the gauge and the affordable look of the prices
// are refreshed in each Update. Awake must have bound the page's fields before Open, which fills
// the list on the first visit only.
CastleManagement& Castles() { return *CastleManagement::Instance(); }

std::string Text(int32_t index) { return Tables::Get<StringTable>().GetText(index); }

// "{0}/s" with the amount.
std::string PerSecond(const std::string& amount) { return StringFormat::Format(Text(1046), {amount}); }

// An entry's yields: from a hundred million up written short, so that the yield now and the next
// step's gain fit side by side.
std::string Yield(int64_t perSecond) { return MathUtil::GetShortMoney(perSecond, 8); }

}  // namespace

// ---- an entry

void UICastleSlot::AwakeLogic() {
    if (!FieldsBound(*this, "UICastleSlot::Awake()",
                     {ANVIL_BOUND(btnEvent), ANVIL_BOUND(textLevel), ANVIL_BOUND(textname), ANVIL_BOUND(icon),
                      ANVIL_BOUND(textLevelUpGold), ANVIL_BOUND(textDest), ANVIL_BOUND(textReward),
                      ANVIL_BOUND(textReward_total)}))
        return;
    UIListItem::AwakeLogic();
}

// Looked up by index on every use instead of keeping a pointer: Init and ReadData clear and refill
// the castle vector, which would leave a kept pointer dangling.
CastleData* UICastleSlot::castleData() const { return Castles().GetData(castleIndex); }

void UICastleSlot::ResetData() {
    if (!enabled()) return;
    const CastleData* castle = castleData();
    const CastleRecord* row = castle ? castle->getRecord() : nullptr;
    if (!row) return;
    // Price and description are written first for every castle; the branches below overwrite the
    // price at the highest level and the description of a castle not owned.
    ShowText(textLevelUpGold,
             [gold = castle->GetUpNeedGold()] { return MathUtil::GetShortMoney(gold, kPriceFullDigits); });
    ShowText(textDest, [row] { return row->getDest(); });
    icon->sprite = ResUtil::LoadSprite(castle->owned() ? row->icon : "UI/btn_help_gray");
    // ownedLook and levelTower are not in the AwakeLogic field check, so an entry may lack them
    // and each is tested here.
    if (ownedLook) ownedLook->alpha = castle->owned() ? 1.0f : kNotOwnedAlpha;
    if (levelTower) {
        // A bought castle shows the tower's base; the highest level shows it whole.
        const float rise = static_cast<float>(std::clamp(castle->level, 1, CastleData::kMaxLevel) - 1) /
                           static_cast<float>(CastleData::kMaxLevel - 1);
        // With kMaxLevel 105, level 1 gives rise 0 and a fill of kTowerBase, level 53 gives 52/104
        // = 0.5 and a fill halfway from the base to 1, and level 105 gives 1. The clamp keeps a
        // level outside 1 to 105 within that span.
        levelTower->fillAmount = castle->owned() ? kTowerBase + (1 - kTowerBase) * rise : 0;
    }
    const bool atTop = castle->level >= CastleData::kMaxLevel;
    // BuyOrLevelUp refuses a castle at this level, so the button is disabled to match.
    btnEvent->SetInteractable(!atTop);
    if (castle->owned()) {
        const int32_t level = castle->level;
        if (atTop) {
            ShowText(textLevel, [level] { return StringFormat::Format(Text(3100), {level}); });
            ShowText(textLevelUpGold, 3101);
        } else {
            ShowPlain(textLevel, StringFormat::Format("Lv.{0}", {level}));
        }
        ShowText(textname, [row] { return row->getName(); });
        // At the top there is no next level to gain from.
        if (atTop)
            ShowPlain(textReward, std::string());
        else
            ShowText(textReward,
                     [gain = row->rewardCost_level] { return "+(" + PerSecond(Yield(gain)) + ")"; });
        // GetGold is the yield at the present level: with rewardCost 10 and rewardCost_level 3,
        // level 4 shows 10 + 3 * 3 = 19, beside a gain of 3 for the next step.
        ShowText(textReward_total, [gold = castle->GetGold()] { return PerSecond(Yield(gold)); });
    } else {
        ShowPlain(textLevel, "Lv.0");
        ShowPlain(textname, "??");
        ShowPlain(textDest, "????");
        ShowText(textReward_total, [] { return PerSecond("0"); });
        // Buying opens the castle at level 1, where the yield is rewardCost alone, so that is the
        // gain shown, not rewardCost_level.
        ShowText(textReward, [gain = row->rewardCost] { return "+(" + PerSecond(Yield(gain)) + ")"; });
    }
    ShowAffordable(GameDataManagement::Instance()->getGold());
}

// Runs for each entry in every page Update, so a missing castle or button is passed over without a
// log line.
void UICastleSlot::ShowAffordable(int64_t gold) {
    const CastleData* castle = castleData();
    if (!castle || !btnEvent) return;
    // At the top the button is disabled and drawn so; there is no price to pay.
    const bool atTop = castle->level >= CastleData::kMaxLevel;
    m_priceLook.Show(btnEvent, textLevelUpGold, atTop || gold >= castle->GetUpNeedGold());
}

void UICastleSlot::OnClickEvent() {
    UIListItem::OnClickEvent();
    if (!castleData()) {
        platform::Log::Error("UICastleSlot::OnClickEvent()[ null == CastleData ]");
        return;
    }
    // BuyOrLevelUp has already paid and saved when it returns done. The other two results changed
    // nothing, so they return before the click sound and the redraw.
    switch (Castles().BuyOrLevelUp(castleIndex)) {
        case CastleManagement::eRESULT::shortGold: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD); return;
        case CastleManagement::eRESULT::nothing: return;
        case CastleManagement::eRESULT::done: break;
    }
    PlayClick(Click::normal);
    // A new level also changes the total yield per second, which the page shows outside this
    // entry.
    if (UICastleDlg* page = UICastleDlg::Instance()) page->ResetNeedUoGold();
    ResetData();
}

// ---- the list

void UICastleList::Open() {
    UIList::Open();
    for (const CastleData& castle : Castles().getDataList()) {
        // A castle the table does not know is not shown (its row's absence is logged once here).
        if (!castle.getRecord()) continue;
        Create(castle);
    }
    ResetData();
}

UICastleSlot* UICastleList::Create(const CastleData& castle) {
    // The count is taken before the entry is added, so names start at item0. They number the
    // entries shown and fall behind the castle index once a castle has been skipped.
    const size_t k = m_itemList.size();
    // The index is copied out so that the set-up lambda holds a plain number and no reference into
    // the castle vector.
    const int32_t index = castle.index;
    UICastleSlot* slot = AddListItem<UICastleSlot>("Create()[ null == UICastleSlot ]",
                                                   [index](UICastleSlot& s) { s.castleIndex = index; });
    if (!slot) return nullptr;
    slot->gameObject()->SetName("item" + std::to_string(k));
    slot->itemEvent = WeakCall(this, &UICastleList::OnUIListItemEvent);
    return slot;
}

// ---- the page

void UICastleDlg::Awake() {
    if (!FieldsBound(
            *this, "UICastleDlg::Awake()",
            {ANVIL_BOUND(castleList), ANVIL_BOUND(btnGoldReceive), ANVIL_BOUND(imageHaveGold),
             ANVIL_BOUND(textHaveGold), ANVIL_BOUND(textUpGold), ANVIL_BOUND(textNeedUpGold),
             ANVIL_BOUND(btnUpGold), ANVIL_BOUND(textTotalGainGold), ANVIL_BOUND(textLevelup_storage)}))
        return;
    // Registers the page for Instance(). This comes after the field check, so a page with a
    // missing field is not registered from here.
    MonoSingletonBase<UICastleDlg>::Awake();
    // Collecting plays the coins; the storage button clicks.
    OnClick(btnGoldReceive, this, &UICastleDlg::OnClickGoldReceive, Click::none);
    OnClick(btnUpGold, this, &UICastleDlg::OnClickUpGold);
    OnClick(btnHaveGold, this, &UICastleDlg::OnClickHaveGold);
    // Entry 101 is also the step GetCastleHaveGold_max uses for the capacity, so this text and the
    // real capacity follow the same table value.
    ShowText(textLevelup_storage, [gold = Tables::Get<EtcTable>().GetLong(101)] {
        return StringFormat::Format(Text(1375), {MathUtil::GetShortMoney(gold, 9)});
    });
}

void UICastleDlg::Open() {
    if (!enabled()) return;
    gameObject()->SetActive(true);
    m_isOpen = true;
    if (!m_started) {
        m_started = true;
        // The first castle is the first visit's gift.
        Castles().OpenFirstCastle();
        // The gift must be opened before this, so that the entries are built with the first castle
        // already owned.
        castleList->Open();
    } else {
        // What changed while the page was away (a read save, the language) shows at once.
        castleList->ResetListItemData();
    }
    ResetNeedUoGold();
    ResetHaveGold();
}

void UICastleDlg::Close() {
    gameObject()->SetActive(false);
    m_isOpen = false;
}

void UICastleDlg::Update(float) {
    ResetHaveGold();
    // The purse changes on other pages and by collecting: the prices follow it.
    const int64_t gold = GameDataManagement::Instance()->getGold();
    // The dynamic_cast gives null for a null entry or one that is not a castle slot, and such an
    // entry is skipped.
    for (auto& entry : castleList->m_itemList)
        if (auto* slot = dynamic_cast<UICastleSlot*>(entry.Get())) slot->ShowAffordable(gold);
    const CastleManagement& c = Castles();
    // Same rule as in the entries: at the highest storage level there is no price to meet, so it
    // never looks too dear.
    m_upLook.Show(btnUpGold, textNeedUpGold,
                  c.haveHavelevel >= CastleManagement::kMaxStorageLevel || gold >= c.GetCastleUpGold());
}

void UICastleDlg::ResetNeedUoGold() {
    if (!enabled()) return;
    const CastleManagement& c = Castles();
    ShowPlain(textUpGold, StringFormat::Format("Lv.{0}", {c.haveHavelevel}));
    const bool atTop = c.haveHavelevel >= CastleManagement::kMaxStorageLevel;
    if (atTop)
        ShowText(textNeedUpGold, 3101);
    else
        ShowText(textNeedUpGold,
                 [gold = c.GetCastleUpGold()] { return MathUtil::GetShortMoney(gold, kStoreFullDigits); });
    btnUpGold->SetInteractable(!atTop);
    ShowText(textTotalGainGold,
             [gold = c.GetTotalGainSecGold()] { return PerSecond(MathUtil::GetMoney(gold)); });
}

void UICastleDlg::ResetHaveGold() {
    const CastleManagement& c = Castles();
    const int64_t capacity = c.GetCastleHaveGold_max();
    const int64_t held = c.GetGiveGold();
    // The same test as IsFull, made on the two amounts already fetched so that the castles are not
    // summed again.
    const bool full = held >= capacity;
    // The division is done in double because large gold amounts do not fit a float exactly; 250
    // held of 1000 fills 0.25. A capacity of 0 or less skips the division and shows a full gauge,
    // in step with the full flag.
    imageHaveGold->fillAmount =
        capacity > 0
            ? std::clamp(static_cast<float>(static_cast<double>(held) / static_cast<double>(capacity)), 0.0f,
                         1.0f)
            : 1.0f;
    ShowText(textHaveGold, [held, capacity] {
        return StringFormat::Format("{0}/{1}", {MathUtil::GetShortMoney(held, kStoreFullDigits),
                                                MathUtil::GetShortMoney(capacity, kStoreFullDigits)});
    });
    // This runs every frame, so the frame object is switched only when its state differs.
    if (fullFrame && fullFrame->activeSelf() != full) fullFrame->SetActive(full);
}

void UICastleDlg::OnClickGoldReceive() {
    if (Castles().Collect() == CastleManagement::eRESULT::done) {
        SoundMgr::Instance()->PlaySound("Sound/SFX_Coins", {0, 0, 0}, WrapMode::Once);
        // Collect has emptied the owned castles, so the gauge is redrawn at once without waiting
        // for the next Update.
        ResetHaveGold();
        FlyCoins();
        return;
    }
    // Nothing was collected. The button was registered with Click::none, so the ordinary click has
    // to be played here.
    PlayClick(Click::normal);
}

void UICastleDlg::OnClickHaveGold() {
    const CastleManagement& c = Castles();
    UIMsgBoxMgr::Instance()->Notice(3111, {MathUtil::GetlongGoldString(c.GetGiveGold()),
                                           MathUtil::GetlongGoldString(c.GetCastleHaveGold_max())});
}

void UICastleDlg::FlyCoins() {
    platform::GameObject* root = engine().FindWithTag("AttachUI");
    // The coins are decoration: the gold is already in the purse, so without a target or root the
    // flight is simply left out.
    if (!coinTarget || !root) return;
    const platform::Vec3 origin = root->WorldPosition();
    // Coins are children of the root, so both ends are taken as offsets from its position and used
    // as local coordinates.
    const platform::Vec3 from = btnGoldReceive->gameObject()->WorldPosition() - origin;
    const platform::Vec3 to = coinTarget->WorldPosition() - origin;
    const auto sprite = ResUtil::LoadSprite("Icon/Money/gold");
    for (int i = 0; i < kCoins; ++i) {
        platform::GameObject* coin = engine().CreateObject("flyingCoin", root);
        // In front of the top bar, behind dialogs; spread a little so they read as a handful.
        const int row = i / 4;  // two rows of four
        // Columns 0 to 3 give -27, -9, 9 and 27, centred on the button.
        const float spread = static_cast<float>(i % 4) * 18 - 27;
        coin->localPosition = {from.x + spread, from.y + static_cast<float>(row * 14), -20};
        auto* image = coin->AddComponent<platform::Image>();
        image->sprite = sprite;
        image->size = {40, 40};
        image->raycastTarget = false;
        auto* fly = coin->AddComponent<platform::TweenPosition>();
        // Starts where the coin was just placed, so it does not jump when its delay ends.
        fly->from = coin->localPosition;
        fly->to = {to.x, to.y, -20};
        fly->duration = kCoinSeconds;
        // Coin 0 leaves at once and each later one kCoinStagger after the one before, so they fly
        // as a stream.
        fly->delay = kCoinStagger * static_cast<float>(i);
        fly->ease = platform::Ease::EaseIn;
        // Each coin removes itself on arrival. The weak handle covers a coin destroyed earlier,
        // for instance along with the root.
        fly->onFinished.AddListener([self = platform::Weak<platform::GameObject>(coin)] {
            if (platform::GameObject* o = self.Get()) o->engine().Destroy(o);
        });
    }
}

void UICastleDlg::OnClickUpGold() {
    switch (Castles().LevelUpStorage()) {
        case CastleManagement::eRESULT::shortGold: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD); break;
        case CastleManagement::eRESULT::done:
            ResetNeedUoGold();
            // The raise enlarges the capacity and pays out a store that was full, so the gauge
            // changes as well as the level and price.
            ResetHaveGold();
            break;
        case CastleManagement::eRESULT::nothing: break;
    }
}

}  // namespace anvil
