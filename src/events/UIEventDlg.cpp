// Events page: entries, countdowns, complete-all, the experience panel and the one-time offer.
#include "events/UIEventDlg.h"

#include <string>

#include "base/ResUtil.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "store/InappMgr.h"
#include "store/UIInappDlg.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIBackAction.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"

namespace anvil {

using platform::Color;
using platform::GameObject;

namespace {

std::string Text(int32_t n) { return Tables::Get<StringTable>().GetText(n); }
EventManagement& Events() { return *EventManagement::Instance(); }
// Reads the device clock in the same date-time ticks as `startTime`, so it can go straight into
// `GetRemainTime`.
int64_t Now() { return platform::Engine::Current().device().NowTicks(); }

// Button faces by state, in the house palette.
const Color kSteel = Color::FromHex("#5B8FB9");
const Color kEmber = Color::FromHex("#F08A24");
const Color kGreen = Color::FromHex("#46A758");
const Color kIdle = Color::FromHex("#3A3340");
const Color kGoldText = Color::FromHex("#F2C94C");
const Color kCashText = Color::FromHex("#4FD1C5");

// Where the button's label sits in each state: the requirement beside its coin under the start
// caption, the time left over its bar, the complete label alone.
struct LabelPlace {
    platform::Vec3 pos;
    platform::Vec2 size;
    int fontSize;
};
// The start caption sits above the centre and the requirement below it (y 18 against -20), both 26
// to the right to leave room for the coin. A start without a requirement ignores this place and
// centres the caption.
constexpr platform::Vec3 kStartAt{26, 18, 0};
constexpr LabelPlace kRequirementAt{{26, -20, 0}, {236, 34}, 24};
constexpr LabelPlace kTimeAt{{0, 16, 0}, {290, 40}, 28};
constexpr LabelPlace kCompleteAt{{0, 0, 0}, {290, 48}, 30};

void SetText(platform::Text* t, TextSource s) { ShowText(t, std::move(s)); }
// Accepts null, so pieces of the card that `AwakeLogic` does not demand may be missing. An object
// already in the wanted state is not touched.
void Show(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

}  // namespace

std::string UIEventSlot::TimeText(int32_t seconds) { return MathUtil::GetClockString(seconds); }

void UIEventSlot::AwakeLogic() {
    // Only these fields are demanded, and `ResetData` uses several of them without a null check.
    // The start caption, coin, time bar, glow, button face and front holder are not on the list,
    // so code that dereferences one has to test it first.
    if (!FieldsBound(*this, "UIEventSlot::Awake()",
                     {ANVIL_BOUND(btnEvent), ANVIL_BOUND(textName), ANVIL_BOUND(textDest), ANVIL_BOUND(icon),
                      ANVIL_BOUND(lockImage), ANVIL_BOUND(textRate), ANVIL_BOUND(completeWaitParent),
                      ANVIL_BOUND(textCompleteWait), ANVIL_BOUND(reward_gold), ANVIL_BOUND(reward_cash),
                      ANVIL_BOUND(textReward)}))
        return;
    UIListItem::AwakeLogic();
    ShowPlain(textLockOpenCost, std::to_string(EventManagement::slotBuyCost));
}

void UIEventSlot::Open(int32_t slot) {
    eventData = slot;
    ResetData();
}

// Redraws the whole entry from the slot's present state and leaves it untouched when the slot or
// its row is missing. The text sources capture `row` as a pointer, so the row must stay in place
// for as long as a source can still be evaluated.
void UIEventSlot::ResetData() {
    const EventData* d = Events().GetEventData(eventData);
    if (!d) return;
    const EventRecord* row = d->getEventRecord();
    if (!row) return;
    using S = EventData::eSTATE;
    // Remembers what is drawn, so that `UpdateLogic` can notice a change of state made outside
    // this entry.
    m_shownState = d->state;
    const bool locked = d->state == S::NEED_BUY;
    if (icon) icon->sprite = ResUtil::LoadSprite(locked ? "UI/btn_help_gray" : row->icon);
    Show(lockImage, locked);
    Show(completeWaitParent, !locked);
    const bool complete = d->state == S::COMPLETE;
    // One label serves three purposes: the gold requirement, the time left and the complete
    // caption. For a running slot the requirement written here is replaced by the `ShowRemain`
    // call at the end, which therefore has to stay after this line.
    SetText(textCompleteWait,
            [complete, row] { return complete ? Text(1024) : MathUtil::GetMoney(row->needCost); });
    // A locked slot hides its name, description and chance, while its reward and running time
    // below are shown in every state.
    SetText(textName, [locked, row] { return locked ? "??" : row->getName(); });
    SetText(textDest, [locked, row] { return locked ? "????" : row->getDest(); });
    SetText(textRate,
            [locked, row] { return locked ? "??" : StringFormat::Format(Text(1000), {row->successRate}); });
    Show(reward_gold, row->rewardCost_type == eBUY_TYPE::gold);
    Show(reward_cash, row->rewardCost_type == eBUY_TYPE::cash);
    SetText(textReward, [row] { return MathUtil::GetMoney(row->rewardCost); });
    textReward->color = row->rewardCost_type == eBUY_TYPE::cash ? kCashText : kGoldText;
    SetText(textTime, [row] { return TimeText(row->misstionTime); });

    // The action button: unlock, start (with the gold the purse must hold), the running time, or
    // the finished expedition to collect.
    // A start without a requirement shows only its caption.
    const bool free = d->state == S::READY && row->needCost <= 0;
    const bool running = d->state == S::COMPLETE_WAIT;
    Show(textStart ? textStart->gameObject() : nullptr, d->state == S::READY);
    if (textStart) textStart->gameObject()->localPosition = free ? platform::Vec3{0, 0, 0} : kStartAt;
    Show(needGold, d->state == S::READY && !free);
    // `free` can be true only for a READY slot, so an expedition without a requirement still shows
    // its countdown and its complete caption here.
    Show(textCompleteWait->gameObject(), !free);
    Show(imageTimeBar, running);
    Show(completeGlow, d->state == S::COMPLETE);
    // The last choice also catches NEED_BUY and READY_WAIT; for a locked slot the place has no
    // visible effect, because the label's parent is hidden.
    const LabelPlace& place = d->state == S::READY ? kRequirementAt : running ? kTimeAt : kCompleteAt;
    textCompleteWait->gameObject()->localPosition = place.pos;
    textCompleteWait->size = place.size;
    textCompleteWait->fontSize = place.fontSize;
    // What lies on a button that cannot act is drawn grey: the time of a running slot stands in
    // front of its button instead, and goes back onto it once the slot can be pressed again.
    GameObject* holder = running ? timeFront : btnImage ? btnImage->gameObject() : nullptr;
    // Moves the label only when its parent really changes. If the wanted holder is not bound, the
    // label stays where it is.
    if (holder && completeWaitParent->parent() != holder) completeWaitParent->SetParent(holder);
    if (btnImage)
        btnImage->color = locked                    ? kSteel
                          : d->state == S::READY    ? kEmber
                          : d->state == S::COMPLETE ? kGreen
                                                    : kIdle;
    if (btnEvent) btnEvent->SetInteractable(d->state != S::COMPLETE_WAIT && d->state != S::READY_WAIT);
    if (d->state == S::COMPLETE_WAIT) ShowRemain(*d, *row);
}

// Writes the countdown and fills the bar with the share of time already spent. With a running time
// of 3600 and 900 seconds left, the fill is 1 - 900/3600 = 0.75. `GetRemainTime` stays between 0
// and the running time, which keeps the fill within 0 to 1; a row without a running time shows a
// full bar instead of dividing by zero.
void UIEventSlot::ShowRemain(const EventData& d, const EventRecord& row) {
    const int32_t remain = d.GetRemainTime(Now());
    SetText(textCompleteWait, [remain] { return TimeText(remain); });
    if (imageTimeFill)
        imageTimeFill->fillAmount =
            row.misstionTime > 0 ? 1.0f - static_cast<float>(remain) / static_cast<float>(row.misstionTime)
                                 : 1.0f;
}

void UIEventSlot::UpdateLogic() {
    const EventData* d = Events().GetEventData(eventData);
    if (!d) return;
    // The badge check of the main screen, or a resolve of all, may have moved the slot on.
    if (d->state != m_shownState) {
        // The full redraw already includes the countdown of a slot that is now running, so nothing
        // more is needed this frame.
        ResetData();
        return;
    }
    if (d->state != EventData::eSTATE::COMPLETE_WAIT || !textCompleteWait) return;
    const EventRecord* row = d->getEventRecord();
    if (!row) return;
    // Asked before the countdown is drawn, so the frame in which the time runs out goes straight
    // to the finished look.
    if (Events().UpdateEvent(eventData)) {
        ResetData();
        return;
    }
    ShowRemain(*d, *row);
}

void UIEventSlot::OnClickEvent() {
    UIListItem::OnClickEvent();
    const EventData* d = Events().GetEventData(eventData);
    if (!d) return;
    switch (d->state) {
        case EventData::eSTATE::NEED_BUY:
            // The click only asks. The cash is spent in `OnOkSlotBuy`, once the player has
            // confirmed.
            UIMsgBoxMgr::Instance()->OpenMsgBox(
                UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "",
                StringFormat::Format(Text(1023), {EventManagement::slotBuyCost}),
                WeakCall(this, &UIEventSlot::OnOkSlotBuy));
            break;
        case EventData::eSTATE::READY:
            // Only a shortage of gold leads to the shop; a refused start leaves the entry as it
            // is.
            switch (Events().StartEvent(eventData)) {
                case EventManagement::eRESULT::done: ResetData(); break;
                case EventManagement::eRESULT::shortGold:
                    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD);
                    break;
                default: break;
            }
            break;
        case EventData::eSTATE::COMPLETE:
            if (Events().ResolveEvent(eventData) == EventManagement::eRESULT::done) {
                // The entry redraws itself first, so it is right even when there is no
                // `UIEventDlg`. `OnResolved` then refreshes the experience panel and the list, and
                // may bring up the offer.
                ResetData();
                if (UIEventDlg* dlg = UIEventDlg::Instance()) dlg->OnResolved();
            }
            break;
        default: break;
    }
    PlayClick(Click::normal);
}

void UIEventSlot::OnOkSlotBuy() {
    switch (Events().SetBuySlot(eventData)) {
        case EventManagement::eRESULT::done: ResetData(); break;
        case EventManagement::eRESULT::shortCash: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH); break;
        default: break;
    }
}

void UIEventListDlg::Awake() {
    if (!FieldsBound(*this, "UIEventListDlg::Awake()", {ANVIL_BOUND(btnComlete)})) return;
    OnClick(btnComlete, this, &UIEventListDlg::OnClickComplete);
}

void UIEventListDlg::Update(float) {
    // This is more than a query: each call can turn one running slot whose time is up into
    // COMPLETE. Several slots falling due together are therefore finished over successive frames,
    // and their entries follow through the state check in `UpdateLogic`.
    const bool any = Events().IsCompleteEvent();
    if (btnComlete->interactable() != any) btnComlete->SetInteractable(any);
}

void UIEventListDlg::OnClickComplete() {
    Events().CompleteEvent();
    // Switched off at once instead of waiting for the next `Update`, which turns it on again if
    // another slot has finished.
    btnComlete->SetInteractable(false);
    if (UIEventDlg* dlg = UIEventDlg::Instance()) dlg->OnResolved();
}

void UIEventListDlg::Open() {
    UIList::Open();
    // Entries are created only while the list is empty, so a slot added after that gets no entry
    // here.
    if (m_itemList.empty()) {
        const auto& slots = Events().getDataList();
        // A slot without a row is skipped, so an entry's position can differ from its slot number.
        // If slots 0, 1 and 2 exist and slot 1 has no row, "item1" shows slot 2; use `eventData`,
        // not the position, to find the slot.
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].getEventRecord()) Create(static_cast<int32_t>(i));
        ResetData();
    } else {
        ResetListItemData();
    }
}

UIEventSlot* UIEventListDlg::Create(int32_t slot) {
    // Taken before the new entry is added, so the names count from "item0".
    const size_t k = m_itemList.size();
    UIEventSlot* entry = AddListItem<UIEventSlot>("Create()[ null == UICharSlot ]",
                                                  [slot](UIEventSlot& s) { s.eventData = slot; });
    if (entry) entry->gameObject()->SetName("item" + std::to_string(k));
    return entry;
}

void UIEventInfoDlg::Awake() {
    if (!FieldsBound(*this, "UIEventInfoDlg::Awake()",
                     {ANVIL_BOUND(textReword), ANVIL_BOUND(imageRewordComplete), ANVIL_BOUND(btnReceive)}))
        return;
    OnClick(btnReceive, this, &UIEventInfoDlg::OnClickReceive);
    // The order must match the gauges and the ready rings: index 0 is the reward at 100, 1 at 200
    // and 2 at 300.
    const int64_t rewards[] = {reward_cost_1, reward_cost_2, reward_cost_3};
    // A gauge leaves its reward a narrow column: from a hundred million up it is written short.
    for (size_t i = 0; i < 3; ++i)
        SetText(textReword[i], [gold = rewards[i]] { return MathUtil::GetShortMoney(gold, 8); });
}

// Each gauge covers 100 points and passes the rest on. With 250 points the fills are 1, 1 and 0.5,
// and the second gauge is ringed; with 80 they are 0.8, 0 and 0, without a ring. Beyond 300 all
// stay full.
void UIEventInfoDlg::ResetData() {
    const int32_t exp = Events().eventExp;
    float e = static_cast<float>(exp);
    for (platform::Image* gauge : imageRewordComplete) {
        gauge->fillAmount = e <= 0 ? 0.0f : std::min(e / 100.0f, 1.0f);
        e -= 100;
    }
    // Which reward the button pays now: the highest threshold reached.
    const int tier = exp >= 300 ? 2 : exp >= 200 ? 1 : exp >= 100 ? 0 : -1;
    // At most one ring is lit, because one claim pays a single reward and restarts the counter.
    // These thresholds have to agree with those of `ReceiveExpReward`, or the ring would promise a
    // different reward from the one paid.
    for (int i = 0; i < 3; ++i) Show(imageRewordReady[static_cast<size_t>(i)], i == tier);
    SetText(textExp, [exp] { return StringFormat::Format(Text(2684), {exp}); });
    btnReceive->SetInteractable(exp >= 100);
}

void UIEventInfoDlg::OnClickReceive() {
    if (Events().ReceiveExpReward() == EventManagement::eRESULT::done) ResetData();
}

void UIEventDlg::Awake() {
    if (!FieldsBound(*this, "UIEventDlg::Awake()", {ANVIL_BOUND(eventListDlg), ANVIL_BOUND(infoDlg)})) return;
    MonoSingletonBase<UIEventDlg>::Awake();
}

void UIEventDlg::Open() {
    if (!enabled()) return;
    gameObject()->SetActive(true);
    eventListDlg->Open();
    infoDlg->Open();
}

void UIEventDlg::Close() { gameObject()->SetActive(false); }

// Shared by the single resolve and the resolve of all. The offer can be requested every time,
// since `OpenDlg` itself turns down repeats.
void UIEventDlg::OnResolved() {
    infoDlg->ResetData();
    eventListDlg->ResetListItemData();
    UIEventInappDlg::OpenDlg();
}

void UIEventInappDlg::OpenDlg() {
    platform::Engine& e = platform::Engine::Current();
    if (e.prefs().GetInt(kPrefKey, 0) == 1 || Instance()) return;
    // Behind the result message of the expedition, so that is read first.
    if (!ResUtil::OpenDialog<UIEventInappDlg>(kTemplate, "UIEventInappDlg::OpenDlg()[ null == attachUI ]",
                                              -950))
        return;
    // Marked only after the dialog has opened, so a failed opening leaves the offer for a later
    // resolve. Saving right away keeps the mark even if the game ends soon after.
    e.prefs().SetInt(kPrefKey, 1);
    e.prefs().Save();
}

void UIEventInappDlg::Awake() {
    if (!FieldsBound(
            *this, "UIEventInappDlg::Awake()",
            {ANVIL_BOUND(textCash), ANVIL_BOUND(textPrice), ANVIL_BOUND(btnBuy), ANVIL_BOUND(btnClose)}))
        return;
    MonoSingletonBase<UIEventInappDlg>::Awake();
    InappMgr& mgr = *InappMgr::Instance();
    // Stays 0 when the product list does not contain the offer's product.
    int64_t amount = 0;
    for (const auto& product : mgr.getInappList())
        if (product->IsExist(kSku)) amount = product->getAmount();
    ShowText(textCash, [amount] { return MathUtil::GetlongGoldString(amount); });
    // The price comes from the store: connect now if nothing has yet (a game started past the intro).
    if (!mgr.isInit()) mgr.Init();
    // The listener hears about every purchase and closes the offer only for its own product. It
    // captures `this`, so `OnDestroy` has to remove it before the dialog is gone.
    m_purchasedListener = mgr.onPurchased.AddListener([this](const std::string& sku) {
        if (sku == kSku) Close();
    });
    OnClick(btnBuy, this, &UIEventInappDlg::OnClickBuy);
    BindClose(btnClose, this, &UIEventInappDlg::Close);
    Refresh();
}

// Polled each frame, because the price and the end of a purchase can arrive at any time while the
// offer is open.
void UIEventInappDlg::Update(float) { Refresh(); }

void UIEventInappDlg::OnDestroy() {
    if (InappMgr::Exists()) InappMgr::Instance()->onPurchased.RemoveListener(m_purchasedListener);
}

void UIEventInappDlg::Refresh() {
    if (!textPrice || !btnBuy) return;
    const InappMgr& mgr = *InappMgr::Instance();
    std::string price;
    for (const auto& product : mgr.getInappList())
        if (product->IsExist(kSku)) price = product->getPrice();
    // Until the store has answered, an ellipsis; a product it does not sell is said so.
    if (!price.empty())
        ShowPlain(textPrice, price);
    else if (mgr.pricesKnown())
        ShowText(textPrice, 3206);
    else
        ShowPlain(textPrice, "\u2026");
    // An open purchase blocks a second press; after a cancelled one the button comes back with the
    // next `Update`.
    const bool buyable = !price.empty() && !mgr.IsPurchasing();
    if (btnBuy->interactable() != buyable) btnBuy->SetInteractable(buyable);
}

void UIEventInappDlg::OnClickBuy() {
    // Nothing is paid here: the store's payment sheet asks the player, and its report pays.
    InappMgr::Instance()->SuccsesPurchase(kSku);
    // Updates the button in the same frame if the purchase is already under way.
    Refresh();
}

// Destroys the dialog, unlike `UIEventDlg::Close`, which only hides its page for the next opening.
void UIEventInappDlg::Close() { engine().Destroy(gameObject()); }

}  // namespace anvil
