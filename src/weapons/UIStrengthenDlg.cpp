// The strengthening page: attempts, selling, storing, taking stored weapons, start items, the
// rate-up and protection panels and the break dialog.
#include "weapons/UIStrengthenDlg.h"
#include "ui/UIBackAction.h"

#include <algorithm>
#include "base/ResUtil.h"
#include "core/Define.h"
#include "core/GameDataManagement.h"
#include "core/InvenManagement.h"
#include "core/MathUtil.h"
#include "core/SoundMgr.h"
#include "core/StringFormat.h"
#include "missions/UIMisstionDlg.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "store/UIInappDlg.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/EffectSystem.h"
#include "ui/ObjectManager.h"
#include "ui/PriceLook.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"
#include "weapons/UIEventEquipListDlg.h"
#include "weapons/WeaponOps.h"

namespace anvil {
using namespace platform;

namespace {

InvenManagement& Inven() { return *InvenManagement::Instance(); }
std::string Text(int32_t n) { return Tables::Get<StringTable>().GetText(n); }
// Every caller treats a null result as holding none of the kind.
InvenData* Stack(eUSE sub) { return Inven().GetItem_Type(eITEM_TYPE::use, static_cast<int32_t>(sub)); }
// Shows a picture, restarting its pop when it goes from hidden to shown.
void ShowPop(GameObject* image, bool on) {
    // Read before SetActive, since afterwards the picture would count as shown already and the pop
    // would not restart.
    const bool wasShown = image->activeSelf();
    image->SetActive(on);
    if (on && !wasShown)
        if (auto* pop = image->GetComponent<TweenScale>()) pop->Restart();
}
// A panel that has no page yet counts as being at grade 1, the lowest.
int32_t Grade(const UIStrengthenDlg* owner) { return owner ? owner->getGrade() : 1; }

// An item panel wakes with its fields checked; then a flip of its toggle rewrites it.
template <class Panel>
void WakePanel(Panel& panel, const char* where, Toggle* toggle, std::initializer_list<BoundField> fields) {
    // The flip handler is attached only when every listed field is bound. Reset is virtual, so one
    // handler serves both panels and redraws whatever depends on the toggle.
    if (FieldsBound(panel, where, fields)) OnToggle(toggle, &panel, [](Panel& p, bool) { p.Reset(); });
}
// While `held` is shown the panel's toggle is up with the count held (coming back, it starts off);
// otherwise it is off, hidden and its count blank.
void ShowHeld(Toggle* toggle, platform::Text* count, const InvenData* held) {
    // The text source copies the count rather than keeping the pointer, so rewriting the text
    // later does not touch the inventory record.
    GameObject* o = toggle->gameObject();
    if (held) {
        ShowText(count, [n = held->count] { return MathUtil::GetGoldString(n); });
        // Only the change from hidden to shown switches the toggle off. Reset also runs after each
        // flip, so without this test a toggle the player had just turned on would go straight back
        // off.
        if (!o->activeSelf()) {
            o->SetActive(true);
            toggle->SetIsOn(false, false);
        }
    } else {
        // Switched off as well as hidden, because GetRate looks only at isOn: a hidden toggle left
        // on would still add its bonus.
        toggle->SetIsOn(false, false);
        o->SetActive(false);
        ShowPlain(count, "");
    }
}

}  // namespace

// ---- item panels

void UIStrengthenItemPanel::Start() {
    // Switched off before Reset, so the picture and the count are drawn from the off state.
    toggle()->SetIsOn(false, false);
    Reset();
}

void UIStrengthen_rate::Awake() {
    WakePanel(*this, "UIStrengthen_rate::Awake()", btnStrengtehnRateUp,
              {ANVIL_BOUND(btnStrengtehnRateUp), ANVIL_BOUND(imageShowRate), ANVIL_BOUND(textCount)});
}

// The bonus is in hundredths of a percent, like the chance itself. A disabled panel gives 0, which
// OnClickStrengthen reads as not using an item.
int32_t UIStrengthen_rate::GetRate() const {
    if (!enabled()) return 0;
    return btnStrengtehnRateUp->isOn() ? Define::stg_rate_up : 0;
}

// The base chance depends on the page's grade, so SetStrengthenGrade stores the new grade first
// and then calls this. ShowHeld comes before the GetRate calls because it may switch the toggle
// off, and the picture, text and colour must all follow the final state.
void UIStrengthen_rate::Reset() {
    if (!enabled()) return;
    const int32_t a = Define::GetStgSuccRate(Grade(owner));
    // Where success is already certain an item would be spent for nothing: not offered there.
    ShowHeld(btnStrengtehnRateUp, textCount, a < Define::max_stg_succ_rate ? Stack(eUSE::rate_up) : nullptr);
    ShowPop(imageShowRate, GetRate() > 0);
    if (owner)
        owner->SetGradePercentText([a, bonus = GetRate()] { return ChanceText(a, bonus); },
                                   ChanceColor(a, GetRate()));
}

platform::Color UIStrengthen_rate::ChanceColor(int32_t chance, int32_t bonus) {
    // Added in 64 bits so that the sum cannot overflow. With certainty at 10000, a chance of 4000
    // and a bonus of 1000 make 5000, which is just enough for green; 999 in all is below a tenth
    // and is drawn red.
    const int64_t c = static_cast<int64_t>(chance) + bonus;
    if (c >= Define::max_stg_succ_rate / 2) return Color::FromHex("#46A758");
    if (c >= Define::max_stg_succ_rate / 10) return Color::FromHex("#F4EFE8");
    return Color::FromHex("#E5484D");
}

// The first figure already includes the bonus: 6990 with a bonus of 3000 reads 99.90 followed by
// (+30%). A chance of 8000 with the same bonus adds up to 110, is cut to 100.00 and still shows
// (+30%).
std::string UIStrengthen_rate::ChanceText(int32_t chance, int32_t bonus) {
    // A chance never reads above 100 %; the bonus says what the item adds.
    const float shown =
        std::min(static_cast<float>(chance) * 0.01f + static_cast<float>(bonus) * 0.01f, 100.0f);
    std::string text =
        StringFormat::Format(Text(1000), {StringFormat::Number(static_cast<double>(shown), "0.00")});
    // Whole-number division drops any part of a percent, so a bonus of 250 would read +2%.
    if (bonus > 0) text += StringFormat::Format(" (+{0}%)", {bonus / 100});
    return text;
}

// ---- protection panel

void UIStrengthen_Prevent::Awake() {
    WakePanel(*this, "UIStrengthen_Prevent::Awake()", btnCheck,
              {ANVIL_BOUND(btnCheck), ANVIL_BOUND(imageShowPrevent), ANVIL_BOUND(textCount)});
}

// Unlike GetRate this also asks whether the toggle is visible, so one left on under a hidden
// parent does not count.
bool UIStrengthen_Prevent::IsCheck() const {
    return enabled() && btnCheck->gameObject()->activeInHierarchy() && btnCheck->isOn();
}

void UIStrengthen_Prevent::Reset() {
    if (!enabled()) return;
    // Shown only while the shields held cover what a break at this grade costs.
    const InvenData* stack = Stack(eUSE::shield);
    // Grade / 10 < count is the same as holding at least grade / 10 + 1. At grade 25 the left side
    // is 2, so three shields show the toggle and two hide it. With no stack at all the toggle is
    // hidden too.
    ShowHeld(btnCheck, textCount, stack && Grade(owner) / 10 < stack->count ? stack : nullptr);
    // Read after ShowHeld, which may just have switched the toggle off.
    ShowPop(imageShowPrevent, btnCheck->isOn());
}

// ---- break dialog

void UIStrengthenDestroyDlg::Awake() {
    if (!FieldsBound(*this, "UIStrengthenDestroyDlg::Awake()",
                     {ANVIL_BOUND(textTitle), ANVIL_BOUND(btnRevival), ANVIL_BOUND(btnClose),
                      ANVIL_BOUND(textRevivalHaveCount), ANVIL_BOUND(tweenScale)}))
        return;
    ShowText(textTitle, 1003);
    OnClick(btnRevival, this, &UIStrengthenDestroyDlg::OnClickRevival);
    // Back answers as the dialog's own close button does: the weapon is let go, no shield is spent.
    BindClose(btnClose, this, &UIStrengthenDestroyDlg::OnClickClose);
}

void UIStrengthenDestroyDlg::Open(int32_t need) {
    if (!enabled()) return;
    // Kept before it shows: quitting now brings the same question back at the next start.
    m_needrevialCount = need;
    // Set before KeepWorkingWeapon, which records the shields needed only while isWaiting is true.
    // While the page is still restoring its saved state that call writes nothing.
    m_waiting = true;
    if (owner) owner->KeepWorkingWeapon();
    SoundMgr::Instance()->PlaySound("Sound/SFX_Fall", {0, 0, 0}, WrapMode::Once);
    gameObject()->SetActive(true);
    tweenScale->Restart();
    m_needrevialCount = need;
    const int32_t held = Inven().GetRevivalItemCount();
    // With too few shields the revival button is disabled and the count turns red, which leaves
    // closing the dialog, and so losing the weapon, as the only answer.
    const bool enough = held >= need;
    // The grade, the need and the count held are captured as they were at opening, so the text
    // keeps describing this break.
    ShowText(textRevivalHaveCount, [g = Grade(owner), need, held] {
        return StringFormat::Format(Text(1005),
                                    {g, MathUtil::GetGoldString(need), MathUtil::GetGoldString(held)});
    });
    textRevivalHaveCount->color = enough ? Color::White() : Color::FromHex("#E5484D");
    btnRevival->SetInteractable(enough);
}

void UIStrengthenDestroyDlg::Close() {
    gameObject()->SetActive(false);
    // The page also closes the dialog on its first showing, just to hide it. No break is waiting
    // then, so nothing is written.
    if (!m_waiting) return;
    // Cleared before KeepWorkingWeapon, so that the saved state goes back to a need of 0 and the
    // question is not asked again at the next start.
    m_waiting = false;
    if (owner) owner->KeepWorkingWeapon();
}

void UIStrengthenDestroyDlg::OnClickRevival() {
    // Any other result leaves the dialog open and the break still waiting. On success the grade
    // needs no repair, because a failed attempt never changed the page's m_grade.
    if (WeaponOps::Revive(m_needrevialCount) != WeaponOps::eRESULT::done) return;
    Close();
    // The number of shields held has changed, so the protection toggle may have to disappear.
    if (owner) owner->preventDlg->Reset();
}

void UIStrengthenDestroyDlg::OnClickClose() {
    // Closing comes first because SetSelectWeapon returns at once while the dialog is open; called
    // earlier, it would leave the broken weapon selected.
    Close();
    if (!owner) return;
    // The selection is read here, before it is cleared below. Only a done result means a stored
    // weapon was removed, and only then are the selection and the picker renewed.
    const bool emptied = WeaponOps::AcceptBreak(owner->getSelectWeapon()) == WeaponOps::eRESULT::done;
    owner->SetStrengthenGrade(1);
    if (emptied) {
        owner->SetSelectWeapon(nullptr);
        owner->RebuildPicker();
    }
}

// ---- the page

void UIStrengthenDlg::Awake() {
    // When a required field is missing, neither the base Awake nor the wiring below runs.
    // btnSellCost is left out of the list because a page may do without it.
    if (!FieldsBound(
            *this, "UIStrengthenDlg::Awake()",
            {ANVIL_BOUND(btnStrengthen), ANVIL_BOUND(btnSell), ANVIL_BOUND(btnInven),
             ANVIL_BOUND(btnStrengthenSpped), ANVIL_BOUND(textSellCost), ANVIL_BOUND(textStrengthenCost),
             ANVIL_BOUND(textCurStrengthenCost), ANVIL_BOUND(textGrade), ANVIL_BOUND(textGradePercent),
             ANVIL_BOUND(textHaveStartStrengthenGrade), ANVIL_BOUND(textMaxStgGrade), ANVIL_BOUND(attach),
             ANVIL_BOUND(strengthenEffects), ANVIL_BOUND(brokeEffect), ANVIL_BOUND(rateUpDlg),
             ANVIL_BOUND(preventDlg), ANVIL_BOUND(destoryDlg), ANVIL_BOUND(equipListDlg)}))
        return;
    MonoSingletonBase<UIStrengthenDlg>::Awake();
    // The panels and the dialog read the grade and report back through owner; without it they work
    // as if at grade 1.
    rateUpDlg->owner = this;
    preventDlg->owner = this;
    destoryDlg->owner = this;
    OnClick(btnStrengthen, this, &UIStrengthenDlg::OnClickStrengthen, Click::heavy);
    OnClick(btnSell, this, &UIStrengthenDlg::OnClickSell, Click::none);  // the sale plays its own sound
    OnClick(btnInven, this, &UIStrengthenDlg::OnClickInven);
    OnClick(btnStrengthenSpped, this, &UIStrengthenDlg::SetFirsetStrengthenGrade);
    OnClick(btnSellCost, this, &UIStrengthenDlg::OnClickSellCost);
}

void UIStrengthenDlg::Open() {
    if (!enabled()) return;
    gameObject()->SetActive(true);
    preventDlg->Reset();
    rateUpDlg->Reset();
    RebuildPicker();
    // Fetched before SetStrengthenGrade, whose RefreshButtons reads this stack to decide whether
    // the head start is offered.
    m_strengthenStartItem = Stack(eUSE::strengthen_start);
    for (GameObject* fx : strengthenEffects) fx->SetActive(false);
    brokeEffect->SetActive(false);
    // Setting the same grade again redraws the texts and brings back the model that Close let go.
    // On the first showing m_kept is still empty, so the starting grade does not overwrite the
    // weapon saved in the preferences.
    SetStrengthenGrade(m_grade);
    ShowText(textMaxStgGrade, [] { return StringFormat::Format(Text(1345), {Define::max_stg_grade}); });
    // Runs once, since later openings keep the grade and selection in memory. The picker is built
    // again because the restore may have selected a stored weapon.
    if (!m_firstShown) {
        m_firstShown = true;
        destoryDlg->Close();
        RestoreWorkingWeapon();
        RebuildPicker();
    }
}

// The saved state has two forms. A slot of 0 or more points at a stored weapon, whose grade is
// read from the inventory and not from the preferences; a negative slot means an unstored weapon,
// known only by its saved grade. A slot without a weapon, or a grade out of range, is logged and
// the page starts from a default WorkingWeapon.
void UIStrengthenDlg::RestoreWorkingWeapon() {
    const WorkingWeapon kept = WorkingWeapon::Load(engine().prefs());
    WorkingWeapon now;
    InvenData* stored = nullptr;
    if (kept.slot >= 0) {
        InvenData* slot =
            kept.slot < InvenManagement::kSlotCount ? Inven().GetItem_SlotIdx(kept.slot) : nullptr;
        const ItemRecord* record =
            slot && slot->itemIdx != 0 && slot->occupied() ? slot->getItemRecord() : nullptr;
        if (record && record->type == eITEM_TYPE::weapon) {
            stored = slot;
            now = {slot->strengthenGrade, kept.slot, kept.breakNeed};
        } else {
            Log::Warning("UIStrengthenDlg::RestoreWorkingWeapon()[ the kept slot holds no weapon ] : " +
                         std::to_string(kept.slot));
        }
    } else if (kept.grade >= 1 && kept.grade <= Define::max_stg_grade) {
        now = {kept.grade, -1, kept.breakNeed};
    } else {
        Log::Warning("UIStrengthenDlg::RestoreWorkingWeapon()[ a kept grade out of range ] : " +
                     std::to_string(kept.grade));
    }
    // Selected before the grade is shown, so the break dialog opened below already finds both in
    // place.
    m_selectWeapon = stored;
    SetStrengthenGrade(now.grade);
    // The saved need only tells that a break was waiting; the number itself is worked out again
    // from the grade. At grade 37 it is 37 / 10 + 1, so 4 shields.
    if (now.breakNeed > 0 && destoryDlg) destoryDlg->Open(now.grade / 10 + 1);
    // Coming back writes nothing by itself: what the preferences hold stays until the next change.
    m_kept = kept;
}

void UIStrengthenDlg::KeepWorkingWeapon() {
    // Empty until RestoreWorkingWeapon has finished. Without this return, the first
    // SetStrengthenGrade in Open would replace the saved weapon before it had been read.
    if (!m_kept) return;
    // A slot of -1 stands for a weapon that is not stored, and a need of 0 for no waiting break.
    const WorkingWeapon now{m_grade, m_selectWeapon ? m_selectWeapon->slotIdx : -1,
                            destoryDlg && destoryDlg->isWaiting() ? destoryDlg->m_needrevialCount : 0};
    // Many paths call this, some twice in a row, so a state equal to the last one kept is not
    // written again.
    if (now == *m_kept) return;
    m_kept = now;
    now.Keep(engine().prefs());
}

void UIStrengthenDlg::Close() {
    gameObject()->SetActive(false);
    // The model is let go but the grade and selection stay. With the handle empty, the next Open
    // makes ShowModel fetch a model again.
    if (ObjectBase* model = m_attachObject.Get()) model->Death();
    m_attachObject.Reset();
}

void UIStrengthenDlg::Update(float) {
    // The marker moves with the sliding panel area; the model follows it.
    const Vec3 p = attach->WorldPosition();
    // Only x and y follow the marker; the depth stays fixed at -1.
    m_attachPosition = {p.x, p.y, -1};
    if (ObjectBase* model = m_attachObject.Get()) model->gameObject()->localPosition = m_attachPosition;
    // Both are checked every frame, so whatever changes the ticket count does not have to tell the
    // page.
    RewriteStartItemText();
    RefreshButtons();
}

void UIStrengthenDlg::RewriteStartItemText() {
    const int32_t need = GetNeedStartStrengthenGradeCount();
    // A count below zero is shown as none. If the start calls for 4 tickets and 2 are held, the
    // text says that 2 would be used.
    const int32_t held = m_strengthenStartItem ? std::max(m_strengthenStartItem->count, 0) : 0;
    // Says what is held and what a start would use; with no ticket there is nothing to say.
    GameObject* label = textHaveStartStrengthenGrade->gameObject();
    if (label->activeSelf() != (held > 0)) label->SetActive(held > 0);
    if (held > 0)
        ShowText(textHaveStartStrengthenGrade, [held, use = std::min(need, held)] {
            return StringFormat::Format(Text(1010),
                                        {MathUtil::GetGoldString(held), MathUtil::GetGoldString(use)});
        });
}

void UIStrengthenDlg::RefreshButtons() {
    // A button that would do nothing looks it.
    auto set = [](Button* b, bool on) {
        // This runs every frame, so the button is touched only when its state really changes.
        if (b->interactable() != on) b->SetInteractable(on);
    };
    const bool top = m_grade >= Define::max_stg_grade;
    set(btnStrengthen, m_itemRecord && !top);
    set(btnSell, m_grade >= 2);
    set(btnInven, m_grade >= 2);
    set(btnStrengthenSpped, m_grade <= 1 && GameDataManagement::Instance()->getStrengthenGrade() >= 10 &&
                                m_strengthenStartItem && m_strengthenStartItem->count > 0 &&
                                GetNeedStartStrengthenGradeCount() > 0);
    // The price of an attempt that cannot be made is greyed with the button.
    if (!m_costColor) m_costColor = textCurStrengthenCost->color;
    // The colour stored in m_costColor was taken before the first greying, so the price gets its
    // own colour back once the grade drops below the top.
    const Color shown = top ? PriceLook::Greyed(*m_costColor) : *m_costColor;
    if (!(textCurStrengthenCost->color == shown)) textCurStrengthenCost->color = shown;
}

void UIStrengthenDlg::SetGradePercentText(TextSource text, platform::Color color) {
    ShowText(textGradePercent, std::move(text));
    textGradePercent->color = color;
}

// Grade changes on the page go through here, so that the saved state, buttons, texts, chance and
// model stay in step. A caller taking a stored weapon sets m_selectWeapon first, because
// KeepWorkingWeapon saves the slot and the grade together.
void UIStrengthenDlg::SetStrengthenGrade(int32_t g) {
    m_grade = g;
    m_itemRecord = Define::GetStgItemRecord(g);
    KeepWorkingWeapon();
    RefreshButtons();
    // Without a record there is no name, price or model to show, so the earlier ones stay. The
    // buttons are already refreshed, and Strengthen is disabled by the missing record.
    if (!m_itemRecord) return;
    ShowText(textSellCost,
             [g] { return MathUtil::GetShortMoney(Define::GetStgSellCost(g), kSellFullDigits); });
    ShowProfit();
    ShowText(textCurStrengthenCost, [g] { return MathUtil::GetMoney(Define::GetStgNeedGold(g)); });
    ShowText(textGrade, [g, record = m_itemRecord] {
        return StringFormat::Format("+{0} {1}", {g, record->getName()});
    });
    // The chance text belongs to the rate-up panel, which works it out from the new grade and
    // hands it back through SetGradePercentText.
    rateUpDlg->Reset();
    ShowModel();
}

void UIStrengthenDlg::ShowModel() {
    const Vec3 p = attach->WorldPosition();
    m_attachPosition = {p.x, p.y, -1};
    // Within a band the pool would hand the same model straight back: keep it.
    if (ObjectBase* same = m_attachObject.Get();
        same && same->isLife() && m_attachPath == m_itemRecord->path) {
        same->gameObject()->localPosition = m_attachPosition;
        return;
    }
    // The old model is released before the next one is requested, and the handle is cleared so
    // that a failed request leaves no model behind.
    if (ObjectBase* old = m_attachObject.Get()) old->Death();
    m_attachObject.Reset();
    ObjectBase* model = ObjectManager::Instance()->GetObject(m_itemRecord->path, m_attachPosition);
    if (!model) return;
    m_attachObject = model;
    m_attachPath = m_itemRecord->path;
    model->gameObject()->localScale = {2, 2, 2};
    // A model that comes back from the pool with its effect still attached keeps it, so a second
    // one is not stacked on top.
    if (!model->effect) {
        const int32_t index = m_itemRecord->index;
        // Indexes up to 25 name their own effect and higher ones go round within 1 to 25: 26 gives
        // 2, 49 gives 25 and 50 gives 1.
        const int32_t fx = index < 26 ? index : index % 25 + 1;
        if (GameObject* effect =
                ResUtil::CreateObject(StringFormat::Format("FX/{0}", {fx}), model->gameObject())) {
            // Drawn with the model and behind it.
            effect->localPosition = {0, 0, 0.25f};
            model->effect = effect;
        }
    }
    // Done after the effect is attached, so the volume is set on the complete model.
    SoundMgr::SetEffectSoundVolume(model->gameObject());
}

// Used when the set of stored weapons may have changed. RefreshPicker is enough when a listed
// weapon only changes its grade.
void UIStrengthenDlg::RebuildPicker() { equipListDlg->Open(); }

void UIStrengthenDlg::RefreshPicker() { equipListDlg->ResetListItemData(); }

void UIStrengthenDlg::OnClickStrengthen() {
    if (IsBlocked()) return;
    const WeaponOps::Attempt a = WeaponOps::Strengthen(
        {m_grade, rateUpDlg->GetRate() > 0, preventDlg->IsCheck(), m_selectWeapon}, engine().random());
    // Only a completed attempt goes on to the effects and redrawing below; a refusal returns here
    // with the page as it was.
    switch (a.result) {
        case WeaponOps::eRESULT::done: break;
        case WeaponOps::eRESULT::topGrade: UIMsgBoxMgr::Instance()->Notice(1054); return;
        case WeaponOps::eRESULT::shortGold: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD); return;
        default: return;
    }
    // A bonus in the answer means a rate-up item was used, so the count and possibly the toggle
    // must be redrawn.
    if (a.bonus > 0) rateUpDlg->Reset();
    PlayStrengthenEffect();  // chosen by the grade the attempt started from
    if (a.outcome == WeaponOps::eOUTCOME::success) {
        SetStrengthenGrade(a.grade);
        if (m_selectWeapon) RefreshPicker();
    } else {
        // A failure does not call SetStrengthenGrade, so the page keeps its grade. If the weapon
        // broke, the dialog decides between reviving it and going back to grade 1.
        PlayBrokeEffect();
        if (a.outcome == WeaponOps::eOUTCOME::broke) destoryDlg->Open(a.need);
        preventDlg->Reset();
    }
    // Needed for the failure path, where SetStrengthenGrade has not rewritten the profit line.
    ShowProfit();
    RefreshMissionAlarm();
}

void UIStrengthenDlg::RefreshMissionAlarm() {
    if (UIMisstionDlg* missions = UIMisstionDlg::Instance()) missions->RefreshCounters();
}

void UIStrengthenDlg::OnClickSell() {
    if (IsBlocked()) return;
    const int32_t g = m_grade;
    // Remembered before the sale, because the selection is cleared afterwards.
    const bool stored = m_selectWeapon;
    if (WeaponOps::Sell(g, m_selectWeapon) != WeaponOps::eRESULT::done) return;
    SoundMgr::Instance()->PlaySound("Sound/SFX_Coins", {0, 0, 0}, WrapMode::Once);
    if (GameObject* coins = ResUtil::CreateObject("FX/coins", gameObject()))
        coins->localPosition = {0, 142, -3};
    // The selection is cleared before the grade is set, so that grade 1 is saved without a slot
    // and not together with the slot just sold.
    if (stored) {
        m_selectWeapon = nullptr;
        RebuildPicker();
    }
    SetStrengthenGrade(1);
}

void UIStrengthenDlg::ShowProfit() {
    ShowText(textStrengthenCost, [g = m_grade] {
        return StringFormat::Format("(+{0})",
                                    {MathUtil::GetShortMoney(Define::GetStgSell_profit(g), kSellFullDigits)});
    });
}

void UIStrengthenDlg::OnClickSellCost() {
    if (IsBlocked()) return;
    UIMsgBoxMgr::Instance()->Notice(3110, {MathUtil::GetlongGoldString(Define::GetStgSellCost(m_grade)),
                                           MathUtil::GetlongGoldString(Define::GetStgSell_profit(m_grade))});
}

void UIStrengthenDlg::OnClickInven() {
    if (IsBlocked()) return;
    switch (WeaponOps::Store(m_grade, m_selectWeapon)) {
        case WeaponOps::eRESULT::done: break;
        case WeaponOps::eRESULT::alreadyStored: UIMsgBoxMgr::Instance()->Notice(1063); return;
        case WeaponOps::eRESULT::full: UIMsgBoxMgr::Instance()->Notice(1007); return;
        default: return;
    }
    SetStrengthenGrade(1);
    RebuildPicker();
}

void UIStrengthenDlg::SetSelectWeapon(InvenData* w) {
    if (IsBlocked()) return;
    if (!w) {
        // This call still saves the old slot, so KeepWorkingWeapon runs once more after the
        // selection is cleared and records -1.
        SetStrengthenGrade(1);
        m_selectWeapon = nullptr;
        KeepWorkingWeapon();
        return;
    }
    // An unstored weapon above grade 1 exists only on this page and would be lost by taking
    // another, so the player is asked first. At grade 1, or when the current weapon is itself
    // stored, the change is made directly.
    if (!m_selectWeapon && m_grade > 1) {
        m_selectWeapon_temp = w;
        UIMsgBoxMgr::Instance()->OpenMsgBox(
            UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "", Text(1038),
            WeakCall(this,
                     [](UIStrengthenDlg& page) {
                         // The pending weapon is cleared as soon as it is taken up, so a second
                         // answer finds nothing to do.
                         if (!page.m_selectWeapon_temp) return;
                         InvenData* taken = page.m_selectWeapon_temp;
                         page.m_selectWeapon_temp = nullptr;
                         // The sale comes before the new weapon is selected; in the other order it
                         // would sell the weapon just chosen.
                         page.OnClickSell();
                         if (WeaponOps::Equip(taken) != WeaponOps::eRESULT::done) return;
                         page.m_selectWeapon = taken;
                         page.SetStrengthenGrade(taken->strengthenGrade);
                         page.KeepWorkingWeapon();
                     }),
            WeakCall(this, [](UIStrengthenDlg& page) {
                // The pending choice is dropped and the picker's mark removed, so the list does
                // not show a weapon as taken that was not.
                page.m_selectWeapon_temp = nullptr;
                page.equipListDlg->ClearSelect();
            }));
        return;
    }
    if (WeaponOps::Equip(w) != WeaponOps::eRESULT::done) return;
    // Selected before the grade is set, so that slot and grade are saved as a pair. The last call
    // then finds nothing new to write.
    m_selectWeapon = w;
    SetStrengthenGrade(w->strengthenGrade);
    KeepWorkingWeapon();
}

void UIStrengthenDlg::SetFirsetStrengthenGrade() {
    if (IsBlocked()) return;
    const WeaponOps::HeadStart start = WeaponOps::StartHigher(m_grade);
    // Looked up again before the result is checked, because the start may have used up tickets and
    // the old pointer must not be relied on.
    m_strengthenStartItem = Stack(eUSE::strengthen_start);
    if (start.result != WeaponOps::eRESULT::done) return;
    SetStrengthenGrade(start.grade);
}

int32_t UIStrengthenDlg::GetNeedStartStrengthenGradeCount() const {
    // One ticket for each full ten grades: 37 gives 3, and anything below 10 gives 0, as does
    // holding no stack.
    return m_strengthenStartItem ? GameDataManagement::Instance()->getStrengthenGrade() / 10 : 0;
}

void UIStrengthenDlg::PlayStrengthenEffect() {
    if (strengthenEffects.empty()) return;
    // The effects are reused in turn once the grade bands outnumber them: with five effects, band
    // 7 plays index 2.
    const size_t i = static_cast<size_t>(m_grade / Define::gab_stg_grade) % strengthenEffects.size();
    GameObject* fx = strengthenEffects[i];
    // Switched off and on again so that an effect still active from the last attempt starts
    // afresh.
    fx->SetActive(false);
    fx->SetActive(true);
    if (m_effectSounds.size() != strengthenEffects.size())
        m_effectSounds.assign(strengthenEffects.size(), {});
    std::vector<Weak<AudioSource>>& sounds = m_effectSounds[i];
    if (sounds.empty()) {
        std::vector<AudioSource*> found;
        fx->GetComponentsInChildren(found, true);
        // An effect without sounds remembers that with an empty handle.
        sounds.assign(found.begin(), found.end());
        if (sounds.empty()) sounds.emplace_back();
    }
    // Read on every attempt, so a changed volume setting applies even though the sound sources are
    // looked up only once.
    const float volume = SoundMgr::Instance()->getEffectSoundVolume();
    for (const Weak<AudioSource>& sound : sounds)
        if (AudioSource* s = sound.Get()) s->SetVolume(volume);
}

void UIStrengthenDlg::PlayBrokeEffect() {
    // The shards are pieces of the weapon: they take its band's colour.
    if (m_itemRecord) {
        const int32_t index = m_itemRecord->index;
        // The index is folded in the same way as in ShowModel, so the shards match the effect
        // behind the weapon.
        const Color c = EffectSystem::BandColor(index < 26 ? index : index % 25 + 1);
        if (!m_shardsFound) {
            std::vector<Image*> images;
            brokeEffect->GetComponentsInChildren(images, true);
            for (Image* img : images)
                if (img->gameObject()->name().starts_with("shard")) m_shards.emplace_back(img);
            m_shardsFound = true;
        }
        for (const Weak<Image>& shard : m_shards)
            if (Image* img = shard.Get()) img->color = c;
    }
    brokeEffect->SetActive(false);
    brokeEffect->SetActive(true);
}

}  // namespace anvil
