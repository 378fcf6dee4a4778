// The item shop: rows, purchases, the greeting and the automatic-attack item's end.
#include "weapons/UIShopDlg.h"

#include <vector>

#include "online/CloudMgr.h"

#include <string>

#include "base/ResUtil.h"
#include "core/GameDataManagement.h"
#include "core/InvenManagement.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "missions/UIMisstionDlg.h"
#include "online/RankManagement.h"
#include "platform/GameObject.h"
#include "store/UIInappDlg.h"
#include "tables/ItemTable.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"
#include "ui/UITalkText.h"
#include "weapons/ItemShopTable.h"
#include "weapons/UIInvenList.h"
#include "work/UIDragonDlg.h"
#include "work/WorkManagement.h"

namespace anvil {
using namespace platform;

namespace {

// Runs the shop tab: builds the rows, sells through WeaponOps and speaks through talkText. A tap
// on a row first asks WeaponOps::CanBuy, then opens a confirmation box, and the answer calls
// OnBuyGold or OnBuyCash, where the result of WeaponOps::Buy is judged again. After a purchase
// ShowBought redraws the inventory list and the shop rows, since both show counts copied at their
// last redraw. UIShopDlg::Open sets the order of a visit: the automatic-attack check, the rows,
// the inventory, then the greeting.
InvenManagement& Inven() { return *InvenManagement::Instance(); }
GameDataManagement& Purse() { return *GameDataManagement::Instance(); }
std::string Text(int32_t n) { return Tables::Get<StringTable>().GetText(n); }
void Say(int32_t text) { UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "", Text(text)); }

// The held stack of the record's kind, when it is not empty.
InvenData* HeldStack(const ItemRecord& r) { return Inven().GetItem_Type(r.type, r.subType); }

}  // namespace

// ---- one row

void UIShopSlot::Open(std::function<void(UIListItem*)> event, const ItemRecord* record) {
    // Only the row's data is stored here; its labels and images are filled by ResetData.
    itemEvent = std::move(event);
    itemRecord = record;
}

void UIShopSlot::ResetData() {
    if (!itemRecord) return;
    const ItemRecord& r = *itemRecord;
    // The name and the amount are read from the table's record whenever the label asks, so the
    // record has to outlive the label's use of it.
    ShowText(textItemName, [&r] {
        return StringFormat::Format(Tables::Get<StringTable>().GetText(3102),
                                    {r.getName(), MathUtil::GetGoldString(r.buyCount)});
    });
    ShowText(textBuyCost, [cost = r.buyCost] { return MathUtil::GetMoney(cost); });
    if (imageIcon) imageIcon->sprite = ResUtil::LoadSprite(r.icon);
    ShowText(textItemDest, [&r] { return r.getDest(); });
    if (goldImage) goldImage->SetActive(r.buy_type == eBUY_TYPE::gold);
    if (cashImage) cashImage->SetActive(r.buy_type == eBUY_TYPE::cash);
    if (textHaveCount) {
        const InvenData* held = HeldStack(r);
        // The count is a copy taken now, and 0 gives an empty label, so a kind that is not held
        // shows nothing rather than x0.
        ShowText(textHaveCount, [n = held ? held->count : 0] {
            return n ? "x" + MathUtil::GetGoldString(n) : std::string();
        });
    }
}

void UIShopSlot::OnClickEvent() {
    UIListItem::OnClickEvent();
    if (!itemRecord) return;
    const ItemRecord& r = *itemRecord;
    // A refusal ends the tap here, before the player is asked to confirm a purchase that cannot go
    // through.
    if (!ShowRefusal(WeaponOps::CanBuy(r))) return;
    // The box is answered later, when the row may be gone; the weak handle then drops the
    // purchase.
    Weak<UIShopSlot> self(this);
    if (r.buy_type == eBUY_TYPE::cash) {
        UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "",
                                            StringFormat::Format(Text(1035), {r.buyCost}), [self] {
                                                if (self) self->OnBuyCash();
                                            });
        return;
    }
    UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "",
                                        StringFormat::Format(Text(1034), {MathUtil::GetMoney(r.buyCost)}),
                                        [self] {
                                            if (self) self->OnBuyGold();
                                        });
}

// True means go ahead, and only done gives it. Short gold or cash opens the cash shop at that
// currency, and a result without a case of its own stops the purchase with no message.
bool UIShopSlot::ShowRefusal(WeaponOps::eRESULT result) {
    switch (result) {
        case WeaponOps::eRESULT::done: return true;
        case WeaponOps::eRESULT::full: Say(1007); return false;
        case WeaponOps::eRESULT::alreadyHeld: Say(1333); return false;
        case WeaponOps::eRESULT::shortGold: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD); return false;
        case WeaponOps::eRESULT::shortCash: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH); return false;
        default: return false;
    }
}

void UIShopSlot::OnBuyGold() {
    // The record is tested first, so Buy runs only with one, and nothing below happens unless the
    // purchase went through.
    if (!itemRecord || !ShowRefusal(WeaponOps::Buy(*itemRecord))) return;
    // Shields bought for gold count for their mission.
    const ItemRecord& r = *itemRecord;
    if (r.type == eITEM_TYPE::use && r.subType == static_cast<int32_t>(eUSE::shield))
        if (UIMisstionDlg* missions = UIMisstionDlg::Instance()) missions->RefreshCounters();
    // The shop speaks only after a gold purchase; OnBuyCash goes straight to ShowBought.
    if (UIShopDlg* shop = UIShopDlg::Instance()) shop->BuyAction();
    ShowBought();
}

void UIShopSlot::OnBuyCash() {
    if (!itemRecord || !ShowRefusal(WeaponOps::Buy(*itemRecord))) return;
    ShowBought();
}

void UIShopSlot::ShowBought() {
    UIShopDlg* shop = UIShopDlg::Instance();
    if (shop && shop->invenDlg) shop->invenDlg->ResetListItemData();
    // Rows of one kind share its stack: every row's count held changes.
    if (shop && shop->shopListDlg)
        shop->shopListDlg->ResetListItemData();
    else
        ResetData();
}

// ---- the rows

void UIShopListDlg::Open() {
    UIList::Open();
    // The rows are made once and later opens keep them, so fresh counts have to come from
    // ResetListItemData, which UIShopDlg::Open calls next.
    if (m_built) return;
    m_built = true;
    Clear();
    const int32_t best = Purse().getStrengthenGrade();
    for (const auto& [index, row] : Tables::Get<ItemShopTable>().getRecordList()) {
        // A row with limit 30 is left out at best grade 29 and listed at 30.
        if (row.limitStrengthenGrade > best) continue;
        if (const ItemRecord* item = row.getItem()) Create(item);
    }
    ResetData();
}

void UIShopListDlg::Create(const ItemRecord* record) {
    auto event = WeakCall(this, &UIShopListDlg::OnUIListItemEvent);
    UIShopSlot* slot = AddListItem<UIShopSlot>("UIShopListDlg::Create()[ null == UIShopSlot ]",
                                               [&](UIShopSlot& s) { s.Open(event, record); });
    // Rows are named by their place, as scripts and tests find them.
    if (slot) slot->gameObject()->SetName("item" + std::to_string(m_itemList.size() - 1));
}

// ---- the tab

void UIShopDlg::Awake() {
    if (!FieldsBound(*this, "UIShopDlg::Awake()",
                     {ANVIL_BOUND(invenDlg), ANVIL_BOUND(shopListDlg), ANVIL_BOUND(talkText)}))
        return;
    MonoSingletonBase<UIShopDlg>::Awake();
    OnClick(btnDragon, this, &UIShopDlg::OnClickDragon);
    OnClick(btnRank, this, &UIShopDlg::OnClickRank);
}

void UIShopDlg::Update(float) {
    // The leaderboard needs the games service: signed out (no server set, or offline), no button.
    const bool online = CloudMgr::Exists() && CloudMgr::Instance()->IsLogin();
    // Goes on only when the login state differs from the button's, so the row is laid out on a
    // change and not in every frame.
    if (!btnRank || btnRank->gameObject()->activeSelf() == online) return;
    btnRank->gameObject()->SetActive(online);
    // The row closes up around a hidden button, so no hole is left in the middle.
    std::vector<platform::GameObject*> shown;
    for (platform::Button* b : {btnDice, btnRank, btnDragon})
        if (b && b->gameObject()->activeSelf()) shown.push_back(b->gameObject());
    // Centres the row on x = 0: three buttons stand at -1, 0 and 1 times the pitch, two at -0.5
    // and 0.5. The cast comes before the division, which keeps the half.
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->localPosition.x =
            (static_cast<float>(i) - static_cast<float>(shown.size() - 1) / 2) * kBigButtonPitch;
}

void UIShopDlg::OnClickRank() { CloudMgr::Instance()->ShowRank(); }

bool UIShopDlg::isOpen() const { return gameObject()->activeSelf(); }

void UIShopDlg::Open() {
    gameObject()->SetActive(true);
    if (dragonDlg) dragonDlg->Close();
    // Comes before the lists are drawn, so whatever the check changes in the inventory is already
    // in what they show.
    WorkManagement::Instance()->Check_Auto_attack_item();
    shopListDlg->Open();
    shopListDlg->ResetListItemData();
    invenDlg->Open();
    Greet();
}

void UIShopDlg::Close() {
    if (dragonDlg) dragonDlg->Close();
    gameObject()->SetActive(false);
}

// Rank 10 gives 1026, 11 gives 1027 and 101 gives 1066; a rank of 0 or below falls through to 1066
// as well.
int32_t UIShopDlg::RankGreeting(int32_t rank) {
    if (rank >= 1 && rank <= 10) return 1026;
    if (rank >= 11 && rank <= 100) return 1027;
    return 1066;
}

void UIShopDlg::Greet() {
    const int32_t best = Purse().getStrengthenGrade();
    // With no earlier score to compare, or no rise since it, the greeting goes by leaderboard
    // rank.
    if (!showScore || *showScore >= best) {
        talkText->Open(
            [text = RankGreeting(RankManagement::Instance()->GetPlayerRank())] { return Text(text); });
        return;
    }
    // With showScore at 40 and a best of 47 this reports 7. The difference is worked out before
    // showScore moves up to 47, and the next greeting then goes by rank unless the grade has risen
    // again.
    talkText->Open([more = best - *showScore] { return StringFormat::Format(Text(1018), {more}); });
    *showScore = best;
}

void UIShopDlg::BuyAction() {
    // Opening a line starts the reveal afresh, so this one replaces a greeting that is still being
    // typed.
    talkText->Open([] { return Text(1108); });
}

void UIShopDlg::OnClickDragon() {
    if (dragonDlg) dragonDlg->Open();
}

}  // namespace anvil
