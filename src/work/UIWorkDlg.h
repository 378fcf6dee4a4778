// UIWorkDlg: the work panel of the main screen. It places the hero and the enemy for each battle,
// offers the manual and automatic starts, the action, give-up, result and reset buttons and the
// two level-ups bought with gold, and shows the battle's numbers every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/XcSingleton.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace anvil {

class DragonEntity;
class HeroEntity;
class MinionEntity;
class UIList;
class UITalkText;

class UIWorkDlg : public MonoSingletonBase<UIWorkDlg> {
public:
    // Actor templates: the hero, and the enemies by enemy level (15 levels each, the last one
    // for every higher level).
    std::string playerObject;
    std::vector<std::string> enemyObject;
    // The text number of each enemy template's name (none: the level alone).
    std::vector<int32_t> enemyName;
    platform::GameObject* playerPosition = nullptr;
    platform::GameObject* enemyPosition = nullptr;
    platform::GameObject* playerPosition_battle = nullptr;
    platform::GameObject* enemyPosition_batlle = nullptr;
    platform::GameObject* battle_image = nullptr;
    platform::Button* btnClick = nullptr;
    platform::Button* btnAutoAttack = nullptr;
    platform::Button* btnAction = nullptr;
    platform::Text* textActionRemainTime = nullptr;
    platform::Button* btnResetEntityLevel_1 = nullptr;
    platform::Button* btnFailed = nullptr;
    platform::GameObject* failedObject = nullptr;
    platform::Button* btnResetEntityLevel = nullptr;
    platform::Button* btnReceive = nullptr;
    platform::GameObject* alarm_receive = nullptr;
    platform::Text* textReceive_dest = nullptr;
    platform::Text* textReceive_cost = nullptr;
    platform::Button* btnHpLevel = nullptr;
    platform::Text* textHpLevel = nullptr;
    platform::Text* textHpLevel_dest = nullptr;
    platform::Text* textHpLevel_cost = nullptr;
    platform::Button* btnCriLevel = nullptr;
    platform::Text* textCriLevel = nullptr;
    platform::Text* textCriLevel_dest = nullptr;
    platform::Text* textCriLevel_cost = nullptr;
    platform::Text* textAttack_player = nullptr;
    platform::Text* textHp_player = nullptr;
    platform::Image* imageHp_player = nullptr;
    platform::Text* textLevel_enemy = nullptr;
    platform::Text* textAttack_enemy = nullptr;
    platform::Text* textHp_enemy = nullptr;
    platform::Image* imageHp_enemey = nullptr;
    platform::Text* textCri = nullptr;
    platform::Text* text_fire = nullptr;
    platform::Text* text_ice = nullptr;
    platform::Text* text_land = nullptr;
    platform::Text* text_silver = nullptr;
    platform::Text* text_steel = nullptr;
    UITalkText* talkText = nullptr;
    // The dragons over the hero, one per kind; each shows once its kind is owned.
    std::vector<DragonEntity*> dragonEntityList;
    // The weapon picker in its battle state; the scene binds it.
    UIList* equipListDlg = nullptr;

    // Colours of the level-up prices: affordable, and too dear for the purse.
    platform::Color priceColor = platform::Color::FromHex("#F2C94C");
    platform::Color shortageColor = platform::Color::FromHex("#E5484D");

    void Awake() override;
    void Start() override;
    void Update(float seconds) override;
    void OnDestroy() override;

    void Open();
    void Close();
    bool isOpen() const;
    // The buttons and the battle field follow the work state.
    void ResetData();
    // Places the actors of the battle the work state has just set up.
    void StartBattle();
    void OnClick();
    void OnClick_auto();
    void OnClickAction();
    void OnClick_hp();
    void OnClick_Cri();
    void OnClickReceive();
    void OnClickFailed();
    void OnClickFailed_result();
    void OnClickResetEntityLevel();
    void OnEventResetEntityLevel_ok();
    void ResetButtons();
    void ResetBattleState();
    // A critical blow is landing on the enemy: its pictures shake (the actor stays in place).
    void OnCriticalHit();

    HeroEntity* getHeroEntity() const { return m_heroEntity.Get(); }
    MinionEntity* getSelectEntity() const { return m_selectEntity.Get(); }
    // The enemy template of an enemy level.
    static size_t EnemyTemplateIndex(int32_t enemyLevel, size_t templates);

private:
    platform::Weak<HeroEntity> m_heroEntity;
    platform::Weak<MinionEntity> m_selectEntity;
    size_t m_enemyTemplate = 0;  // of m_selectEntity
    size_t m_onBattleStarted = 0;
    size_t m_onStateChanged = 0;

    void ShowPrices();
    // Before a fight the hero and the enemy he is to meet stand on the field, idle: an actor is
    // made again only when it is missing, has fallen, or (the enemy) no longer fits the level.
    void StageActors();
    // A new hero (or enemy) in place of the current one, `offset` from its anchor, the hero holding
    // the chosen weapon; nothing (logged) when the template lacks its entity.
    HeroEntity* MakeHero(platform::Vec3 offset);
    MinionEntity* MakeEnemy(platform::Vec3 offset);
    // The speaker's line for the battle's state.
    void SayStateLine();
};

}  // namespace anvil
