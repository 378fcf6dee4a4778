// Mission panel: slide, list, rows and claims.
#include "missions/UIMisstionDlg.h"

#include <algorithm>
#include "ui/UIBackAction.h"

#include <string>

#include "base/ResUtil.h"
#include "core/GameDataManagement.h"
#include "core/ServerMgr.h"
#include "core/SoundMgr.h"
#include "core/StringFormat.h"
#include "missions/MisstionManagement.h"
#include "missions/MisstionTable.h"
#include "platform/Log.h"
#include "tables/ItemTable.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIShowText.h"

namespace anvil {

namespace {

// Shows one row per mission type in a panel that slides in and out, with a badge for claimable
// rewards. On start the dialog copies the best grade into its counter, builds the list and sets
// the badge. A claim goes from the row to MisstionManagement, then back through the dialog to
// refresh badge and rows. While the body is hidden, counter changes update only the badge and mark
// the rows stale, and the next showing redraws them.
int32_t FinishedText(eMISSTION_TYPE type) {
    switch (type) {
        case eMISSTION_TYPE::shiled_buy: return 1302;
        case eMISSTION_TYPE::strengthen_make: return 1304;
        case eMISSTION_TYPE::rank_show: return 1307;
        // The grade ladder and the three item-reward ladders share this text.
        default: return 1300;
    }
}

}  // namespace

void UIMisstionSlot::AwakeLogic() {
    if (!FieldsBound(*this, "UIMisstionSlot::Awake()",
                     {ANVIL_BOUND(btnEvent), ANVIL_BOUND(textDest), ANVIL_BOUND(textRewardCost),
                      ANVIL_BOUND(reawrdImage), ANVIL_BOUND(activeImage)}))
        return;
    UIListItem::AwakeLogic();
}

void UIMisstionSlot::Open(eMISSTION_TYPE type, int32_t level) {
    misstionType = type;
    misstionLevel = level;
    ResetData();
}

// Redraws the row from the stored type and level, so misstionLevel must be current before the
// call. Without a table row the widgets keep what they showed.
void UIMisstionSlot::ResetData() {
    const MisstionTable& misstions = Tables::Get<MisstionTable>();
    const MisstionRecord* record = misstions.GetRecord(misstionType, misstionLevel);
    if (!record) return;
    if (record->rewardType == eMISSTION_REWARD::item) {
        if (const ItemRecord* item = record->getRewardItemRecord())
            reawrdImage->sprite = ResUtil::LoadSprite(item->icon);
    }
    // GetRecord still returned the last row for a finished ladder, so this test has to come before
    // the goal is used. With 3 rows, level 4 ends here with the button off.
    if (misstions.IsMaxLevel(misstionType, misstionLevel)) {
        ShowText(textRewardCost, 1024);
        ShowText(textDest, FinishedText(misstionType));
        btnEvent->SetInteractable(false);
        activeImage->SetActive(false);
        return;
    }
    const MisstionManagement& m = *MisstionManagement::Instance();
    ShowPlain(textRewardCost, std::to_string(record->rewardCost));
    const bool claimable = m.IsSuccessCount(misstionType);
    btnEvent->SetInteractable(claimable);
    activeImage->SetActive(claimable);
    // Progress past the goal reads as the goal reached.
    ShowText(textDest, [record, done = std::min(m.GetHaveScucCount(misstionType), record->count)] {
        // The count was fixed when the row was drawn, while the text is looked up on each call. A
        // counter of 14 with a goal of 10 passes 10 and 10.
        return StringFormat::Format(record->getDest(), {done, record->count});
    });
}

void UIMisstionSlot::OnClickEvent() {
    UIListItem::OnClickEvent();
    MisstionManagement& m = *MisstionManagement::Instance();
    // A refused claim leaves the level unchanged, so the row stays as it is.
    if (m.ClaimReward(misstionType) != MisstionManagement::eCLAIM::paid) return;
    // The paid claim opened the next level, and without this the row would go on showing the
    // claimed one.
    misstionLevel = m.GetMisstionLevel(misstionType);
    ResetData();
    if (UIMisstionDlg* dlg = UIMisstionDlg::Instance()) dlg->CheckArarm();
}

void UIMisstionList::Open() {
    UIList::Open();
    // Emptied first, so opening again doesn't add a second row for each type.
    Clear();
    const MisstionManagement& m = *MisstionManagement::Instance();
    for (const auto& [type, rows] : Tables::Get<MisstionTable>().getRecordList()) {
        if (rows.empty()) continue;
        const int32_t level = m.GetMisstionLevel(type);
        // Create fills in the level of the type's first table row; Open replaces it with the
        // player's level and draws.
        if (UIMisstionSlot* slot = Create(rows.front())) slot->Open(type, level);
    }
    ResetData();
}

UIMisstionSlot* UIMisstionList::Create(const MisstionRecord& record) {
    // Read before the new slot is added, so the first slot of an empty list is named item0.
    const size_t k = m_itemList.size();
    UIMisstionSlot* slot = AddListItem<UIMisstionSlot>("UIMisstionList::Create()[ null == UIMisstionSlot ]",
                                                       [&record](UIMisstionSlot& s) {
                                                           s.misstionType = record.type;
                                                           s.misstionLevel = record.level;
                                                       });
    if (slot) slot->gameObject()->SetName("item" + std::to_string(k));
    return slot;
}

void UIMisstionDlg::Awake() {
    if (!FieldsBound(*this, "UIMisstionDlg::Awake()",
                     {ANVIL_BOUND(tweenPosition), ANVIL_BOUND(btnOpen), ANVIL_BOUND(misstionlist),
                      ANVIL_BOUND(alarmImage), ANVIL_BOUND(body)}))
        return;
    MonoSingletonBase<UIMisstionDlg>::Awake();
    OnClick(btnOpen, this, &UIMisstionDlg::OnClickOpen);
    // While the panel is out, Back slides it home.
    m_back = gameObject()->AddComponent<UIBackAction>();
    m_back->button = btnOpen;
    // The panel starts closed, so Back must not press the button until OnClickOpen turns this on.
    m_back->SetEnabled(false);
    tweenPosition->SetEnabled(false);
    tweenPosition->onFinished.AddListener(WeakCall(this, [](UIMisstionDlg& dlg) {
        // Runs when a slide ends: presses count again, and the body is hidden if the slide was a
        // closing one.
        dlg.m_isStateIng = false;
        dlg.ShowBody(dlg.m_eState == eSTATE::open);
    }));
    tweenPosition->gameObject()->localPosition = kClosedPos;
    body->SetActive(false);
}

void UIMisstionDlg::Start() { Open(); }

void UIMisstionDlg::Open() {
    MisstionManagement& m = *MisstionManagement::Instance();
    // Only the view follows the best grade here: entering the scene is no player action and
    // writes no file. The counter reaches the disk with the next mission save point.
    m.SetSuccessCount(eMISSTION_TYPE::strengthen_grade, GameDataManagement::Instance()->getStrengthenGrade());
    // Built after the grade is set, because the rows read the counters as they are drawn.
    misstionlist->Open();
    CheckArarm();
}

void UIMisstionDlg::CheckArarm() {
    alarmImage->SetActive(MisstionManagement::Instance()->IsExistSuuess());
    misstionlist->ResetListItemData();
    m_rowsStale = false;
}

// Hidden rows are not redrawn on each count; the stale mark leaves that to ShowBody.
void UIMisstionDlg::RefreshCounters() {
    if (body->activeSelf()) return CheckArarm();
    alarmImage->SetActive(MisstionManagement::Instance()->IsExistSuuess());
    m_rowsStale = true;
}

void UIMisstionDlg::ShowBody(bool on) {
    body->SetActive(on);
    if (on && m_rowsStale) CheckArarm();
}

void UIMisstionDlg::OnClickOpen() {
    // A press during a slide is dropped, so the end points never change halfway.
    if (m_isStateIng) return;
    const bool opening = m_eState == eSTATE::close;
    tweenPosition->from = opening ? kClosedPos : kOpenPos;
    tweenPosition->to = opening ? kOpenPos : kClosedPos;
    // Switched as the slide starts, since the finish listener reads it to decide whether the body
    // stays.
    m_eState = opening ? eSTATE::open : eSTATE::close;
    m_back->SetEnabled(opening);
    m_isStateIng = true;
    // The body has to be visible during the slide in both directions; after closing, the finish
    // listener hides it.
    ShowBody(true);
    tweenPosition->Restart();
}

}  // namespace anvil
