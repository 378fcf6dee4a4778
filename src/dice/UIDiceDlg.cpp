// Dice screens: the dialog and its header, the three sub-screens and the gold panel.
#include "dice/UIDiceDlg.h"

#include <cstdlib>

#include "core/MathUtil.h"
#include "core/ServerMgr.h"
#include "core/StringFormat.h"
#include "dice/DiceManagement.h"
#include "dice/UIDiceController.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "store/UIInappDlg.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIBackAction.h"
#include "ui/UIShowText.h"

namespace anvil {

using platform::Color;

namespace {

DiceManagement& Dice() { return *DiceManagement::Instance(); }

std::string Text(int32_t index) { return Tables::Get<StringTable>().GetText(index); }

const Color kLossRed = Color::FromHex("#E5484D");

}  // namespace

// ---- shared by the start and result screens

std::string UIDiceDlg::Money(int64_t gold) {
    // The plus depends on an exact match with kSaturated, tested on the raw amount; any other sum,
    // however large, is written as GetMoney returns it.
    std::string text = MathUtil::GetMoney(gold);
    if (gold == DiceManagement::kSaturated) text += "+";
    return text;
}

// Copies the stored bet into the widgets, the opposite direction to BindBet. The start and result
// screens share one stored bet, so each calls this whenever it opens and picks up a choice made on
// the other.
void UIDiceDlg::ShowBet(const UIDiceBet& bet) {
    const bool odd = Dice().isCheck;
    // Quietly: the segments follow the bet, they do not make it.
    if (bet.toggleEven) {
        (odd ? bet.toggleSelect : bet.toggleEven)->SetIsOn(true, false);
        // For an even bet the odd segment goes off only after the even one is lit, so at no moment
        // are both dark. For an odd bet this repeats the call above, and putting out the even
        // segment is left to their group.
        bet.toggleSelect->SetIsOn(odd, false);
    } else {
        bet.toggleSelect->SetIsOn(odd, false);
    }
    ShowText(bet.textSelect, odd ? 1350 : 1351);
}

// Called once from a screen's Awake, since each call adds another set of listeners. The lambda
// copies the struct of widget pointers, so callers may pass a temporary.
void UIDiceDlg::BindBet(platform::Component* screen, const UIDiceBet& bet) {
    // Each change stores the odd segment's state; the even segment only clicks as it lights.
    bet.toggleSelect->onValueChanged.AddListener(
        [self = platform::Weak<platform::Component>(screen), bet](bool on) {
            // The toggle can still fire after its screen is gone; then neither the bet nor the
            // label may be touched.
            if (!self) return;
            Dice().isCheck = on;
            ShowText(bet.textSelect, on ? 1350 : 1351);
            // In a group, this segment going off means the even one was pressed, and that one's
            // listener clicks; staying silent here gives one click per press. Without a group,
            // switching off is itself a press and needs its own click.
            if (on || !bet.toggleSelect->group) PlayClick(Click::normal);
        });
    if (bet.toggleEven)
        bet.toggleEven->onValueChanged.AddListener(
            [self = platform::Weak<platform::Component>(screen)](bool on) {
                if (self && on) PlayClick(Click::normal);
            });
}

// ---- the start screen

void UIDice_Start::Awake() {
    // toggleEven is not in the list because the bet works without it. The early return keeps
    // listeners from being attached to missing widgets.
    if (!FieldsBound(*this, "UIDice_Start::Awake()",
                     {ANVIL_BOUND(toggleSelect), ANVIL_BOUND(textSelect), ANVIL_BOUND(btnStart),
                      ANVIL_BOUND(textStart), ANVIL_BOUND(textNeedGold), ANVIL_BOUND(tween)}))
        return;
    UIDiceDlg::BindBet(this, {toggleSelect, toggleEven, textSelect});
    // The dialog is looked up at each press instead of being captured, so a press without a dialog
    // does nothing.
    OnClick(btnStart, this, [](UIDice_Start&) {
        if (UIDiceDlg* dlg = UIDiceDlg::Instance()) dlg->StartThrow();
    });
}

void UIDice_Start::Open() {
    // Tested before SetActive, so a disabled screen is not brought into view.
    if (!enabled()) return;
    gameObject()->SetActive(true);
    // The stake is read once and captured by value; the text keeps this amount until the next
    // Open, whatever happens to the game state meanwhile.
    ShowText(textNeedGold, [gold = Dice().GetNeedGold()] { return UIDiceDlg::Money(gold); });
    ShowText(textStart, 1357);
    UIDiceDlg::ShowBet({toggleSelect, toggleEven, textSelect});
    tween->Restart();
}

void UIDice_Start::Close() { gameObject()->SetActive(false); }

// ---- the play screen

void UIDice_Play::Awake() {
    FieldsBound(*this, "UIDice_Play::Awake()", {ANVIL_BOUND(textReward), ANVIL_BOUND(textTitle)});
}

// Reward and level are captured as the throw starts, before Resolve settles it. The title counts
// one above the current level: at level 1 its sentence receives 2.
void UIDice_Play::Open() {
    if (!enabled()) return;
    gameObject()->SetActive(true);
    ShowText(textReward, [gold = Dice().GetRewardGold()] { return UIDiceDlg::Money(gold); });
    // A sentence per language around the stage being played.
    ShowText(textTitle,
             [level = Dice().getLevel() + 1] { return StringFormat::Format(Text(3200), {level}); });
}

void UIDice_Play::Close() { gameObject()->SetActive(false); }

// ---- the result screen

void UIDice_Result::Awake() {
    if (!FieldsBound(*this, "UIDice_Result::Awake()",
                     {ANVIL_BOUND(textTitle), ANVIL_BOUND(btn_up), ANVIL_BOUND(text_up),
                      ANVIL_BOUND(btn_reward_reStart), ANVIL_BOUND(text_reward_reStart), ANVIL_BOUND(tween),
                      ANVIL_BOUND(text_up_needGold), ANVIL_BOUND(text_reward_gold), ANVIL_BOUND(toggleSelect),
                      ANVIL_BOUND(textSelect), ANVIL_BOUND(effect_succ), ANVIL_BOUND(effect_failed),
                      ANVIL_BOUND(btnSpec), ANVIL_BOUND(textSped), ANVIL_BOUND(textSped_gold)}))
        return;
    ShowText(text_up, 1356);
    // Recorded before Open can run, because Open moves the button to x = 0 after a loss and the
    // designed position could not be read back afterwards.
    m_rewardX = btn_reward_reStart->gameObject()->localPosition.x;
    UIDiceDlg::BindBet(this, {toggleSelect, toggleEven, textSelect});
    OnClick(btn_up, this, [](UIDice_Result&) {
        if (UIDiceDlg* dlg = UIDiceDlg::Instance()) dlg->StartThrow();
    });
    OnClick(btn_reward_reStart, this, [](UIDice_Result&) {
        if (UIDiceDlg* dlg = UIDiceDlg::Instance()) dlg->TakeRewardOrRestart();
    });
    // The offer is read at the press, so it is the one drawn by the latest Open.
    OnClick(btnSpec, this, [](UIDice_Result& r) {
        if (UIDiceDlg* dlg = UIDiceDlg::Instance()) dlg->AcceptSpec(r.m_specLevel);
    });
}

// Takes the outcome from the level instead of a parameter, so the throw must be settled before
// this runs: level 1 is shown as a loss, any other level as a win. UIDiceDlg::Start also comes
// here for a win that was loaded rather than just thrown.
void UIDice_Result::Open() {
    if (!enabled()) return;
    gameObject()->SetActive(true);
    tween->Restart();
    UIDiceDlg::ShowBet({toggleSelect, toggleEven, textSelect});
    DiceManagement& dice = Dice();
    ShowText(text_up_needGold, [gold = dice.GetNeedGold()] { return UIDiceDlg::Money(gold); });

    const UIDiceController* table = UIDiceController::Instance();
    // Stays 0 when there is no table or no die has reported, as when the dialog starts on an
    // earlier win.
    const int32_t total = table ? table->GetTotalCount() : 0;
    const bool odd = total % 2 == 1;
    const bool won = dice.getLevel() != 1;
    // The outcome, the total and its parity as one sentence: 3201-3204 are won/lost by odd/even.
    const int32_t sentence = (won ? 3201 : 3203) + (odd ? 0 : 1);
    // A won total of 7 is odd and picks 3201; a lost total of 8 picks 3203 + 1 = 3204. A total of
    // 0 has no number worth naming, so it gets a plain sentence, 1352 or 1353.
    ShowText(textTitle, [total, won, sentence] {
        return total == 0 ? Text(won ? 1352 : 1353) : StringFormat::Format(Text(sentence), {total});
    });
    effect_succ->SetActive(won);
    effect_failed->SetActive(!won);
    btn_up->gameObject()->SetActive(won);
    // Alone, the main button stands in the middle.
    platform::GameObject* main = btn_reward_reStart->gameObject();
    main->localPosition.x = won ? m_rewardX : 0;
    // Taking the reward is a gain; after a loss the same button is the main action again.
    if (auto* face = main->GetComponent<platform::Image>())
        face->color = Color::FromHex(won ? "#46A758" : "#F08A24");
    if (won) {
        // Drawn anew each time a win is opened, and stored before OpenSpec, which takes the price
        // from it.
        m_specLevel = dice.DrawSpecialOffer();
        ShowText(text_reward_reStart, 1358);
        ShowText(text_reward_gold, [gold = dice.GetRewardGold()] { return UIDiceDlg::Money(gold); });
        ShowText(textRewardLabel, 1454);
    } else {
        // Drops the offer of an earlier win, so the card closes below and AcceptSpec, which
        // ignores 0, could not act on an old one.
        m_specLevel = 0;
        ShowText(text_reward_reStart, 1357);
        ShowText(text_reward_gold, [gold = dice.GetNeedGold()] { return UIDiceDlg::Money(gold); });
        ShowText(textRewardLabel, 1450);
    }
    if (m_specLevel > 0) {
        OpenSpec();
    } else {
        CloseSpec();
    }
}

void UIDice_Result::Close() { gameObject()->SetActive(false); }

// Both effects move along with the title, though Open activates just one of them, so either lines
// up with it.
void UIDice_Result::PlaceTitle(bool withSpec) {
    for (platform::GameObject* o : {textTitle->gameObject(), effect_succ, effect_failed})
        o->localPosition.y = withSpec ? kTitleYWithSpec : kTitleYAlone;
}

void UIDice_Result::OpenSpec() {
    PlaceTitle(true);
    btnSpec->gameObject()->SetActive(true);
    ShowPlain(textSped, "1");
    ShowText(textSped_gold,
             [gold = DiceManagement::GetSpecLevelGold(m_specLevel)] { return UIDiceDlg::Money(gold); });
}

void UIDice_Result::CloseSpec() {
    PlaceTitle(false);
    btnSpec->gameObject()->SetActive(false);
}

// ---- the gold panel

void UIDiceGoldPannel::Awake() {
    FieldsBound(*this, "UIDiceGoldPannel::Awake()",
                {ANVIL_BOUND(textGold), ANVIL_BOUND(tween_scale), ANVIL_BOUND(tween_position)});
}

void UIDiceGoldPannel::Open(int64_t gold) {
    if (!enabled()) return;
    gameObject()->SetActive(true);
    // Back to the middle before the position tween restarts; only the depth is kept.
    gameObject()->localPosition = {0, 0, gameObject()->localPosition.z};
    const bool gain = gold >= 1;
    textGold->color = gain ? Color::White() : kLossRed;
    // The loss shows without its sign (its size stays exact at the bottom of the range).
    const int64_t shown = gain ? gold : (gold == INT64_MIN ? INT64_MAX : -gold);
    // A change of -500 reaches Money as 500 and shows in red without a sign; a gain of 500 gets a
    // plus in front. Zero is treated as a loss.
    ShowText(textGold,
             [gain, shown] { return gain ? "+" + UIDiceDlg::Money(shown) : UIDiceDlg::Money(shown); });
    if (panel) {
        panel->borderColor = gain ? Color::FromHex("#F2C94C") : kLossRed;
        // See-through, so the dice under it still show their faces.
        panel->color = gain ? Color{0.14f, 0.125f, 0.165f, 0.8f} : Color{0.35f, 0.1f, 0.12f, 0.8f};
    }
    tween_scale->Restart();
    tween_position->Restart();
    // Opening the panel again while it is still visible gives the new amount its full time.
    m_time = 0;
}

void UIDiceGoldPannel::Close() { gameObject()->SetActive(false); }

void UIDiceGoldPannel::Update(float seconds) {
    m_time += seconds;
    // The comparison is strict: with steps of 0.5 s the panel is still open at 2.0 and closes at
    // 2.5.
    if (m_time > kShowSeconds) Close();
}

// ---- the dialog

void UIDiceDlg::Awake() {
    // openMainScene is not demanded here, since OnClickClose copes without it.
    if (!FieldsBound(*this, "UIDiceDlg::Awake()",
                     {ANVIL_BOUND(btnClose), ANVIL_BOUND(uiStart), ANVIL_BOUND(uiPlay), ANVIL_BOUND(uiResult),
                      ANVIL_BOUND(textHaveGold), ANVIL_BOUND(textRewardGold), ANVIL_BOUND(textAdd),
                      ANVIL_BOUND(goldPannel)}))
        return;
    MonoSingletonBase<UIDiceDlg>::Awake();
    BindClose(btnClose, this, &UIDiceDlg::OnClickClose);
}

void UIDiceDlg::Start() {
    // The scene can be started directly: read the save files if nobody has yet.
    if (!ServerMgr::isLogin) ServerMgr::Instance()->LoadData();
    // Must follow the loading above, as the level comes from the saved data. Any level but 1 is a
    // win whose reward has not been taken, so the player returns to that choice.
    SetState(Dice().getLevel() != 1 ? eSTATE::result : eSTATE::start);
    goldPannel->Close();
}

// All three are closed first, so setting the current state again also reopens its screen with
// fresh values.
void UIDiceDlg::SetState(eSTATE state) {
    m_state = state;
    uiStart->Close();
    uiPlay->Close();
    uiResult->Close();
    switch (state) {
        case eSTATE::start: uiStart->Open(); break;
        case eSTATE::play: uiPlay->Open(); break;
        case eSTATE::result: uiResult->Open(); break;
    }
}

void UIDiceDlg::Update(float) {
    // Handled before the table test, so the back key works without a dice table.
    if (engine().input().GetBackKeyDown()) UIBackAction::Answer();
    UIDiceController* table = UIDiceController::Instance();
    if (!table) return;
    DiceManagement& dice = Dice();
    // The bonus is held in tenths on top of 1: a value of 5 gives 5 / 10 + 1 = 1.5.
    ShowPlain(textAdd,
              StringFormat::Format("{0:0.0}", {static_cast<float>(dice.getAdd_next()) / 10.0f + 1.0f}));
    ShowText(textRewardGold, [gold = dice.GetRewardGold_next()] { return Money(gold); });
    ShowText(textHaveGold, [gold = dice.GetHaveGold()] { return Money(gold); });
    // IsEndResult stays true after the last report, so the state test is what settles a throw
    // once: Resolve leaves the play state.
    if (m_state == eSTATE::play && table->IsEndResult()) Resolve();
}

// Update has already checked the table. Only a loss raises the gold panel here; a win shows its
// gold when the reward is taken. The screen changes last because it reads the settled level.
void UIDiceDlg::Resolve() {
    const int32_t total = UIDiceController::Instance()->GetTotalCount();
    const int64_t change = Dice().Resolve(total);
    if (change < 0) goldPannel->Open(change);
    SetState(eSTATE::result);
}

void UIDiceDlg::StartThrow() {
    if (!Dice().CanPayStake()) {
        UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD);
        return;
    }
    UIDiceController* table = UIDiceController::Instance();
    if (!table) {
        platform::Log::Error("UIDiceDlg::StartThrow()[ null == UIDiceController ]");
        return;
    }
    // The old reports must be forgotten before the play state is set, or Update would settle the
    // new throw with the last one's faces.
    table->Roll();
    SetState(eSTATE::play);
}

void UIDiceDlg::TakeRewardOrRestart() {
    if (Dice().getLevel() < 2) {
        StartThrow();
        return;
    }
    // The reward is taken before the start screen opens, so the stake shown there is read
    // afterwards.
    goldPannel->Open(Dice().TakeReward());
    SetState(eSTATE::start);
}

void UIDiceDlg::AcceptSpec(int64_t s) {
    if (s <= 0) return;
    if (!DiceManagement::CanAcceptSpec(s)) {
        UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD);
        return;
    }
    UIDiceController* table = UIDiceController::Instance();
    if (!table) return;
    // Set only once the price and the table are confirmed, so an early return leaves the value
    // alone, and before the throw it belongs to.
    Dice().specLevel = s;
    table->Roll();
    SetState(eSTATE::play);
}

void UIDiceDlg::OnClickClose() {
    // Calling an empty std::function throws, so without a handler the button does nothing.
    if (openMainScene) openMainScene();
}

}  // namespace anvil
