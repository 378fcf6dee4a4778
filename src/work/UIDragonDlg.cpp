// The dragon wheel.
#include "work/UIDragonDlg.h"

#include <string>

#include "core/Define.h"
#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "core/SoundMgr.h"
#include "core/StringFormat.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "store/UIInappDlg.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIBackAction.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"
#include "work/WorkManagement.h"

namespace anvil {
using namespace platform;

namespace {

WorkManagement& Work() { return *WorkManagement::Instance(); }
std::string Text(int32_t n) { return Tables::Get<StringTable>().GetText(n); }
void SetText(platform::Text* t, TextSource s) { ShowText(t, std::move(s)); }

}  // namespace

int64_t UIDragonDlg::getCost() { return Work().GetDragonCost(); }

// With one of the four listed fields missing, this returns before the base Awake and the
// listeners. Later methods use those four without a null check of their own, unlike scaleTween and
// the effects.
void UIDragonDlg::Awake() {
    if (!FieldsBound(
            *this, "UIDragonDlg::Awake()",
            {ANVIL_BOUND(btnClose), ANVIL_BOUND(btnEnter), ANVIL_BOUND(arrow), ANVIL_BOUND(textCost)}))
        return;
    MonoSingletonBase<UIDragonDlg>::Awake();
    BindClose(btnClose, this, &UIDragonDlg::Close);
    OnClick(btnEnter, this, &UIDragonDlg::OnClickEnter);
    arrow->onFinished.AddListener(WeakCall(this, &UIDragonDlg::OnFinished));
}

bool UIDragonDlg::isOpen() const { return gameObject()->activeSelf(); }

void UIDragonDlg::Open() {
    // Drops a spin left over from a wheel closed while turning: should the arrow still finish,
    // OnFinished sees -1 and returns.
    m_rotate = -1;
    gameObject()->SetActive(true);
    ResetText();
    btnEnter->SetInteractable(true);
    if (scaleTween) scaleTween->Restart();
    ShowPlain(textCost, std::to_string(getCost()));
    for (GameObject* fx : {effect_dragon_1, effect_dragon_2, effect_dragon_3, effect_dragon_4})
        if (fx) fx->SetActive(false);
    // Has to follow the lines above: at the limit, text 3002 replaces the price just written, and
    // the button just enabled is switched off again.
    if (Work().getTotalDragonCount() >= kMaxTotalDragon) {
        ShowText(textCost, 3002);
        btnEnter->SetInteractable(false);
    }
}

void UIDragonDlg::Close() { gameObject()->SetActive(false); }

namespace {
// Abilities with thousands separators, as every other figure.
std::string Count(int64_t n) { return MathUtil::GetlongGoldString(n); }
}  // namespace

// Each source holds its level by value, so a label keeps the old figure until this runs again;
// OnFinished therefore calls it after RaiseDragon. The labels go fire, silver, steel, land, which
// is not the segment order of the wheel.
void UIDragonDlg::ResetText() {
    const WorkManagement& w = Work();
    SetText(textDragon_1, [lv = w.dragon_level_fire] {
        return StringFormat::Format(Text(1367), {lv, Count(Define::GetDragonAbility_Fire(lv))});
    });
    SetText(textDragon_2, [lv = w.dragon_level_silver, hp = w.getMaxHp_Dragon()] {
        return StringFormat::Format(Text(1370), {lv, Count(Define::GetDragonAbility_Sliver(lv)), Count(hp)});
    });
    SetText(textDragon_3, [lv = w.dragon_level_steel] {
        return StringFormat::Format(Text(1369), {lv, Count(Define::GetDragonAbility_Steel(lv))});
    });
    SetText(textDragon_4, [lv = w.dragon_level_land] {
        return StringFormat::Format(Text(1368), {lv, Count(Define::GetDragonAbility_Land(lv))});
    });
}

void UIDragonDlg::OnClickEnter() {
    // Cash equal to the price is enough. With 3 levels owned the price is 3 * 10 + 14 = 44.
    if (GameDataManagement::Instance()->getCash() < getCost()) {
        UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
        return;
    }
    btnEnter->SetInteractable(false);
    m_rotate = engine().random().Range(0, 4);
    const int turns = engine().random().Range(1, 3);
    // Paid when the pointer stops, so a wheel closed mid-spin neither charges nor pays.
    arrow->gameObject()->localRotation = Quat::Identity();
    // Starting from zero makes the resting angle depend on the draw alone. 2 turns and segment 3
    // give 2 * 360 + 3 * 90 = 990 degrees, so the pointer rests at 270.
    arrow->from = {0, 0, 0};
    arrow->to = {0, 0, static_cast<float>(turns * 360 + m_rotate * 90)};
    arrow->Restart();
}

void UIDragonDlg::OnFinished() {
    if (m_rotate == -1) return;
    btnEnter->SetInteractable(true);
    GameObject* const effects[] = {effect_dragon_1, effect_dragon_2, effect_dragon_3, effect_dragon_4};
    if (GameObject* fx = effects[m_rotate >= 0 && m_rotate <= 2 ? m_rotate : 3]) {
        fx->SetActive(false);
        fx->SetActive(true);
        SoundMgr::SetEffectSoundVolume(fx);
    }
    // Kept in a local because m_rotate goes back to -1 before the level is raised; a second finish
    // event for the same spin then stops at the check on top.
    const int32_t segment = m_rotate;
    m_rotate = -1;
    WorkManagement& work = Work();
    work.RaiseDragon(segment);
    ResetText();
    ShowPlain(textCost, std::to_string(getCost()));
    // What the spin gave, said in words: 3208-3211 are the land, steel, silver and fire dragons.
    const int32_t levels[] = {work.dragon_level_land, work.dragon_level_steel, work.dragon_level_silver,
                              work.dragon_level_fire};
    // The levels were read after RaiseDragon, so the notice gives the current one. Segment 2 sends
    // text 3210 with the silver level.
    const int32_t kind = segment >= 0 && segment <= 2 ? segment : 3;
    UIMsgBoxMgr::Instance()->Notice(3208 + kind, {levels[kind]});
}

}  // namespace anvil
