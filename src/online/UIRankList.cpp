/*
 * Fills and lays out a ranking dialog and an achievements dialog. Each static OpenDlg creates its
 * dialog and calls Open, which relies on the widget bindings and, for the ranking, on the built
 * layout that Awake records. In the ranking the list is filled first, because its row count
 * decides how far the panel shrinks; the player's own row and the remaining time follow. Ranking
 * data is read from the RankManagement singleton, while achievement progress comes in as an
 * argument.
 */
#include "online/UIRankList.h"

#include <algorithm>

#include "base/ResUtil.h"
#include "core/StringFormat.h"
#include "online/RankManagement.h"
#include "platform/Engine.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIBackAction.h"
#include "ui/UIShowText.h"

namespace anvil {

namespace {
std::string Text(int32_t index) { return Tables::Get<StringTable>().GetText(index); }
}  // namespace

// ---- a row

void UIRankSlot::AwakeLogic() {
    FieldsBound(*this, "UIRankSlot::Awake()",
                {ANVIL_BOUND(textRank), ANVIL_BOUND(textScore), ANVIL_BOUND(textName), ANVIL_BOUND(cost),
                 ANVIL_BOUND(imageCash), ANVIL_BOUND(imageGold)});
}

// Serves the list rows and the player's own pinned row alike. Activating the object first undoes
// an earlier Close, which only hides it.
void UIRankSlot::Open(int32_t rank, const std::string& name, int32_t score) {
    gameObject()->SetActive(true);
    ShowText(textRank, [rank] { return StringFormat::Format(Text(1040), {std::to_string(rank)}); });
    ShowText(textScore, [score] { return StringFormat::Format(Text(1041), {score}); });
    ShowPlain(textName, name);  // the player's own spelling
    imageCash->SetActive(true);
    imageGold->SetActive(false);
    // The medal may be null: it is not among the fields AwakeLogic checks, so a slot without one
    // still works.
    if (imageMedal) imageMedal->SetActive(rank >= 1 && rank <= 3);
    ShowPlain(cost, std::to_string(GetGetCost(rank)));
}

// ---- the list

void UIRankList::Open() {
    UIList::Open();
    Clear();
    const RankManagement& ranks = *RankManagement::Instance();
    for (int32_t place = 1; place <= 10; ++place) {
        const RankData* entry = ranks.GetRankScore(place);
        if (!entry) break;
        Create(*entry);
    }
    ResetData();
}

UIRankSlot* UIRankList::Create(const RankData& entry) {
    return AddListItem<UIRankSlot>(
        "UIRankSlot::UIRankSlot()[ null == UICharSlot ]", [&entry](UIRankSlot& slot) {
            // The score is 64 bits wide but the slot takes 32, so it is limited before the cast:
            // 3,000,000,000 becomes 2,147,483,647 and -5 becomes 0.
            slot.Open(entry.rank, entry.displayName,
                      static_cast<int32_t>(std::clamp<int64_t>(entry.value, 0, INT32_MAX)));
        });
}

// ---- the dialog

UIRankListDlg* UIRankListDlg::OpenDlg() {
    auto* dlg = ResUtil::OpenDialog<UIRankListDlg>(kPath, nullptr, -900);
    if (dlg) dlg->Open();
    return dlg;
}

void UIRankListDlg::Awake() {
    if (!FieldsBound(*this, "UIRankListDlg::Awake()",
                     {ANVIL_BOUND(rankList), ANVIL_BOUND(playerSlot), ANVIL_BOUND(textNoRank),
                      ANVIL_BOUND(textRemainTime), ANVIL_BOUND(btnClose), ANVIL_BOUND(panel),
                      ANVIL_BOUND(listBottom)}))
        return;
    BindClose(btnClose, this, &UIRankListDlg::Close);
    // Fit computes from these built values, not from the current ones, so calling it again does
    // not add one shift to another.
    m_builtHeight = panel->size.y;
    platform::GameObject* p = panel->gameObject();
    for (size_t i = 0; i < p->childCount(); ++i)
        m_builtY.emplace_back(p->child(i), p->child(i)->localPosition.y);
}

// Takes out the height of the unused rows. With 4 rows of height 50, lost is 6 * 50 = 300: objects
// above the split move down 150, the others move up 150, and the panel becomes 300 shorter about
// its centre, so distances to both edges are kept.
void UIRankListDlg::Fit(size_t rows) {
    // One row's room at least: an empty list still reads as a list.
    const float lost = static_cast<float>(kRows - std::clamp<size_t>(rows, 1, kRows)) * rowHeight;
    const float split = listBottom->localPosition.y;
    float builtSplit = split;
    for (const auto& [o, y] : m_builtY)
        if (o == listBottom) builtSplit = y;
    // The margin of 1 counts the divider itself among the objects that rise.
    for (const auto& [o, y] : m_builtY)
        o->localPosition.y = y >= builtSplit + 1 ? y - lost / 2 : y + lost / 2;
    panel->size.y = m_builtHeight - lost;
}

void UIRankListDlg::Open() {
    rankList->Open();
    // Must follow the list's Open, which creates the items counted here.
    Fit(rankList->m_itemList.size());
    const RankManagement& ranks = *RankManagement::Instance();
    if (ranks.playerScore) {
        const RankData& me = *ranks.playerScore;
        playerSlot->Open(me.rank, me.displayName,
                         static_cast<int32_t>(std::clamp<int64_t>(me.value, 0, INT32_MAX)));
        textNoRank->gameObject()->SetActive(false);
    } else {
        playerSlot->Close();
        textNoRank->gameObject()->SetActive(true);
        ShowText(textNoRank, 1473);
    }
    // Sets the remaining time at once instead of leaving it to the next frame's Update.
    Update(0);
}

void UIRankListDlg::Update(float) {
    if (!textRemainTime) return;
    ShowText(textRemainTime, [] {
        const RankManagement& r = *RankManagement::Instance();
        return r.GetRemainTime() > 0 ? StringFormat::Format(Text(1474), {r.GetRemainTime_string()})
                                     : Text(1475);
    });
}

void UIRankListDlg::Close() { engine().Destroy(gameObject()); }

// ---- the achievements

UIAchievementDlg* UIAchievementDlg::OpenDlg(const std::vector<AchievementProgress>& list) {
    auto* dlg = ResUtil::OpenDialog<UIAchievementDlg>(kPath, nullptr, -950);
    if (dlg) dlg->Open(list);
    return dlg;
}

void UIAchievementDlg::Awake() {
    if (!FieldsBound(*this, "UIAchievementDlg::Awake()",
                     {ANVIL_BOUND(textName), ANVIL_BOUND(textPercent), ANVIL_BOUND(imageBar),
                      ANVIL_BOUND(imageDone), ANVIL_BOUND(btnClose)}))
        return;
    BindClose(btnClose, this, &UIAchievementDlg::Close);
}

void UIAchievementDlg::Open(const std::vector<AchievementProgress>& list) {
    // There are five fixed rows: a shorter list leaves the rest at 0% and not done, and entries
    // past the fifth are not shown.
    for (size_t i = 0; i < 5; ++i) {
        const double percent = i < list.size() ? list[i].percent : 0;
        const bool done = i < list.size() && list[i].unlocked;
        ShowText(textName[i],
                 [n = static_cast<int>(i + 1)] { return StringFormat::Format(Text(1472), {n}); });
        ShowPlain(textPercent[i], StringFormat::Number(percent, "0") + "%");
        // At least 1 wide, so an empty bar stays visible. At 50% of 400 the width is 200 and x is
        // -200 + 100 = -100, which spans -200 to 0.
        const float w =
            std::max(1.0f, barWidth * static_cast<float>(std::clamp(percent, 0.0, 100.0) / 100.0));
        imageBar[i]->size.x = w;
        // The bar fills from its left end.
        imageBar[i]->gameObject()->localPosition.x = -barWidth / 2 + w / 2;
        imageDone[i]->SetActive(done);
    }
}

void UIAchievementDlg::Close() { engine().Destroy(gameObject()); }

}  // namespace anvil
