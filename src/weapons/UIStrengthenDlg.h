// UIStrengthenDlg: the strengthening page, the heart of the game, with its rate-up panel
// (UIStrengthen_rate), protection panel (UIStrengthen_Prevent) and break dialog
// (UIStrengthenDestroyDlg). The working weapon lives here; stored weapons live in the inventory.
// The rules of every button are WeaponOps' operations: a handler calls one, then shows what it did.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "base/XcSingleton.h"
#include "core/InvenManagement.h"
#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "ui/UIShowText.h"
#include "weapons/WorkingWeapon.h"

namespace anvil {

class UIStrengthenDlg;
class UIEventEquipListDlg;
class ObjectBase;

// What the two item panels share: a toggle shown while the item is held, the count held, and the
// page they report to. Each opening starts the toggle off.
class UIStrengthenItemPanel : public platform::Component {
public:
    platform::Text* textCount = nullptr;
    UIStrengthenDlg* owner = nullptr;

    void Start() override;
    // Shows or hides the toggle by the items held and rewrites what the panel shows.
    virtual void Reset() = 0;

protected:
    virtual platform::Toggle* toggle() const = 0;
};

// Whether the next attempt spends a rate-up item.
class UIStrengthen_rate : public UIStrengthenItemPanel {
public:
    platform::Toggle* btnStrengtehnRateUp = nullptr;
    platform::GameObject* imageShowRate = nullptr;

    void Awake() override;
    int32_t GetRate() const;
    // Also rewrites the chance text.
    void Reset() override;
    // The chance text of a chance and a bonus out of 10000: "Success 99.90% (+30%)".
    static std::string ChanceText(int32_t chance, int32_t bonus);
    // The colour the chance is drawn in: gain green from an even chance up, plain text down to
    // one in ten, danger red below.
    static platform::Color ChanceColor(int32_t chance, int32_t bonus);

protected:
    platform::Toggle* toggle() const override { return btnStrengtehnRateUp; }
};

// Whether a failure spends shields by itself.
class UIStrengthen_Prevent : public UIStrengthenItemPanel {
public:
    platform::Toggle* btnCheck = nullptr;
    platform::GameObject* imageShowPrevent = nullptr;

    void Awake() override;
    bool IsCheck() const;
    void Reset() override;

protected:
    platform::Toggle* toggle() const override { return btnCheck; }
};

// Asks whether to spend shields on a weapon that broke. While it is open a cover keeps the
// player from every other button, so nothing can act on the unbroken grade.
class UIStrengthenDestroyDlg : public platform::Component {
public:
    platform::Text* textTitle = nullptr;
    platform::Button* btnRevival = nullptr;
    platform::Button* btnClose = nullptr;
    platform::Text* textRevivalHaveCount = nullptr;
    platform::TweenScale* tweenScale = nullptr;
    UIStrengthenDlg* owner = nullptr;
    int32_t m_needrevialCount = 1;

    void Awake() override;
    void Open(int32_t need);
    void Close();
    bool isOpen() const { return gameObject()->activeSelf(); }
    // A break waits for the player's answer (kept in the preferences from before the dialog shows).
    bool isWaiting() const { return m_waiting; }
    void OnClickRevival();
    void OnClickClose();

private:
    bool m_waiting = false;
};

class UIStrengthenDlg : public MonoSingletonBase<UIStrengthenDlg> {
public:
    platform::Button* btnStrengthen = nullptr;
    platform::Button* btnSell = nullptr;
    platform::Button* btnInven = nullptr;
    platform::Button* btnStrengthenSpped = nullptr;
    platform::Text* textSellCost = nullptr;
    platform::Button* btnSellCost = nullptr;  // optional: the sale line's exact figures
    platform::Text* textStrengthenCost = nullptr;
    platform::Text* textCurStrengthenCost = nullptr;
    platform::Text* textGrade = nullptr;
    platform::Text* textGradePercent = nullptr;
    platform::Text* textHaveStartStrengthenGrade = nullptr;
    platform::Text* textMaxStgGrade = nullptr;
    platform::GameObject* attach = nullptr;
    std::vector<platform::GameObject*> strengthenEffects;
    platform::GameObject* brokeEffect = nullptr;
    UIStrengthen_rate* rateUpDlg = nullptr;
    UIStrengthen_Prevent* preventDlg = nullptr;
    UIStrengthenDestroyDlg* destoryDlg = nullptr;
    UIEventEquipListDlg* equipListDlg = nullptr;

    void Awake() override;
    void Update(float seconds) override;

    void Open();
    void Close();
    void SetSelectWeapon(InvenData* weapon);
    InvenData* getSelectWeapon() const { return m_selectWeapon; }
    void SetStrengthenGrade(int32_t g);
    void SetGradePercentText(TextSource text, platform::Color color);
    void SetFirsetStrengthenGrade();
    int32_t GetNeedStartStrengthenGradeCount() const;
    void PlayStrengthenEffect();
    void PlayBrokeEffect();
    void OnClickStrengthen();
    // The mission panel's claim alarm, when the panel exists.
    static void RefreshMissionAlarm();
    void OnClickSell();
    void OnClickInven();
    void OnClickSellCost();

    int32_t getGrade() const { return m_grade; }
    const ItemRecord* getItemRecord() const { return m_itemRecord; }
    ObjectBase* getAttachObject() const { return m_attachObject.Get(); }
    // Rebuilds the weapon picker (after a weapon was stored, sold or broken).
    void RebuildPicker();
    // The working weapon and a waiting break go to the preferences when they changed (nothing
    // before the page has taken back what they held).
    void KeepWorkingWeapon();

private:
    int32_t m_grade = 1;
    const ItemRecord* m_itemRecord = nullptr;
    InvenData* m_selectWeapon = nullptr;
    InvenData* m_selectWeapon_temp = nullptr;
    InvenData* m_strengthenStartItem = nullptr;
    platform::Weak<ObjectBase> m_attachObject;
    std::string m_attachPath;  // pool key of m_attachObject
    platform::Vec3 m_attachPosition;
    bool m_firstShown = false;
    std::optional<WorkingWeapon> m_kept;  // what the preferences hold; none until restored
    // The sounds of each attempt effect and the pictures of the broken effect's shards, found
    // at their first use: an attempt walks no tree.
    std::vector<std::vector<platform::Weak<platform::AudioSource>>> m_effectSounds;
    std::vector<platform::Weak<platform::Image>> m_shards;
    bool m_shardsFound = false;

    // The break dialog is waiting for an answer: the page's own buttons do nothing.
    bool IsBlocked() const { return destoryDlg->isOpen(); }
    void ShowModel();
    void RefreshPicker();
    void RewriteStartItemText();
    // The sale line's profit, "(+...)", short as the value beside it.
    void ShowProfit();
    // Sale figures from a trillion up are written short (a tap shows them whole).
    static constexpr int kSellFullDigits = 12;
    // Sell and Store at grade 1, Strengthen at the top grade, Head Start with nothing to start:
    // shown disabled.
    void RefreshButtons();
    std::optional<platform::Color> m_costColor;  // the price's own colour, while it is not greyed
    // The first showing takes back the working weapon the preferences kept, and its break.
    void RestoreWorkingWeapon();
};

}  // namespace anvil
