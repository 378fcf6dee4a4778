// The field dragons: their clock, their action by kind, and the heal's floating number.
#include "work/DragonEntity.h"

#include "core/Define.h"
#include "core/SoundMgr.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Widgets.h"
#include "work/BattleActors.h"
#include "work/UIPannelMgr.h"
#include "work/WorkManagement.h"

namespace anvil {
using namespace platform;

namespace {
constexpr Color kHealGreen{0, 1, 0, 1};
}  // namespace

int64_t DragonEntity::Ability(eKIND kind, int32_t level) {
    switch (kind) {
        case eKIND::fire: return Define::GetDragonAbility_Fire(level);
        case eKIND::land: return Define::GetDragonAbility_Land(level);
        case eKIND::silver: return Define::GetDragonAbility_Sliver(level);
        case eKIND::steel: return Define::GetDragonAbility_Steel(level);
        case eKIND::ice: return Define::GetDragonAbility_Ice(level);
    }
    return 0;
}

void DragonEntity::Open(int32_t level) {
    if (attackEffect) attackEffect->SetActive(false);
    m_level = level;
    gameObject()->SetActive(level > 0);
}

void DragonEntity::Start() {
    // The first action comes early; later ones every 6 to 9 seconds.
    m_maxAttackTime = engine().random().Range(1.0f, 5.0f);
    if (attackEffect) attackEffect->SetActive(false);
    m_anim = gameObject()->GetComponent<Animator>();
}

void DragonEntity::Update(float seconds) {
    WorkManagement& work = *WorkManagement::Instance();
    // The clock runs only while both sides still stand in a battle, and carries over to the next.
    if (work.getBattleState() != WorkManagement::eSTATE::BATTLE || work.getHp_enemy() <= 0 ||
        work.getHp_player() <= 0)
        return;
    if (Animator* anim = m_anim.Get()) anim->SetBool("Attack", false);
    m_attackTime += BattleSeconds(seconds);
    if (cooldownRing) cooldownRing->fillAmount = m_maxAttackTime > 0 ? m_attackTime / m_maxAttackTime : 1;
    if (m_attackTime > m_maxAttackTime) Act();
}

void DragonEntity::Act() {
    m_attackTime = 0;
    m_maxAttackTime = engine().random().Range(6.0f, 9.0f);
    if (attackEffect) {
        // Off and on: the effect plays from its start.
        attackEffect->SetActive(false);
        attackEffect->SetActive(true);
        SoundMgr::SetEffectSoundVolume(attackEffect);
    }
    if (Animator* anim = m_anim.Get()) anim->SetBool("Attack", true);
    WorkManagement& work = *WorkManagement::Instance();
    const int64_t amount = Ability(kind, m_level);
    switch (kind) {
        case eKIND::fire: work.SetAttackBuff(amount); break;
        case eKIND::land: work.SetCriBuff(amount); break;
        case eKIND::steel: work.SetDefBuff(amount); break;
        case eKIND::silver:
            work.Add_player_hp(amount);
            if (UIPannelMgr* panels = UIPannelMgr::Instance())
                panels->Create_player("hp", amount, kHealGreen);
            break;
        case eKIND::ice: break;  // shows its action and changes nothing
    }
}

}  // namespace anvil
