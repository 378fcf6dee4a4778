// The work panel: starting, giving up and finishing battles, the level-ups, and the battle's
// numbers on screen.
#include "work/UIWorkDlg.h"

#include "base/ResUtil.h"
#include "core/Define.h"
#include "core/GameDataManagement.h"
#include "core/InvenManagement.h"
#include "core/MathUtil.h"
#include "core/SoundMgr.h"
#include "core/StringFormat.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "store/UIInappDlg.h"
#include "tables/EtcTable.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIList.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"
#include "ui/UITalkText.h"
#include "work/ActorPuppet.h"
#include "work/BattleActors.h"
#include "work/DragonEntity.h"
#include "work/UIPannelMgr.h"
#include "work/WorkManagement.h"

namespace anvil {
using namespace platform;

namespace {

using eSTATE = WorkManagement::eSTATE;

WorkManagement& Work() { return *WorkManagement::Instance(); }
GameDataManagement& Purse() { return *GameDataManagement::Instance(); }
std::string Text(int32_t n) { return Tables::Get<StringTable>().GetText(n); }
// In this namespace plain Text names the function above, so the label type needs its platform::
// prefix.
void SetText(platform::Text* t, TextSource s) { ShowText(t, std::move(s)); }
// Accepts null, and calls SetActive only on a real change, so the repeated refreshes of
// ResetBattleState do not switch an object that is already right.
void Show(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}
void Show(Component* c, bool on) {
    if (c) Show(c->gameObject(), on);
}
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

// The panel's own texts.
constexpr int32_t kTextAttack = 3300, kTextAttackBuff = 3301;
constexpr int32_t kTextCri = 3302, kTextCriBuff = 3303;
constexpr int32_t kTextEnemyHits = 3304, kTextEnemyHitsBuff = 3305;
constexpr int32_t kTextLevel = 3306, kTextLevelMax = 3307, kTextEnemyLevel = 3308;
constexpr int32_t kTalkBattle = 3310, kTalkAutoBattle = 3311, kTalkAutoItemBattle = 3312;
constexpr int32_t kTalkWon = 3313, kTalkLost = 3314;

// Calls Open even when the same line is already being said, unlike SayStateLine, which compares
// first. A refused click therefore gets its answer each time.
void SayLine(UITalkText* talk, int32_t text) {
    if (talk) talk->Open([text] { return Text(text); });
}

// Every number on the panel is written with separators.
std::string Num(int64_t n) { return MathUtil::GetlongGoldString(n); }
std::string Level(int32_t lv) { return StringFormat::Format(Text(kTextLevel), {Num(lv)}); }

// A missing actor, one without an Alive and a dead one all count as fallen. Callers that must tell
// a first actor from a successor test the pointer itself.
bool Fallen(Component* actor) {
    const Alive* alive = actor ? actor->gameObject()->GetComponent<Alive>() : nullptr;
    return !alive || alive->IsDead();
}

// The weapon in the hero's hand is the chosen one, in its band's picture.
void HoldChosenWeapon(Component* hero) {
    auto* puppet = hero->gameObject()->GetComponent<ActorPuppet>();
    if (!puppet) return;
    // A negative slot means no choice. That, an empty slot and a stack with a count of 0 each end
    // in a null record, and the puppet is then given a null sprite.
    const int32_t chosen = Work().selectWeapon_slot;
    const InvenData* slot = chosen >= 0 ? InvenManagement::Instance()->GetItem_SlotIdx(chosen) : nullptr;
    const ItemRecord* record =
        slot && slot->count > 0 ? Define::GetStgItemRecord(slot->strengthenGrade) : nullptr;
    puppet->SetWeapon(record ? hero->engine().resources().FindSprite(record->path) : nullptr);
}

// Where `place` is seen from `anchor`: the same while the panel slides in (both move together).
platform::Vec3 Offset(GameObject* place, GameObject* anchor) {
    if (!place || !anchor) return {};
    return place->WorldPosition() - anchor->WorldPosition();
}

platform::Vec3 LocalOf(Component* actor) { return actor->gameObject()->localPosition; }

void DestroyActor(Component* c) {
    if (c) c->engine().Destroy(c->gameObject());
}

// Places a new actor under its anchor at the scale of the field.
void Attach(GameObject* actor, GameObject* anchor) {
    if (!anchor) return;
    // The parent comes first because the position and scale below are relative to it. The makers
    // write their own offset after this call, since it resets the position to zero.
    actor->SetParent(anchor);
    actor->localPosition = {0, 0, 0};
    actor->localScale = {50, 50, 1};
}

}  // namespace

// One template serves 15 levels: level 14 gives 0, level 15 gives 1. Levels past the last band
// keep the last template, so level 47 with 3 templates gives 3 and is cut to 2. An empty list also
// gives 0, so the caller must check for that before indexing, as MakeEnemy does.
size_t UIWorkDlg::EnemyTemplateIndex(int32_t enemyLevel, size_t templates) {
    if (templates == 0) return 0;
    const size_t i = enemyLevel > 0 ? static_cast<size_t>(enemyLevel / 15) : 0;
    return i < templates ? i : templates - 1;
}

void UIWorkDlg::Awake() {
    MonoSingletonBase<UIWorkDlg>::Awake();
    Weak<UIWorkDlg> self(this);
    // Registers the handler through a weak handle, so a click after the panel is gone does
    // nothing. The inner lambda copies what it needs because it outlives this local helper. A
    // button that is not set is skipped.
    auto wire = [&](Button* b, void (UIWorkDlg::*handler)(), bool sound) {
        if (!b) return;
        b->onClick.AddListener([self, handler] {
            if (self) (self.Get()->*handler)();
        });
        if (sound) b->onClick.AddListener([] { SoundMgr::Instance()->PlayBtnSound(); });
    };
    wire(btnClick, &UIWorkDlg::OnClick, true);
    wire(btnAutoAttack, &UIWorkDlg::OnClick_auto, true);
    wire(btnAction, &UIWorkDlg::OnClickAction, false);  // pressed in bursts: no click sound
    wire(btnHpLevel, &UIWorkDlg::OnClick_hp, true);
    wire(btnCriLevel, &UIWorkDlg::OnClick_Cri, true);
    wire(btnReceive, &UIWorkDlg::OnClickReceive, true);
    wire(btnResetEntityLevel_1, &UIWorkDlg::OnClickFailed, true);
    wire(btnFailed, &UIWorkDlg::OnClickFailed_result, true);
    wire(btnResetEntityLevel, &UIWorkDlg::OnClickResetEntityLevel, true);
    WorkManagement& work = Work();
    // The actors are made in answer to this event and not in the click handlers, which just ask
    // WorkManagement to start. The ids are kept so that OnDestroy can take both listeners off
    // again.
    m_onBattleStarted = work.onBattleStarted.AddListener([self] {
        if (self) self->StartBattle();
    });
    m_onStateChanged = work.onStateChanged.AddListener([self] {
        if (self) self->ResetData();
    });
}

void UIWorkDlg::OnDestroy() {
    if (!WorkManagement::Exists()) return;
    Work().onBattleStarted.RemoveListener(m_onBattleStarted);
    Work().onStateChanged.RemoveListener(m_onStateChanged);
}

void UIWorkDlg::Start() {
    // Without a UIPannelMgr the panel still works; the enemy is just not shaken on a critical
    // extra. No id is kept for this listener: the weak handle turns it into a no-op once the panel
    // is gone.
    if (UIPannelMgr* panels = UIPannelMgr::Instance()) {
        Weak<UIWorkDlg> self(this);
        panels->onCritical.AddListener([self] {
            if (self) self->OnCriticalHit();
        });
    }
    ResetButtons();
    ResetBattleState();
}

void UIWorkDlg::OnCriticalHit() {
    MinionEntity* enemy = m_selectEntity.Get();
    if (!enemy) return;
    if (auto* puppet = enemy->gameObject()->GetComponent<ActorPuppet>()) puppet->Shake();
}

bool UIWorkDlg::isOpen() const { return gameObject()->activeSelf(); }

void UIWorkDlg::Open() {
    gameObject()->SetActive(true);
    WorkManagement& work = Work();
    // An unowned dragon, level 0, gets an empty label instead of a level text.
    auto dragon = [](platform::Text* label, int32_t level) {
        SetText(label, [level] { return level > 0 ? Level(level) : std::string(); });
    };
    dragon(text_fire, work.dragon_level_fire);
    dragon(text_ice, work.dragon_level_ice);
    dragon(text_land, work.dragon_level_land);
    dragon(text_silver, work.dragon_level_silver);
    dragon(text_steel, work.dragon_level_steel);
    for (DragonEntity* d : dragonEntityList) {
        if (!d) continue;
        // The label and the field dragon take the same level, and DragonEntity::Open hides a
        // dragon at level 0. A new kind needs a case here as well as a label above.
        switch (d->kind) {
            case DragonEntity::eKIND::fire: d->Open(work.dragon_level_fire); break;
            case DragonEntity::eKIND::land: d->Open(work.dragon_level_land); break;
            case DragonEntity::eKIND::silver: d->Open(work.dragon_level_silver); break;
            case DragonEntity::eKIND::steel: d->Open(work.dragon_level_steel); break;
            case DragonEntity::eKIND::ice: d->Open(work.dragon_level_ice); break;
        }
    }
    // Comes before IsAuto_attack is asked, so that the button and the text below go by the outcome
    // of this check.
    work.Check_Auto_attack_item();
    if (work.IsAuto_attack()) {
        // With the item the hero strikes without the 3 second wait, so the presses that shorten
        // that wait have no use.
        if (btnAction) btnAction->SetInteractable(false);
        // The remaining time is captured now and is not refreshed by Update; the label moves on at
        // the next Open.
        SetText(textActionRemainTime, [left = work.GetAuto_attack_remainTime()] {
            return StringFormat::Format(Text(1334), {MathUtil::GetHour(left)});
        });
    } else {
        // Needed as well as the branch above: the button would otherwise stay disabled from an
        // earlier Open with the item active.
        if (btnAction) btnAction->SetInteractable(true);
        ShowText(textActionRemainTime, 1328);
    }
    if (equipListDlg) equipListDlg->Open();
    // Both halves: the level rows' texts follow a language chosen while the panel was away.
    ResetButtons();
    ResetBattleState();
}

void UIWorkDlg::Close() { gameObject()->SetActive(false); }

void UIWorkDlg::ResetData() {
    ResetButtons();
    ResetBattleState();
}

// Replaces the hero: the old one is destroyed first, so a caller that wants its position must read
// it before. If creation fails, m_heroEntity stays null, which Fallen counts as fallen, and the
// next StageActors tries again.
HeroEntity* UIWorkDlg::MakeHero(Vec3 offset) {
    WorkManagement& work = Work();
    DestroyActor(m_heroEntity.Get());
    m_heroEntity.Reset();
    GameObject* hero = ResUtil::CreateObject(playerObject, playerPosition);
    if (!hero) return nullptr;
    Attach(hero, playerPosition);
    // Written after Attach, which sets the position to zero. An offset of zero is the anchor
    // itself, the edge from which an actor walks in.
    hero->localPosition = offset;
    HeroEntity* heroEntity = hero->GetComponent<HeroEntity>();
    if (!heroEntity) {
        Log::Error("UIWorkDlg::StartBattle()[ no HeroEntity");
        return nullptr;
    }
    m_heroEntity = heroEntity;
    // This hp decides whether the actor counts as alive. The figures on the bars are read from
    // WorkManagement instead.
    if (Alive* alive = hero->GetComponent<Alive>()) alive->SetHP(work.GetMaxHp_Player());
    HoldChosenWeapon(heroEntity);
    return heroEntity;
}

// Works like MakeHero, with the template chosen by the enemy's level. The index can be used
// directly because the empty list is turned away first and EnemyTemplateIndex stays within the
// size.
MinionEntity* UIWorkDlg::MakeEnemy(Vec3 offset) {
    DestroyActor(m_selectEntity.Get());
    m_selectEntity.Reset();
    if (enemyObject.empty()) {
        Log::Error("UIWorkDlg::StartBattle()[ no MinionEntity");
        return nullptr;
    }
    const size_t index = EnemyTemplateIndex(Work().enemy_level, enemyObject.size());
    GameObject* enemy = ResUtil::CreateObject(enemyObject[index]);
    if (!enemy) return nullptr;
    MinionEntity* minionEntity = enemy->GetComponent<MinionEntity>();
    if (!minionEntity) {
        Log::Error("UIWorkDlg::StartBattle()[ no MinionEntity");
        // The object exists but cannot serve as an enemy, and m_selectEntity does not hold it, so
        // it is removed here or it would stay in the scene.
        engine().Destroy(enemy);
        return nullptr;
    }
    m_selectEntity = minionEntity;
    // Remembered so that StartBattle and StageActors can tell whether the enemy on the field still
    // fits the current level.
    m_enemyTemplate = index;
    Attach(enemy, enemyPosition);
    enemy->localPosition = offset;
    return minionEntity;
}

// Both actors are made anew for each battle. Their places are read first, because MakeHero and
// MakeEnemy destroy the old ones, and the targets are set last, when both exist. If either cannot
// be made, the method stops and no targets are set.
void UIWorkDlg::StartBattle() {
    // Actors standing on the field fight from where they stand; fallen or missing ones come in
    // from the edges.
    HeroEntity* old = m_heroEntity.Get();
    const Vec3 heroFrom = Fallen(old) ? Vec3{} : LocalOf(old);
    MinionEntity* oldEnemy = m_selectEntity.Get();
    // An enemy of another template does not count as standing. Going from level 14 to 15 changes
    // the index from 0 to 1, so the new enemy starts at its anchor and walks in.
    const bool enemyStands =
        !Fallen(oldEnemy) && m_enemyTemplate == EnemyTemplateIndex(Work().enemy_level, enemyObject.size());
    const Vec3 enemyFrom = enemyStands ? LocalOf(oldEnemy) : Vec3{};

    HeroEntity* heroEntity = MakeHero(heroFrom);
    if (!heroEntity) return;
    GameObject* hero = heroEntity->gameObject();
    // Facing the foe: a walk from the edge turns them so too, one from where they stand does not.
    if (auto* visual = hero->GetComponent<VisualController>()) visual->FaceRight();
    // Command_WalkTo takes a world position, while the starting offset given to MakeHero is local
    // to the anchor.
    if (auto* c = hero->GetComponent<CharController>(); c && playerPosition_battle)
        c->Command_WalkTo(playerPosition_battle->WorldPosition());
    MinionEntity* minionEntity = MakeEnemy(enemyFrom);
    if (!minionEntity) return;
    GameObject* enemy = minionEntity->gameObject();
    if (auto* visual = enemy->GetComponent<VisualController>()) visual->FaceLeft();
    if (auto* c = enemy->GetComponent<CharController>(); c && enemyPosition_batlle)
        c->Command_WalkTo(enemyPosition_batlle->WorldPosition());
    // Crossed over: each clock gets the other actor's Alive.
    minionEntity->SetTarget(hero->GetComponent<Alive>());
    heroEntity->SetTarget(enemy->GetComponent<Alive>());
}

// Fills the field between battles. A living hero, and a living enemy of the right template, are
// kept as they are; the others are replaced. It can run on each refresh in READY without
// restarting anyone's walk.
void UIWorkDlg::StageActors() {
    const size_t index = EnemyTemplateIndex(Work().enemy_level, enemyObject.size());
    // A fallen actor's successor walks in from its edge, as in a battle; a first one just stands
    // (placed by its anchor: the panel may still be sliding in).
    auto stand = [](Component* actor, GameObject* place, bool walk, bool faceLeft) {
        GameObject* o = actor->gameObject();
        if (auto* c = o->GetComponent<CharController>(); c && place && walk)
            c->Command_WalkTo(place->WorldPosition());
        if (auto* visual = o->GetComponent<VisualController>()) visual->Face(faceLeft);
    };
    HeroEntity* hero = m_heroEntity.Get();
    if (Fallen(hero)) {
        // Taken before hero is overwritten. With no earlier hero the new one is placed straight at
        // the battle position; after a fallen one it starts at the anchor and walks.
        const bool first = !hero;
        hero = MakeHero(first ? Offset(playerPosition_battle, playerPosition) : Vec3{});
        if (hero) stand(hero, playerPosition_battle, !first, false);
    } else {
        // Fallen returned false, so hero is not null here, which HoldChosenWeapon relies on.
        HoldChosenWeapon(hero);  // the choice may have changed since
    }
    MinionEntity* enemy = m_selectEntity.Get();
    // A living enemy is replaced too when the level has moved to another band. As one was there
    // before, its successor walks in.
    if (Fallen(enemy) || m_enemyTemplate != index) {
        const bool first = !enemy;
        enemy = MakeEnemy(first ? Offset(enemyPosition_batlle, enemyPosition) : Vec3{});
        if (enemy) stand(enemy, enemyPosition_batlle, !first, true);
    }
    // Nobody to fight yet.
    if (hero) hero->SetTarget(nullptr);
    if (enemy) enemy->SetTarget(nullptr);
}

void UIWorkDlg::OnClick() {
    WorkManagement& work = Work();
    // A click that arrives after the state has left READY is ignored, so a battle under way is not
    // started a second time.
    if (work.getBattleState() != eSTATE::READY) return;
    if (!work.IsEnableAttackReady()) {
        SayLine(talkText, 1322);
        return;
    }
    // Cleared before the start, so that whatever runs during StartBattle already sees a battle
    // begun by hand.
    work.isAutomatic = false;
    work.StartBattle();
    Show(btnClick, false);
    Show(btnAutoAttack, false);
    Show(battle_image, true);
    ResetBattleState();
}

void UIWorkDlg::OnClick_auto() {
    WorkManagement& work = Work();
    if (work.getBattleState() != eSTATE::READY) return;
    // Only that a slot is chosen: a weapon sold since still starts (and strikes with 0).
    if (work.selectWeapon_slot < 0) {
        SayLine(talkText, 1322);
        return;
    }
    work.StartBattle();
    // Set once StartBattle has returned. The ResetBattleState below then reads the flag, and
    // SayStateLine picks the automatic line.
    work.isAutomatic = true;
    Show(btnClick, false);
    Show(btnAutoAttack, false);
    Show(battle_image, true);
    ResetBattleState();
}

void UIWorkDlg::OnClickAction() {
    if (Work().getBattleState() != eSTATE::BATTLE) return;
    // Each press counts as one more second of waiting. With 0.5 seconds waited, three presses make
    // 3.5, past the hero's 3 second wait. The blow itself is left to the hero's own clock.
    if (HeroEntity* hero = m_heroEntity.Get()) hero->idleTime += 1.0f;
}

void UIWorkDlg::OnClick_hp() {
    // Results other than done are passed over without a refresh, here and in the handlers like it.
    if (Work().RaiseHpLevel() == WorkManagement::eRESULT::done) ResetData();
}

void UIWorkDlg::OnClick_Cri() {
    if (Work().RaiseCriLevel() == WorkManagement::eRESULT::done) ResetData();
}

void UIWorkDlg::OnClickReceive() {
    // Read before ReceiveReward, so the line below names the sum that was on offer when the button
    // was pressed.
    const int64_t reward = Work().GetReward_Gold();
    if (Work().ReceiveReward() != WorkManagement::eRESULT::done) return;
    // Comes before the receipt is said: this refresh speaks the line of the new state, which would
    // otherwise replace the receipt.
    ResetData();
    if (talkText)
        talkText->Open([reward] { return StringFormat::Format(Text(1014), {MathUtil::GetMoney(reward)}); });
}

void UIWorkDlg::OnClickFailed() {
    if (Work().GiveUp() == WorkManagement::eRESULT::done) ResetData();
}

void UIWorkDlg::OnClickFailed_result() {
    if (Work().CloseFailure() == WorkManagement::eRESULT::done) ResetData();
}

void UIWorkDlg::OnClickResetEntityLevel() {
    // The box only asks. The reset is done in OnEventResetEntityLevel_ok, which goes by the result
    // WorkManagement returns at that time, as things may have changed while the box was open.
    if (Work().getBattleState() != eSTATE::RESULT_FAILED) return;
    UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "",
                                        StringFormat::Format(Text(1331), {Define::reset_need_cost}),
                                        WeakCall(this, &UIWorkDlg::OnEventResetEntityLevel_ok));
}

void UIWorkDlg::OnEventResetEntityLevel_ok() {
    switch (Work().ResetEnemyLevel()) {
        case WorkManagement::eRESULT::done: ResetData(); break;
        // Short of cash leads to the shop page for cash. The panel is not refreshed, and the
        // player has to ask for the reset again.
        case WorkManagement::eRESULT::shortCash: UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH); break;
        default: break;
    }
}

void UIWorkDlg::ResetButtons() {
    WorkManagement& work = Work();
    const EtcTable& etc = Tables::Get<EtcTable>();
    // Fills one level-up row. At the highest level the button is disabled and the level text
    // changes to kTextLevelMax: with a limit of 50, level 49 can still be raised and 50 cannot.
    // Too little gold does not disable the button; that shows in the price colour alone.
    auto row = [](Button* btn, platform::Text* level, platform::Text* dest, platform::Text* cost,
                  int64_t price, TextSource description, int32_t lv, int32_t highest) {
        SetText(cost, [price] { return MathUtil::GetMoney(price); });
        SetText(dest, std::move(description));
        const bool more = lv < highest;
        if (btn) btn->SetInteractable(more);
        SetText(level, [more, lv] {
            return StringFormat::Format(Text(more ? kTextLevel : kTextLevelMax), {Num(lv)});
        });
    };
    // 25 here and 30 in the next row are keys into EtcTable, not the limits themselves.
    row(
        btnHpLevel, textHpLevel, textHpLevel_dest, textHpLevel_cost, work.GetHpUp_NeedGold(),
        [hp = work.GetMaxHp_Player()] { return StringFormat::Format(Text(1320), {MathUtil::GetMoney(hp)}); },
        work.hp_level, etc.GetInt(25));
    // The critical description arrives filled with the range; its {0} is the lower end again.
    row(
        btnCriLevel, textCriLevel, textCriLevel_dest, textCriLevel_cost, work.GetCri_NeedGold(),
        [low = work.GetCri_value(), high = work.GetCri_value_max()] {
            const std::string cri = StringFormat::Format(Text(1321), {Num(low), Num(high)});
            return StringFormat::Format(cri, {MathUtil::GetMoney(low)});
        },
        work.cri_level, etc.GetInt(30));
    ShowPrices();
}

void UIWorkDlg::ShowPrices() {
    // Gold equal to the price counts as enough. Only the colours change here, which lets Update
    // call this each frame without rewriting the price texts.
    const int64_t gold = Purse().getGold();
    if (textHpLevel_cost)
        textHpLevel_cost->color = gold < Work().GetHpUp_NeedGold() ? shortageColor : priceColor;
    if (textCriLevel_cost)
        textCriLevel_cost->color = gold < Work().GetCri_NeedGold() ? shortageColor : priceColor;
}

void UIWorkDlg::SayStateLine() {
    if (!talkText) return;
    WorkManagement& work = Work();
    TextSource line;
    switch (work.getBattleState()) {
        case eSTATE::READY: {
            // 1322 is also the answer OnClick gives when the hero is not ready, so the standing
            // line and the refusal agree.
            const int32_t text = work.IsEnableAttackReady() ? 1326 : 1322;
            line = [text] { return Text(text); };
            break;
        }
        case eSTATE::BATTLE: {
            // The order decides when both hold: a battle started as automatic gets its own line
            // even if the item is active too.
            const int32_t text = work.isAutomatic       ? kTalkAutoBattle
                                 : work.IsAuto_attack() ? kTalkAutoItemBattle
                                                        : kTalkBattle;
            line = [text] { return Text(text); };
            break;
        }
        case eSTATE::RESULT_SUCCESS:
            line = [gold = work.GetReward_Gold()] {
                return StringFormat::Format(Text(kTalkWon), {MathUtil::GetMoney(gold)});
            };
            break;
        case eSTATE::RESULT_FAILED: line = [] { return Text(kTalkLost); }; break;
    }
    // A refresh in the same state (a level bought, a weapon chosen) lets the line being said go on.
    if (line && line() != talkText->fullText()) talkText->Open(std::move(line));
}

// Brings the widgets in line with the current state. It works from that state alone and not from
// what was shown before, so the click handlers, the events and Open can call it in any order.
void UIWorkDlg::ResetBattleState() {
    WorkManagement& work = Work();
    const eSTATE state = work.getBattleState();
    Show(btnClick, state == eSTATE::READY);
    Show(btnAutoAttack, state == eSTATE::READY);
    // The action and give-up buttons serve only a battle under way.
    Show(btnAction, state == eSTATE::BATTLE);
    Show(btnResetEntityLevel_1, state == eSTATE::BATTLE);
    ShowText(textReceive_dest, 1323);
    Show(btnReceive, state == eSTATE::RESULT_SUCCESS);
    if (btnReceive) btnReceive->SetInteractable(state == eSTATE::RESULT_SUCCESS);
    Show(alarm_receive, state == eSTATE::RESULT_SUCCESS);
    if (alarm_receive) SoundMgr::SetEffectSoundVolume(alarm_receive);
    const size_t enemy = EnemyTemplateIndex(work.enemy_level, enemyObject.size());
    // enemyName runs parallel to enemyObject and is read with the same index. A missing entry or a
    // 0 means no name, and the plain level text is shown.
    SetText(textLevel_enemy, [name = enemy < enemyName.size() ? enemyName[enemy] : 0, lv = work.enemy_level] {
        return name ? StringFormat::Format(Text(kTextEnemyLevel), {Text(name), Num(lv)}) : Level(lv);
    });
    Show(failedObject, state == eSTATE::RESULT_FAILED);
    if (failedObject) SoundMgr::SetEffectSoundVolume(failedObject);
    switch (state) {
        case eSTATE::READY:
            // Only READY restocks the field. In the two result states the actors stay as the
            // battle left them, and in BATTLE the method StartBattle provides them.
            StageActors();
            SetText(textReceive_cost,
                    [gold = work.GetReward_Gold_Next()] { return MathUtil::GetMoney(gold); });
            break;
        case eSTATE::BATTLE:
            SetText(textReceive_cost,
                    [gold = work.GetReward_Gold_Next()] { return MathUtil::GetMoney(gold); });
            Show(battle_image, true);
            break;
        case eSTATE::RESULT_SUCCESS:
            // After a win this is the reward waiting to be collected; the other three states show
            // GetReward_Gold_Next.
            SetText(textReceive_cost, [gold = work.GetReward_Gold()] { return MathUtil::GetMoney(gold); });
            break;
        case eSTATE::RESULT_FAILED:
            SetText(textReceive_cost,
                    [gold = work.GetReward_Gold_Next()] { return MathUtil::GetMoney(gold); });
            break;
    }
    SayStateLine();
    // Outside a battle Update leaves the bars alone, so they are set here: the hero at full
    // health, 500 as "500/500", and the enemy's figures hidden.
    if (state != eSTATE::BATTLE) {
        const std::string max = Num(work.GetMaxHp_Player());
        ShowPlain(textHp_player, StringFormat::Format("{0}/{0}", {max}));
        if (imageHp_player) imageHp_player->fillAmount = 1;
        ShowPlain(textHp_enemy,
                  "???"
                  "/???");
        if (imageHp_enemey) imageHp_enemey->fillAmount = 1;
        Show(battle_image, false);
    }
}

void UIWorkDlg::Update(float seconds) {
    WorkManagement& work = Work();
    // The panel hands WorkManagement its time, capped at 0.1 seconds a frame like the dragons'
    // clocks, so they slow down together in a stall. It comes first so that the state and figures
    // read below are those after this step.
    work.Update(BattleSeconds(seconds));
    if (work.getBattleState() == eSTATE::BATTLE) {
        ShowPlain(textHp_player,
                  StringFormat::Format("{0}/{1}", {Num(work.getHp_player()), Num(work.GetMaxHp_Player())}));
        // The text and the bar are read in the same frame, so they agree.
        if (imageHp_player) imageHp_player->fillAmount = work.GetPlayer_hpRate();
        ShowPlain(textHp_enemy,
                  StringFormat::Format("{0}/{1}", {Num(work.getHp_enemy()), Num(work.GetMaxHp_Enemy())}));
        if (imageHp_enemey) imageHp_enemey->fillAmount = work.GetEnemy_hpRate();
    }
    const int64_t cri = work.GetCri_value(), criMax = work.GetCri_value_max();
    if (textAttack_enemy) {
        // The hero's defence buff is shown on the enemy's attack, the figure it bears on. Without
        // a buff extra is 0 and the shorter text leaves it out.
        const bool buff = work.getDef_buff() > 0;
        textAttack_enemy->color = buff ? kRed : kWhite;
        SetText(textAttack_enemy, [lo = work.GetAttackAmount_enemy(), hi = work.GetMaxAttackAmount_enemy(),
                                   extra = buff ? work.GetAttackAmount_enemy_buff() : 0, buff] {
            return buff ? StringFormat::Format(Text(kTextEnemyHitsBuff), {Num(lo), Num(hi), Num(extra)})
                        : StringFormat::Format(Text(kTextEnemyHits), {Num(lo), Num(hi)});
        });
    }
    if (textCri) {
        const bool buff = work.getCri_buff() > 0;
        textCri->color = buff ? kGreen : kWhite;
        // The values are captured, not read inside the source, so the text keeps the figures of
        // this frame until the next Update replaces it.
        SetText(textCri, [cri, criMax, extra = buff ? work.GetCriBuff() : 0, buff] {
            return buff ? StringFormat::Format(Text(kTextCriBuff), {Num(cri), Num(criMax), Num(extra)})
                        : StringFormat::Format(Text(kTextCri), {Num(cri), Num(criMax)});
        });
    }
    if (textAttack_player) {
        // Same pattern as the two above: the buff decides the colour, the text and whether the
        // extra amount is asked for at all.
        const bool buff = work.getAttack_buff() > 0;
        textAttack_player->color = buff ? kGreen : kWhite;
        SetText(textAttack_player, [attack = work.GetAttackAmount_player(),
                                    extra = buff ? work.GetAttackAmount_player_buff() : 0, buff] {
            return buff ? StringFormat::Format(Text(kTextAttackBuff), {Num(attack), Num(extra)})
                        : StringFormat::Format(Text(kTextAttack), {Num(attack)});
        });
    }
    // The purse changes under the panel (castles, the shop): the prices follow it.
    ShowPrices();
}

}  // namespace anvil
