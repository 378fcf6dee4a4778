// The dice scene's screens: the dialog UIDiceDlg with its standing header (the pot, the reward
// after the next win, the multiplier), its three exchangeable sub-screens (start, play, result)
// and the floating gold panel that shows each gain or loss for two seconds. The dialog runs the
// game's operations for the buttons of its sub-screens (DiceManagement holds the rules).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/XcSingleton.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace anvil {

// The bet as two segments: `toggleSelect` is odd (on = odd), `toggleEven` its partner in one
// group, so a press on either segment chooses it. The label names the bet.
struct UIDiceBet {
    platform::Toggle* toggleSelect = nullptr;
    platform::Toggle* toggleEven = nullptr;  // optional: without it the one toggle flips the bet
    platform::Text* textSelect = nullptr;
};

class UIDice_Start : public platform::Component {
public:
    platform::Toggle* toggleSelect = nullptr;
    platform::Toggle* toggleEven = nullptr;
    platform::Text* textSelect = nullptr;
    platform::Button* btnStart = nullptr;
    platform::Text* textStart = nullptr;
    platform::Text* textNeedGold = nullptr;
    platform::TweenScale* tween = nullptr;

    void Awake() override;
    void Open();
    void Close();
};

class UIDice_Play : public platform::Component {
public:
    platform::Text* textReward = nullptr;
    platform::Text* textTitle = nullptr;

    void Awake() override;
    void Open();
    void Close();
};

class UIDice_Result : public platform::Component {
public:
    platform::Text* textTitle = nullptr;
    platform::Button* btn_up = nullptr;
    platform::Text* text_up = nullptr;
    platform::Button* btn_reward_reStart = nullptr;
    platform::Text* text_reward_reStart = nullptr;
    platform::TweenScale* tween = nullptr;
    platform::Text* text_up_needGold = nullptr;
    platform::Text* text_reward_gold = nullptr;
    platform::Toggle* toggleSelect = nullptr;
    platform::Toggle* toggleEven = nullptr;
    platform::Text* textSelect = nullptr;
    platform::GameObject* effect_succ = nullptr;
    platform::GameObject* effect_failed = nullptr;
    platform::Button* btnSpec = nullptr;
    platform::Text* textSped = nullptr;
    platform::Text* textSped_gold = nullptr;
    // Optional: the label over text_reward_gold (the reward after a win, the stake after a loss).
    platform::Text* textRewardLabel = nullptr;
    // The title's height while the special stake's card is shown below it, and alone (centred in
    // the band between the table and the bet).
    static constexpr float kTitleYWithSpec = -212;
    static constexpr float kTitleYAlone = -254;

    void Awake() override;
    void Open();
    void Close();
    void OpenSpec();
    void CloseSpec();
    // The special stake on offer (0: none).
    int64_t specLevel() const { return m_specLevel; }

private:
    int64_t m_specLevel = 0;
    float m_rewardX = 0;  // where the main button stands beside the continue button
    void PlaceTitle(bool withSpec);
};

class UIDiceGoldPannel : public platform::Component {
public:
    static constexpr float kShowSeconds = 2;

    platform::Text* textGold = nullptr;
    platform::TweenScale* tween_scale = nullptr;
    platform::TweenPosition* tween_position = nullptr;
    // Optional: the panel behind the amount, tinted red for a loss.
    platform::Image* panel = nullptr;

    void Awake() override;
    void Update(float seconds) override;
    // Shows a gain (1 or more, white with a plus) or a loss (0 or less, red, no sign).
    void Open(int64_t gold);
    void Close();

private:
    float m_time = 0;
};

class UIDiceDlg : public MonoSingletonBase<UIDiceDlg> {
public:
    enum class eSTATE { start = 0, play = 1, result = 2 };

    platform::Button* btnClose = nullptr;
    UIDice_Start* uiStart = nullptr;
    UIDice_Play* uiPlay = nullptr;
    UIDice_Result* uiResult = nullptr;
    platform::Text* textHaveGold = nullptr;
    platform::Text* textRewardGold = nullptr;
    platform::Text* textAdd = nullptr;
    UIDiceGoldPannel* goldPannel = nullptr;
    // Loads the main scene (GameBaseMgr::OpenMainScene, given by the scene: the scene switcher
    // lives above the subsystems).
    std::function<void()> openMainScene;

    void Awake() override;
    void Start() override;
    void Update(float seconds) override;

    eSTATE getState() const { return m_state; }
    // Records the state, closes the three sub-screens and opens the state's own.
    void SetState(eSTATE state);

    // ---- the buttons' operations
    // Starts a throw when the purse holds the stake; short of it the gold shop opens.
    void StartThrow();
    // After a win: the reward (below level 2 a new throw instead); after a loss: a new throw.
    void TakeRewardOrRestart();
    // Accepts the special stake of level s (0 or less: nothing); short of its price the gold
    // shop opens.
    void AcceptSpec(int64_t s);
    void OnClickClose();

    // The amount as the dice screens write it: a saturated one ends in "+".
    static std::string Money(int64_t gold);
    // The bet's segments and label follow the stored bet; a press stores it.
    static void BindBet(platform::Component* screen, const UIDiceBet& bet);
    static void ShowBet(const UIDiceBet& bet);

private:
    eSTATE m_state = eSTATE::start;
    void Resolve();
};

}  // namespace anvil
