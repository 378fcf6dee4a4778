// WorkManagement: the work (battle) mode's state and numbers. It keeps the enemy level, the two
// levels bought with gold, the hero's weapon slot, the dragon levels and the battle state (saved
// as "workData"), and the battle under way (hit points and three timed buffs, not saved). Every
// combat number comes from here, and the actors call its two hit operations when a blow lands.
#pragma once

#include <cstdint>
#include <string>

#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/XcSingleton.h"

namespace platform {
class Random;
}

namespace anvil {

class InvenData;

class WorkManagement : public InfoManagement, public XcSingleton<WorkManagement> {
public:
    enum class eSTATE : int32_t { READY = 0, BATTLE = 1, RESULT_SUCCESS = 2, RESULT_FAILED = 3 };

    static constexpr float max_buff_time = 7.0f;
    // Twelve hours of the automatic-attack item, in ticks and in seconds.
    static constexpr int64_t kAutoAttackTicks = 432'000'000'000;
    static constexpr int32_t kAutoAttackSeconds = 43200;
    static constexpr const char* kAutoAttackPref = "auto_attack";

    WorkManagement() { m_fileName = save::workData.key; }

    // ---- saved
    int32_t enemy_level = 1;
    int32_t hp_level = 1;
    int32_t cri_level = 1;
    // The inventory slot of the weapon the work mode fights with; -1 for none.
    int32_t selectWeapon_slot = -1;
    int32_t dragon_level_fire = 0;
    int32_t dragon_level_ice = 0;
    int32_t dragon_level_land = 0;
    int32_t dragon_level_silver = 0;
    int32_t dragon_level_steel = 0;
    // ---- not saved
    // The battle under way was started with the automatic button.
    bool isAutomatic = false;

    eSTATE getBattleState() const { return m_battleState; }
    void SetBattleState(eSTATE s) { m_battleState = s; }
    int64_t getHp_enemy() const { return m_hp_enemy; }
    int64_t getHp_player() const { return m_hp_player; }
    int64_t getAttack_buff() const { return m_attack_buff; }
    int64_t getCri_buff() const { return m_cri_buff; }
    int64_t getDef_buff() const { return m_def_buff; }
    float getAttack_time() const { return m_attack_time; }
    float getCri_time() const { return m_cri_time; }
    float getDef_time() const { return m_def_time; }

    // ---- numbers (no side effects)
    int32_t getAttack_player_ori() const;
    bool IsEnableAttackReady() const;
    int64_t GetAttackAmount_player() const;
    int64_t GetAttackAmount_player_buff() const;
    int64_t GetCri_value(int32_t level) const;
    int64_t GetCri_value() const;
    int64_t GetCri_value_max() const;
    int64_t GetCriBuff() const;
    int64_t GetMaxHp_Enemy() const;
    int64_t GetAttackAmount_enemy() const;
    int64_t GetMaxAttackAmount_enemy() const;
    int64_t GetAttackAmount_enemy_buff() const;
    int64_t getMaxHp_Dragon() const;
    int64_t GetMaxHp_Player() const;
    float GetPlayer_hpRate() const;
    float GetEnemy_hpRate() const;
    int64_t GetHpUp_NeedGold() const;
    int64_t GetCri_NeedGold() const;
    int64_t GetReward_Gold() const;
    int64_t GetReward_Gold_Next() const;
    int64_t getTotalDragonCount() const;
    bool IsAuto_attack() const;
    int32_t GetAuto_attack_remainTime() const;

    // ---- operations
    // A fresh battle: full pools, no buffs; the work screen places the actors. Saves nothing.
    void StartBattle();
    // One blow of the hero; ignored outside BATTLE.
    void Attack_enemy();
    // One blow of the enemy; ignored outside BATTLE.
    void Attack_player();
    void SetAttackBuff(int64_t p);
    void SetCriBuff(int64_t p);
    void SetDefBuff(int64_t p);
    void Add_player_hp(int64_t h);
    void Init_Buff();
    // The buff clock, once per frame while the work screen is open.
    void Update(float dt);
    // Ends an automatic-attack item whose twelve hours are over (saves "invenData").
    void Check_Auto_attack_item();

    // The draws of the blows; the engine's unless a test sets its own.
    void SetRandom(platform::Random* random) { m_random = random; }

    void Init() override;
    void ReadData() override;
    void WriteData() override;

private:
    eSTATE m_battleState = eSTATE::READY;
    int64_t m_hp_enemy = 1;
    int64_t m_hp_player = 1;
    int64_t m_attack_buff = 0;
    float m_attack_time = 0;
    int64_t m_cri_buff = 0;
    float m_cri_time = 0;
    int64_t m_def_buff = 0;
    float m_def_time = 0;
    platform::Random* m_random = nullptr;

    const InvenData* AutoAttackItem() const;
    // Ticks since the item was bought; a missing or unreadable start counts as now.
    int64_t AutoAttackElapsedTicks() const;
    // A draw in [0, n); 0 when n <= 0.
    int32_t Draw(int32_t n);
    // The work screen's refreshes, when it exists.
    static void NotifyButtons();
};

}  // namespace anvil
