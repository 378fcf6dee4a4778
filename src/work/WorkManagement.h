// WorkManagement: the work (battle) mode's state and numbers. It keeps the enemy level, the two
// levels bought with gold, the hero's weapon slot, the dragon levels and the battle state (saved
// as "workData"), and the battle under way (hit points and three timed buffs, not saved). Every
// combat number comes from here, and the actors call its two hit operations when a blow lands.
#pragma once

#include <cstdint>
#include <string>

#include "base/XcSingleton.h"
#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "platform/Event.h"

namespace platform {
class Random;
}

namespace anvil {

class InvenData;

class WorkManagement : public FieldManagement<WorkManagement>, public XcSingleton<WorkManagement> {
public:
    enum class eSTATE : int32_t { READY = 0, BATTLE = 1, RESULT_SUCCESS = 2, RESULT_FAILED = 3 };

    static constexpr float max_buff_time = 7.0f;
    // Twelve hours of the automatic-attack item, in ticks and in seconds.
    static constexpr int64_t kAutoAttackTicks = 432'000'000'000;
    static constexpr int32_t kAutoAttackSeconds = 43200;
    static constexpr const char* kAutoAttackPref = "auto_attack";

    // The outcome of a player operation.
    enum class eRESULT {
        done,
        nothing,    // not in the state the operation needs, or at the highest level: no change
        shortGold,  // the purse holds less gold than the price: no change
        shortCash,  // the purse holds less cash than the price: no change (the caller opens the shop)
    };

    WorkManagement() { m_fileName = save::workData.key; }

    // What the screens show, raised by the blows and battles (the screens listen while they live).
    // A fresh battle is set up: the actors are placed anew.
    platform::Event<> onBattleStarted;
    // A blow changed the battle state (won, lost, or a new automatic battle): the buttons follow.
    platform::Event<> onStateChanged;
    // A blow of the hero lands for `damage`, and a critical one carries `extra` besides.
    platform::Event<int64_t> onEnemyHurt;
    platform::Event<int64_t> onCriticalExtra;
    // A blow of the enemy lands for `damage`.
    platform::Event<int64_t> onHeroHurt;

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
    // Cash price of the next dragon spin: 10 for every level owned, plus 14.
    int64_t GetDragonCost() const { return 10 * getTotalDragonCount() + 14; }
    bool IsAuto_attack() const;
    int32_t GetAuto_attack_remainTime() const;

    // ---- operations
    // A fresh battle: full pools, no buffs; the work screen places the actors (onBattleStarted).
    // Saves nothing.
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

    // ---- the player's operations; each saves "gameData" when the purse changed, then "workData"
    // One more health or critical level for its gold price (the screen disables it at the top).
    eRESULT RaiseHpLevel();
    eRESULT RaiseCriLevel();
    // A won battle's reward, GetReward_Gold(), into the purse; ready for the next battle.
    eRESULT ReceiveReward();
    // Gives up the battle under way: it counts as lost.
    eRESULT GiveUp();
    // Closes a lost battle's result: ready again at the same enemy level.
    eRESULT CloseFailure();
    // After a lost battle, back to the first enemy for Define::reset_need_cost cash.
    eRESULT ResetEnemyLevel();
    // The dragon wheel has stopped on `segment` (0 land, 1 steel, 2 silver, 3 and above fire):
    // that dragon rises one level and the spin's price is paid (tested when the spin began).
    void RaiseDragon(int32_t segment);

    // The draws of the blows; the engine's unless a test sets its own.
    void SetRandom(platform::Random* random) { m_random = random; }

    // Only the two bought levels start at 1.
    void Init() override;
    // A file from before the work mode holds only its version: that is a new game here. A battle
    // state missing or not one the game has reads as READY.
    void ReadData() override;

    // The battle state is saved as its number.
    static void Fields(auto& m, auto&& v) {
        v("battleState", m.m_battleState);
        v("enemy_level", m.enemy_level);
        v("hp_level", m.hp_level);
        v("cri_level", m.cri_level);
        v("selectWeapon_slot", m.selectWeapon_slot);
        v("dragon_level_fire", m.dragon_level_fire);
        v("dragon_level_ice", m.dragon_level_ice);
        v("dragon_level_land", m.dragon_level_land);
        v("dragon_level_silver", m.dragon_level_silver);
        v("dragon_level_steel", m.dragon_level_steel);
    }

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
    eRESULT BuyLevel(int64_t price, int32_t& level, int32_t highest);
    void Save(bool purseChanged);
};

// No member names: the state is written and read as its number, with the rules of a 32-bit one.
ANVIL_ENUM_INFO(WorkManagement::eSTATE, "System.Int32");

}  // namespace anvil
