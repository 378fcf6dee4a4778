// The work tab as drawn: in all three languages, from a fresh start to the highest levels, in each
// state of a battle, every label keeps the smallest type size once fitted into its box with the
// game's own font, stays in its panel or button, and meets no other label nor a picture beside it
// (the dragons' rings as they bob included); and every dragon's burst stays on the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Define.h"
#include "core/InvenManagement.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "support/LabelFit.h"
#include "support/TestRun.h"
#include "tables/ItemTable.h"
#include "tables/StringTable.h"
#include "ui/UITalkText.h"
#include "work/DragonEntity.h"
#include "work/UIWorkDlg.h"
#include "work/WorkManagement.h"

using namespace anvil;
using platform::GameObject;
using platform::Rect;
using testing_support::Inside;
using testing_support::kSmallestType;
using testing_support::LabelFitter;
using testing_support::Meet;
using testing_support::TestRun;

namespace {

using eSTATE = WorkManagement::eSTATE;

using Language = testing_support::LayoutLanguage;
using testing_support::kLayoutLanguages;

// Where a player can stand: the weapon in hand (grade, 0 for none) and the work levels.
struct Profile {
    const char* name;
    int32_t weaponGrade;
    int32_t enemyLevel, hpLevel, criLevel, dragonLevel;
};
// The top one: both level-ups at their highest (Etc 25 and 30) and every dragon at the most the
// wheel can give one kind.
const Profile kProfiles[] = {
    {"fresh start", 0, 1, 1, 1, 0}, {"midway", 95, 230, 120, 95, 45}, {"top", 3900, 3000, 6000, 46000, 301}};

GameObject* Work() { return UIWorkDlg::Instance()->gameObject(); }

Rect ImageRect(GameObject* o) {
    auto* image = o ? o->GetComponent<platform::Image>() : nullptr;
    EXPECT_NE(image, nullptr);
    return image ? image->WorldRect() : Rect{};
}

bool Below(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

void Collect(GameObject* o, std::vector<GameObject*>& out) {
    if (!o->activeInHierarchy()) return;
    out.push_back(o);
    for (size_t i = 0; i < o->childCount(); ++i) Collect(o->child(i), out);
}

// A picture that stands beside labels (as opposed to the cards and buttons that hold them).
bool IsPiece(const std::string& name) {
    for (const char* piece : {"heroIcon", "coin", "gem", "battle_image", "imageHp_playerBack",
                              "imageHp_enemeyBack", "iconBack", "talker", "ringBack"})
        if (name == piece) return true;
    return false;
}

// The nearest object above `o` (itself excluded) that draws a picture: the card, button or badge
// that holds a label.
GameObject* Holder(GameObject* o) {
    for (GameObject* p = o->parent(); p; p = p->parent())
        if (p->GetComponent<platform::Image>()) return p;
    return nullptr;
}

void CheckLabels(LabelFitter& fitter, const std::string& where) {
    GameObject* page = Work();
    const Rect panel = ImageRect(page->FindChild("panel"));
    std::vector<GameObject*> objects;
    Collect(page, objects);
    struct Label {
        platform::Text* text;
        Rect ink;
    };
    std::vector<Label> labels;
    std::vector<GameObject*> pieces;
    std::vector<GameObject*> buttons;
    for (GameObject* o : objects) {
        if (auto* t = o->GetComponent<platform::Text>(); t && !t->text.empty())
            labels.push_back({t, fitter.Ink(*t)});
        if (IsPiece(o->name()) && o->GetComponent<platform::Image>()) pieces.push_back(o);
        if (o->GetComponent<platform::Button>() && o->GetComponent<platform::Image>()) buttons.push_back(o);
    }
    ASSERT_GT(labels.size(), 10u) << where;
    for (const Label& l : labels) {
        const std::string name = where + " " + l.text->gameObject()->name() + " \"" + l.text->text + "\"";
        const platform::sdl::FittedText fit = fitter.Fit(*l.text);
        EXPECT_TRUE(fit.fits) << name;
        EXPECT_GE(fit.pixelSize, kSmallestType) << name;
        EXPECT_TRUE(Inside(l.ink, panel)) << name;
        GameObject* holder = Holder(l.text->gameObject());
        if (holder && Below(holder, page)) {
            EXPECT_TRUE(Inside(l.ink, ImageRect(holder))) << name << " leaves its holder";
        }
        for (const Label& other : labels) {
            if (&other >= &l) break;
            EXPECT_FALSE(Meet(l.ink, other.ink)) << name << " meets " << other.text->text;
        }
        for (GameObject* piece : pieces) {
            Rect r = ImageRect(piece);
            // A dragon's ring bobs: it takes up its whole path. Its own level sits on it.
            if (piece->name() == "ringBack") {
                if (Below(l.text->gameObject(), piece->parent())) continue;
                if (auto* bob = piece->parent()->GetComponent<platform::TweenPosition>())
                    r.h += std::abs(bob->to.y - bob->from.y);
                r.y = piece->parent()->parent()->WorldPosition().y;
            }
            EXPECT_FALSE(Meet(l.ink, r)) << name << " meets " << piece->name();
        }
        for (GameObject* button : buttons) {
            if (Below(l.text->gameObject(), button)) continue;
            EXPECT_FALSE(Meet(l.ink, ImageRect(button))) << name << " meets " << button->name();
        }
    }
}

// Every line the work tab's speaker says (before, during and after a battle), in its bubble (set on the label
// for the check only: the reveal writes it again on the next frame).
void CheckTalk(LabelFitter& fitter, const std::string& where) {
    UIWorkDlg* dlg = UIWorkDlg::Instance();
    ASSERT_NE(dlg->talkText, nullptr);
    platform::Text& line = *dlg->talkText->textTalk;
    const std::string shown = line.text;
    const Rect bubble = ImageRect(Work()->FindChild("talkBack"));
    const StringTable& texts = TableMgr::Instance()->stringTable;
    const std::string reward = MathUtil::GetMoney(WorkManagement::Instance()->GetReward_Gold());
    for (const std::string& s :
         {texts.GetText(1322), texts.GetText(1326), StringFormat::Format(texts.GetText(1014), {reward}),
          texts.GetText(3310), texts.GetText(3311), texts.GetText(3312),
          StringFormat::Format(texts.GetText(3313), {reward}), texts.GetText(3314)}) {
        line.text = s;
        const platform::sdl::FittedText fit = fitter.Fit(line);
        EXPECT_TRUE(fit.fits) << where << " " << s;
        EXPECT_GE(fit.pixelSize, kSmallestType) << where << " " << s;
        EXPECT_TRUE(Inside(fitter.Ink(line), bubble)) << where << " " << s;
    }
    line.text = shown;
}

void Enter(TestRun& run, const Profile& p) {
    if (p.weaponGrade > 0) {
        const ItemRecord* band = Define::GetStgItemRecord(p.weaponGrade);
        ASSERT_NE(band, nullptr);
        GameInfoMgr::Instance()->invenData.SetItem(InvenData(0, band->index, 1, p.weaponGrade));
    }
    WorkManagement& work = GameInfoMgr::Instance()->workData;
    work.selectWeapon_slot = p.weaponGrade > 0 ? 0 : -1;
    work.enemy_level = p.enemyLevel;
    work.hp_level = p.hpLevel;
    work.cri_level = p.criLevel;
    for (int32_t* level : {&work.dragon_level_fire, &work.dragon_level_ice, &work.dragon_level_land,
                           &work.dragon_level_silver, &work.dragon_level_steel})
        *level = p.dragonLevel;
    run.Frames(1);
}

// Shows the tab in `state`; a battle is started with its buttons and given every dragon's buff,
// which makes the numbers longest.
void Show(TestRun& run, const Profile& p, eSTATE state) {
    WorkManagement& work = GameInfoMgr::Instance()->workData;
    UIWorkDlg* dlg = UIWorkDlg::Instance();
    work.SetBattleState(state == eSTATE::BATTLE ? eSTATE::READY : state);
    dlg->Open();
    dlg->ResetData();
    run.Frames(2);
    if (state != eSTATE::BATTLE) return;
    ASSERT_TRUE(run.Press("*/workDlg/btnClick"));
    run.Frames(5);
    ASSERT_EQ(work.getBattleState(), eSTATE::BATTLE);
    work.SetAttackBuff(DragonEntity::Ability(DragonEntity::eKIND::fire, p.dragonLevel));
    work.SetCriBuff(DragonEntity::Ability(DragonEntity::eKIND::land, p.dragonLevel));
    work.SetDefBuff(DragonEntity::Ability(DragonEntity::eKIND::steel, p.dragonLevel));
    run.Frames(1);
}

TEST(WorkLayout, EveryLabelKeepsTheSmallestTypeSizeAndItsPlaceInEveryStateAndLanguage) {
    for (const Language& language : kLayoutLanguages) {
        AppOptions o;
        o.scene = "MainScene";
        o.language = language.code;
        TestRun run{o};
        run.Frames(3);
        ASSERT_TRUE(run.Press("*/tabWork"));
        run.Frames(30);  // the panel has slid in
        LabelFitter fitter(run.rt().resources().root(), language.language);
        for (const Profile& p : kProfiles) {
            Enter(run, p);
            for (eSTATE state :
                 {eSTATE::READY, eSTATE::RESULT_SUCCESS, eSTATE::RESULT_FAILED, eSTATE::BATTLE}) {
                if (state == eSTATE::BATTLE && p.weaponGrade == 0) continue;  // no battle without a weapon
                const std::string where = std::string(language.code) + " " + p.name + " state " +
                                          std::to_string(static_cast<int>(state));
                Show(run, p, state);
                CheckLabels(fitter, where);
                CheckTalk(fitter, where);
            }
        }
    }
}

TEST(WorkLayout, EveryDragonsBurstStaysOnTheField) {
    AppOptions o;
    o.scene = "MainScene";
    TestRun run{o};
    run.Frames(3);
    ASSERT_TRUE(run.Press("*/tabWork"));
    run.Frames(30);
    Enter(run, kProfiles[2]);
    Show(run, kProfiles[2], eSTATE::READY);
    const Rect field = ImageRect(Work()->FindChild("field"));
    UIWorkDlg* dlg = UIWorkDlg::Instance();
    ASSERT_EQ(dlg->dragonEntityList.size(), 5u);
    for (DragonEntity* dragon : dlg->dragonEntityList) {
        ASSERT_TRUE(dragon->gameObject()->activeInHierarchy());
        GameObject* burst = dragon->attackEffect;
        // As the dragon acts: off and on, so it plays from its start.
        burst->SetActive(false);
        burst->SetActive(true);
        for (int frame = 0; frame < 45; ++frame) {
            run.Frames(1);
            std::vector<platform::Image*> parts;
            burst->GetComponentsInChildren(parts);
            for (platform::Image* part : parts)
                EXPECT_TRUE(Inside(part->WorldRect(), field))
                    << dragon->gameObject()->name() << " " << part->gameObject()->name() << " frame "
                    << frame;
        }
        burst->SetActive(false);
    }
}

}  // namespace
