// The work mode's rules: combat numbers, the two blows, buffs, the automatic-attack item and the
// "workData" save keys.
#include "work/WorkManagement.h"

#include <charconv>

#include "core/Define.h"
#include "core/GameDataManagement.h"
#include "core/InvenManagement.h"
#include "core/ServerMgr.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "tables/EtcTable.h"
#include "tables/Tables.h"

namespace anvil {

namespace {

// Runs one battle at a time on m_battleState: StartBattle fills both healths, Attack_enemy and
// Attack_player take turns lowering them until one reaches zero, and the result state then waits
// for a player operation that returns it to READY. Nearly all numbers are worked out on demand
// from the levels, the chosen weapon slot, the buffs and the EtcTable tunables, so a raised level
// counts at the next call. Listeners learn of blows and endings through events, and lasting
// changes are handed to ServerMgr by save key. Sums of money and damage go through wrapping
// helpers.
const EtcTable& Etc() { return Tables::Get<EtcTable>(); }
int64_t E(int32_t n) { return Etc().GetLong(n); }
int32_t Ei(int32_t n) { return Etc().GetInt(n); }
// The division comes last and drops the fraction: 30 percent of 14 is 420 / 100 = 4.
int64_t Percent(int64_t x, int64_t p) {
    // Wraps like the rest of the money arithmetic instead of overflowing.
    return static_cast<int64_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(p)) / 100;
}
// hi - lo of two values cut to 32 bits, in 32-bit arithmetic that wraps.
int32_t Span32(int64_t lo, int64_t hi) {
    // Subtracting as unsigned keeps an overflow defined, which signed subtraction would not. For
    // 300 and 500 the span is 200, ready to be passed to Draw.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(hi)) -
                                static_cast<uint32_t>(static_cast<int32_t>(lo)));
}
int64_t Add(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// The enemy's health and blows bend upward once every `rate` levels. Bending every few levels, the
// health grows with the square of the level like the reward, so the gold of a fight only follows
// the hero's damage and falls far behind the strengthening prices; the rates are data so that
// the sheet can keep both curves straight (data/README.md, "Work mode"). A rate that is not
// positive would divide by zero: it counts as the curves the game started with (health every 3
// levels, blows every 2), with one log line.
constexpr int32_t kEnemyHpRate = 35;
constexpr int32_t kEnemyBlowRate = 36;
// Each of the two rates has its own flag, because this is called whenever an enemy number is
// needed and would otherwise fill the log.
int64_t EnemyRate(int32_t tunable, int64_t fallback) {
    const int64_t rate = E(tunable);
    if (rate > 0) return rate;
    static bool logged[2] = {false, false};
    bool& once = logged[tunable == kEnemyHpRate ? 0 : 1];
    if (!once) {
        once = true;
        platform::Log::Error("WorkManagement::EnemyRate()[ rate <= 0 : " + std::to_string(tunable));
    }
    return fallback;
}

}  // namespace

// ---- numbers

int32_t WorkManagement::getAttack_player_ori() const {
    // A negative slot means that no weapon is chosen. That, an empty slot, a wrong item type or a
    // count of zero all give attack 0 instead of failing.
    if (selectWeapon_slot < 0) return 0;
    const InvenData* slot = InvenManagement::Instance()->GetItem_SlotIdx(selectWeapon_slot);
    if (!slot) return 0;
    const ItemRecord* record = slot->getItemRecord();
    if (!record || record->type != eITEM_TYPE::weapon || slot->count <= 0) return 0;
    const int32_t g = slot->strengthenGrade;
    // Every five full grades add one extra point through integer division: grade 4 gives 4, grade
    // 5 gives 6, grade 12 gives 14.
    return g + g / 5;
}

// Makes the same checks as getAttack_player_ori, but is not the same as attack above zero: a
// weapon of grade 0 is ready although its attack is 0.
bool WorkManagement::IsEnableAttackReady() const {
    if (selectWeapon_slot < 0) return false;
    const InvenData* slot = InvenManagement::Instance()->GetItem_SlotIdx(selectWeapon_slot);
    if (!slot) return false;
    const ItemRecord* record = slot->getItemRecord();
    return record && record->type == eITEM_TYPE::weapon && slot->count > 0;
}

int64_t WorkManagement::GetAttackAmount_player_buff() const {
    return m_attack_buff > 0 ? Percent(getAttack_player_ori(), m_attack_buff) : 0;
}

// With attack 14 and a 30 percent buff the blow is 14 + 4 = 18.
int64_t WorkManagement::GetAttackAmount_player() const {
    return Add(getAttack_player_ori(), GetAttackAmount_player_buff());
}

// The weapon's attack enters without the attack buff, so only the critical buff can raise this
// value.
int64_t WorkManagement::GetCri_value(int32_t level) const {
    return Add(Define::GetLevelup_normal(int64_t{level}, E(26), E(27)), getAttack_player_ori());
}

int64_t WorkManagement::GetCri_value() const {
    const int64_t v = GetCri_value(cri_level);
    return Add(v, Percent(v, m_cri_buff));
}

// The buff is added once, not doubled with the base. With a base of 200 and a 50 percent buff the
// lower bound is 300 and this one 500, so the span stays equal to the base.
int64_t WorkManagement::GetCri_value_max() const {
    const int64_t v = GetCri_value(cri_level);
    return Add(Add(v, v), Percent(v, m_cri_buff));
}

int64_t WorkManagement::GetCriBuff() const { return Percent(GetCri_value(cri_level), m_cri_buff); }

int64_t WorkManagement::GetMaxHp_Enemy() const {
    return Define::GetLevelUp(int64_t{enemy_level}, int64_t{200}, int64_t{100}, EnemyRate(kEnemyHpRate, 3));
}

// The defence buff is a share of the hero's own unbuffed attack, not of the enemy's blow, so it
// weakens both ends of the enemy's range by the same amount.
int64_t WorkManagement::GetAttackAmount_enemy_buff() const {
    return m_def_buff > 0 ? Percent(getAttack_player_ori(), m_def_buff) : 0;
}

int64_t WorkManagement::GetAttackAmount_enemy() const {
    const int64_t v =
        Add(Define::GetLevelUp(int64_t{enemy_level}, int64_t{1}, int64_t{2}, EnemyRate(kEnemyBlowRate, 2)),
            -GetAttackAmount_enemy_buff());
    // A blow never falls below 1, however strong the defence buff. Without this floor a negative
    // blow would heal the hero in Attack_player.
    return v > 1 ? v : 1;
}

int64_t WorkManagement::GetMaxAttackAmount_enemy() const {
    const int64_t v =
        Add(Define::GetLevelUp(int64_t{enemy_level}, int64_t{1}, int64_t{8}, EnemyRate(kEnemyBlowRate, 2)),
            -GetAttackAmount_enemy_buff());
    return v > 1 ? v : 1;
}

int64_t WorkManagement::getMaxHp_Dragon() const {
    return Define::GetLevelup_normal(int64_t{dragon_level_silver}, int64_t{5000}, int64_t{5000});
}

// The hero's own health by hp_level plus the silver dragon's share; the other dragon kinds do not
// count here.
int64_t WorkManagement::GetMaxHp_Player() const {
    return Add(Define::GetLevelUp(int64_t{hp_level}, E(21), E(22), int64_t{70}), getMaxHp_Dragon());
}

float WorkManagement::GetPlayer_hpRate() const {
    const int64_t max = GetMaxHp_Player();
    // A maximum of zero gives an empty bar rather than a division by zero.
    return max != 0 ? static_cast<float>(m_hp_player) / static_cast<float>(max) : 0.0f;
}

float WorkManagement::GetEnemy_hpRate() const {
    const int64_t max = GetMaxHp_Enemy();
    return max != 0 ? static_cast<float>(m_hp_enemy) / static_cast<float>(max) : 0.0f;
}

int64_t WorkManagement::GetHpUp_NeedGold() const {
    return Define::GetLevelUp(int64_t{hp_level}, E(23), E(24), int64_t{1});
}

int64_t WorkManagement::GetCri_NeedGold() const {
    return Define::GetLevelUp(cri_level, Ei(28), Ei(29), int32_t{1});
}

int64_t WorkManagement::GetReward_Gold() const {
    int64_t sum = 0;
    // Each pair holds a tunable and the last argument of GetLevelUp_add; the four terms are
    // summed. GetReward_Gold_Next repeats the list, so both must change together.
    for (auto [k, r] : {std::pair{31, 1}, {32, 10}, {33, 30}, {34, 60}})
        sum = Add(sum, Define::GetLevelUp_add(int64_t{enemy_level}, 0, E(k), r));
    return sum;
}

int64_t WorkManagement::GetReward_Gold_Next() const {
    int64_t sum = 0;
    // Widened before the addition, so the highest 32-bit level does not overflow.
    const int64_t next = int64_t{enemy_level} + 1;
    for (auto [k, r] : {std::pair{31, 1}, {32, 10}, {33, 30}, {34, 60}})
        sum = Add(sum, Define::GetLevelUp_add(next, 0, E(k), r));
    return sum;
}

int64_t WorkManagement::getTotalDragonCount() const {
    // Widening the first term makes the whole chain of additions 64-bit.
    return int64_t{dragon_level_fire} + dragon_level_ice + dragon_level_land + dragon_level_silver +
           dragon_level_steel;
}

const InvenData* WorkManagement::AutoAttackItem() const {
    const InvenData* item = InvenManagement::Instance()->GetItem_Type(
        eITEM_TYPE::active, static_cast<int32_t>(eACTIVE::auto_attack));
    return item && item->count > 0 ? item : nullptr;
}

bool WorkManagement::IsAuto_attack() const { return AutoAttackItem() != nullptr; }

int64_t WorkManagement::AutoAttackElapsedTicks() const {
    if (!platform::Engine::HasCurrent()) return 0;
    platform::Engine& engine = platform::Engine::Current();
    const std::string text = engine.prefs().GetString(kAutoAttackPref);
    int64_t start = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), start);
    // The whole text must be a number. Anything else counts as zero time passed, so the item then
    // shows its full time and Check_Auto_attack_item leaves it alone.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
    const int64_t now = engine.device().NowTicks();
    return static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(start));
}

int32_t WorkManagement::GetAuto_attack_remainTime() const {
    if (!IsAuto_attack()) return 0;
    // Only whole elapsed seconds are taken off: 90.9 seconds count as 90.
    return static_cast<int32_t>(kAutoAttackSeconds -
                                AutoAttackElapsedTicks() / platform::Device::kTicksPerSecond);
}

// ---- operations

int32_t WorkManagement::Draw(int32_t n) {
    // An empty span gives 0, so equal bounds in a damage range simply yield the lower bound.
    if (n <= 0) return 0;
    // m_random takes precedence over the engine's generator. With neither, the draw is 0, which
    // makes damage the lower bound and every blow of the hero critical.
    platform::Random* random = m_random;
    if (!random && platform::Engine::HasCurrent()) random = &platform::Engine::Current().random();
    if (!random) return 0;
    return random->Range(0, n);
}

void WorkManagement::StartBattle() {
    m_battleState = eSTATE::BATTLE;
    m_hp_player = GetMaxHp_Player();
    m_hp_enemy = GetMaxHp_Enemy();
    // Buffs are cleared before the event, so listeners see full healths and no buff left from the
    // last fight.
    Init_Buff();
    onBattleStarted.Invoke();
}

void WorkManagement::Attack_enemy() {
    if (m_battleState != eSTATE::BATTLE) return;
    int64_t extra = 0;
    // Draws from 0 to 24 are critical. The extra damage is added on top of the normal blow and
    // reported by its own event.
    if (Draw(100) <= 24) {
        const int64_t lo = GetCri_value(), hi = GetCri_value_max();
        extra = Add(lo, Draw(Span32(lo, hi)));
        onCriticalExtra.Invoke(extra);
    }
    const int64_t dmg = GetAttackAmount_player();
    // Raised before the health drops, and with the normal blow alone; the critical part has
    // already gone out through onCriticalExtra.
    onEnemyHurt.Invoke(dmg);
    m_hp_enemy = Add(m_hp_enemy, -Add(dmg, extra));
    if (m_hp_enemy > 0) return;

    m_hp_enemy = 0;
    // The level rises before any reward is worked out, here and in ReceiveReward alike, so the
    // gold follows the new level.
    enemy_level += 1;
    if (isAutomatic) {
        auto& purse = *GameDataManagement::Instance();
        purse.AddGold(GetReward_Gold());
        // The state is READY when the saves are requested, and the next battle starts only after
        // them. StartBattle raises onBattleStarted, so listeners hear of the new battle before
        // onStateChanged.
        m_battleState = eSTATE::READY;
        ServerMgr::Save(save::gameData);
        ServerMgr::Save(save::workData);
        StartBattle();
        onStateChanged.Invoke();
        return;
    }
    // A manual win pays nothing yet: the gold waits for ReceiveReward, which accepts only
    // RESULT_SUCCESS.
    Init_Buff();
    m_battleState = eSTATE::RESULT_SUCCESS;
    onStateChanged.Invoke();
    ServerMgr::Save(save::workData);
}

void WorkManagement::Attack_player() {
    if (m_battleState != eSTATE::BATTLE) return;
    const int64_t lo = GetAttackAmount_enemy(), hi = GetMaxAttackAmount_enemy();
    // With bounds 5 and 12 the draw is made over 7 and added to 5. If the defence buff has pushed
    // both bounds to 1, the blow is exactly 1.
    const int64_t dmg = Add(lo, Draw(Span32(lo, hi)));
    m_hp_player = Add(m_hp_player, -dmg);
    // Unlike onEnemyHurt, this comes after the health has been lowered.
    onHeroHurt.Invoke(dmg);
    if (m_hp_player > 0) return;
    m_battleState = eSTATE::RESULT_FAILED;
    m_hp_player = 0;
    Init_Buff();
    // A defeat ends the automatic run; the enemy level stays as it was.
    isAutomatic = false;
    onStateChanged.Invoke();
    ServerMgr::Save(save::workData);
}

// A new buff replaces the running one and restarts its time; percentages do not add up.
void WorkManagement::SetAttackBuff(int64_t p) {
    m_attack_buff = p;
    m_attack_time = max_buff_time;
}

void WorkManagement::SetCriBuff(int64_t p) {
    m_cri_buff = p;
    m_cri_time = max_buff_time;
}

void WorkManagement::SetDefBuff(int64_t p) {
    m_def_buff = p;
    m_def_time = max_buff_time;
}

// The result is kept between 0 and the maximum. Reaching 0 here does not end the battle; only
// Attack_player does that.
void WorkManagement::Add_player_hp(int64_t h) {
    m_hp_player = Add(m_hp_player, h);
    const int64_t max = GetMaxHp_Player();
    if (m_hp_player <= 0) m_hp_player = 0;
    if (m_hp_player > max) m_hp_player = max;
}

void WorkManagement::Init_Buff() {
    m_attack_buff = m_cri_buff = m_def_buff = 0;
    m_attack_time = m_cri_time = m_def_time = 0;
}

void WorkManagement::Update(float dt) {
    auto tick = [dt](int64_t& value, float& time) {
        // Time runs only for a buff with a positive percentage, and when it is up both value and
        // time return to zero.
        if (value <= 0) return;
        time -= dt;
        if (time <= 0) {
            value = 0;
            time = 0;
        }
    };
    tick(m_attack_buff, m_attack_time);
    tick(m_cri_buff, m_cri_time);
    tick(m_def_buff, m_def_time);
}

void WorkManagement::Check_Auto_attack_item() {
    InvenData* item = InvenManagement::Instance()->GetItem_Type(eITEM_TYPE::active,
                                                                static_cast<int32_t>(eACTIVE::auto_attack));
    if (!item || item->count <= 0) return;
    // Compares exact ticks, not the rounded seconds shown by GetAuto_attack_remainTime.
    if (AutoAttackElapsedTicks() < kAutoAttackTicks) return;
    // Uses up the whole stack at once, whatever its count; from then on IsAuto_attack is false.
    item->count = 0;
    ServerMgr::Save(save::invenData);
}

// ---- the player's operations

void WorkManagement::Save(bool purseChanged) {
    if (purseChanged) ServerMgr::Save(save::gameData);
    ServerMgr::Save(save::workData);
}

// The cap is checked before the purse, so at the highest level the answer is nothing even when
// gold is short. A purse holding exactly the price is enough. The level is changed through the
// reference, after the caller has worked out the price from the old one.
WorkManagement::eRESULT WorkManagement::BuyLevel(int64_t price, int32_t& level, int32_t highest) {
    if (level >= highest) return eRESULT::nothing;
    GameDataManagement& purse = *GameDataManagement::Instance();
    if (purse.getGold() < price) return eRESULT::shortGold;
    purse.SpendGold(price);
    level += 1;
    Save(true);
    return eRESULT::done;
}

WorkManagement::eRESULT WorkManagement::RaiseHpLevel() {
    return BuyLevel(GetHpUp_NeedGold(), hp_level, Ei(25));
}

WorkManagement::eRESULT WorkManagement::RaiseCriLevel() {
    return BuyLevel(GetCri_NeedGold(), cri_level, Ei(30));
}

WorkManagement::eRESULT WorkManagement::ReceiveReward() {
    if (m_battleState != eSTATE::RESULT_SUCCESS) return eRESULT::nothing;
    GameDataManagement::Instance()->AddGold(GetReward_Gold());
    // Leaving RESULT_SUCCESS makes a second call return nothing, so one win is paid once.
    m_battleState = eSTATE::READY;
    Save(true);
    return eRESULT::done;
}

// Counts as a defeat and also stops the automatic run. Like the other player operations, it raises
// no onStateChanged; the caller learns the outcome from the return value.
WorkManagement::eRESULT WorkManagement::GiveUp() {
    if (m_battleState != eSTATE::BATTLE) return eRESULT::nothing;
    isAutomatic = false;
    m_battleState = eSTATE::RESULT_FAILED;
    Save(false);
    return eRESULT::done;
}

WorkManagement::eRESULT WorkManagement::CloseFailure() {
    if (m_battleState != eSTATE::RESULT_FAILED) return eRESULT::nothing;
    m_battleState = eSTATE::READY;
    Save(false);
    return eRESULT::done;
}

WorkManagement::eRESULT WorkManagement::ResetEnemyLevel() {
    if (m_battleState != eSTATE::RESULT_FAILED) return eRESULT::nothing;
    GameDataManagement& purse = *GameDataManagement::Instance();
    // When cash is short the state stays RESULT_FAILED, so the failure can still be closed without
    // payment through CloseFailure, which keeps the enemy level.
    if (purse.getCash() < Define::reset_need_cost) return eRESULT::shortCash;
    purse.SpendCash(Define::reset_need_cost);
    enemy_level = 1;
    m_battleState = eSTATE::READY;
    Save(true);
    return eRESULT::done;
}

void WorkManagement::RaiseDragon(int32_t segment) {
    // The price is fixed before any level changes, so this raise cannot affect its own cost.
    const int64_t price = GetDragonCost();
    switch (segment) {
        case 0: dragon_level_land += 1; break;
        case 1: dragon_level_steel += 1; break;
        case 2: dragon_level_silver += 1; break;
        // Any segment other than 0, 1 or 2 raises fire; ice is never raised here.
        default: dragon_level_fire += 1; break;
    }
    GameDataManagement::Instance()->SpendCash(price);
    Save(true);
}

// ---- save keys

void WorkManagement::Init() {
    InfoManagement::Init();
    hp_level = 1;
    cri_level = 1;
}

void WorkManagement::ReadData() {
    // A file from before the work mode: the version alone, then a new game's levels.
    if (!HasAnyField()) {
        InfoManagement::ReadData();  // NOLINT(bugprone-parent-virtual-call)
        Init();
        return;
    }
    m_battleState = eSTATE::READY;  // a missing state is READY, not the one before
    FieldManagement::ReadData();
    // The check relies on READY being the first and RESULT_FAILED the last value of eSTATE. A
    // number outside that range would match no operation and leave the mode stuck, so it becomes
    // READY.
    if (m_battleState < eSTATE::READY || m_battleState > eSTATE::RESULT_FAILED) m_battleState = eSTATE::READY;
}

}  // namespace anvil
