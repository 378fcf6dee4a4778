// Castle page: store texts and gauge, its two buttons, the list and its entries.
#include "castles/UICastleDlg.h"

#include <algorithm>
#include <string>

#include "base/ResUtil.h"
#include "castles/CastleManagement.h"
#include "castles/CastleTable.h"
#include "core/MathUtil.h"
#include "core/SoundMgr.h"
#include "core/StringFormat.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "store/UIInappDlg.h"
#include "tables/EtcTable.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIShowText.h"

namespace anvil {

namespace {

CastleManagement& Castles() { return *CastleManagement::Instance(); }

std::string Text(int32_t index) { return Tables::Get<StringTable>().GetText(index); }

// "{0}/s" with the amount.
std::string PerSecond(const std::string& amount) { return StringFormat::Format(Text(1046), {amount}); }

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

CastleData* UICastleSlot::castleData() const { return Castles().GetData(castleIndex); }

void UICastleSlot::ResetData() {
    if (!enabled()) return;
    const CastleData* castle = castleData();
    const CastleRecord* row = castle ? castle->getRecord() : nullptr;
    if (!row) return;
    ShowText(textLevelUpGold, [gold = castle->GetUpNeedGold()] { return MathUtil::GetlongGoldString(gold); });
    ShowText(textDest, [row] { return row->getDest(); });
    icon->sprite = ResUtil::LoadSprite(castle->owned() ? row->icon : "UI/btn_help_gray");
    if (ownedLook) ownedLook->alpha = castle->owned() ? 1.0f : kNotOwnedAlpha;
    if (levelTower) {
        // A bought castle shows the tower's base; the highest level shows it whole.
        const float rise = static_cast<float>(std::clamp(castle->level, 1, CastleData::kMaxLevel) - 1) /
                           static_cast<float>(CastleData::kMaxLevel - 1);
        levelTower->fillAmount = castle->owned() ? kTowerBase + (1 - kTowerBase) * rise : 0;
    }
    const bool atTop = castle->level >= CastleData::kMaxLevel;
    btnEvent->SetInteractable(!atTop);
    if (castle->owned()) {
        const int32_t level = castle->level;
        if (atTop) {
            ShowText(textLevel, [level] { return StringFormat::Format(Text(3003), {level}); });
            ShowText(textLevelUpGold, 3002);
        } else {
            ShowPlain(textLevel, StringFormat::Format("Lv.{0}", {level}));
        }
        ShowText(textname, [row] { return row->getName(); });
        ShowText(textReward, [gain = row->rewardCost_level] {
            return "+(" + PerSecond(MathUtil::GetlongGoldString(gain)) + ")";
        });
        ShowText(textReward_total,
                 [gold = castle->GetGold()] { return PerSecond(MathUtil::GetlongGoldString(gold)); });
    } else {
        ShowPlain(textLevel, "Lv.0");
        ShowPlain(textname, "??");
        ShowPlain(textDest, "????");
        ShowText(textReward_total, [] { return PerSecond("0"); });
        ShowText(textReward, [gain = row->rewardCost] {
            return "+(" + PerSecond(MathUtil::GetlongGoldString(gain)) + ")";
        });
    }
}

void UICastleSlot::OnClickEvent() {
    UIListItem::OnClickEvent();
    if (!castleData()) {
        platform::Log::Error("UICastleSlot::OnClickEvent()[ null == CastleData ]");
        return;
    }
    switch (Castles().BuyOrLevelUp(castleIndex)) {
        case CastleManagement::eRESULT::shortGold: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD); return;
        case CastleManagement::eRESULT::nothing: return;
        case CastleManagement::eRESULT::done: break;
    }
    PlayClick(Click::normal);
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
    const size_t k = m_itemList.size();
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
    MonoSingletonBase<UICastleDlg>::Awake();
    // Collecting plays the coins; the storage button clicks.
    OnClick(btnGoldReceive, this, &UICastleDlg::OnClickGoldReceive, Click::none);
    OnClick(btnUpGold, this, &UICastleDlg::OnClickUpGold);
    ShowText(textLevelup_storage, [gold = Tables::Get<EtcTable>().GetLong(101)] {
        return StringFormat::Format(Text(1375), {MathUtil::GetMoney(gold)});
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

void UICastleDlg::Update(float) { ResetHaveGold(); }

void UICastleDlg::ResetNeedUoGold() {
    if (!enabled()) return;
    const CastleManagement& c = Castles();
    ShowPlain(textUpGold, StringFormat::Format("Lv.{0}", {c.haveHavelevel}));
    const bool atTop = c.haveHavelevel >= CastleManagement::kMaxStorageLevel;
    if (atTop)
        ShowText(textNeedUpGold, 3002);
    else
        ShowText(textNeedUpGold, [gold = c.GetCastleUpGold()] { return MathUtil::GetMoney(gold); });
    btnUpGold->SetInteractable(!atTop);
    ShowText(textTotalGainGold,
             [gold = c.GetTotalGainSecGold()] { return PerSecond(MathUtil::GetMoney(gold)); });
}

void UICastleDlg::ResetHaveGold() {
    const CastleManagement& c = Castles();
    const int64_t capacity = c.GetCastleHaveGold_max();
    const int64_t held = c.GetGiveGold();
    const bool full = held >= capacity;
    imageHaveGold->fillAmount =
        capacity > 0
            ? std::clamp(static_cast<float>(static_cast<double>(held) / static_cast<double>(capacity)), 0.0f,
                         1.0f)
            : 1.0f;
    ShowText(textHaveGold, [held, capacity] {
        return StringFormat::Format("{0}/{1}", {MathUtil::GetMoney(held), MathUtil::GetMoney(capacity)});
    });
    if (fullFrame && fullFrame->activeSelf() != full) fullFrame->SetActive(full);
}

void UICastleDlg::OnClickGoldReceive() {
    if (Castles().Collect() == CastleManagement::eRESULT::done) {
        SoundMgr::Instance()->PlaySound("Sound/SFX_Coins", {0, 0, 0}, WrapMode::Once);
        ResetHaveGold();
        return;
    }
    PlayClick(Click::normal);
}

void UICastleDlg::OnClickUpGold() {
    switch (Castles().LevelUpStorage()) {
        case CastleManagement::eRESULT::shortGold: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD); break;
        case CastleManagement::eRESULT::done:
            ResetNeedUoGold();
            ResetHaveGold();
            break;
        case CastleManagement::eRESULT::nothing: break;
    }
}

}  // namespace anvil
