// Every screen a late game reaches, in all three languages, at the largest figures and longest
// names the game makes (gold at the top of the purse, 9,999,999 gems, a +3725 weapon, every castle
// at its top with a full store, stacks of 99,999, a full work mode, 16-letter names in the rank
// list): no label shown is set below the smallest type size once fitted to its box with the
// game's own font and scaled with its parents.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "castles/CastleManagement.h"
#include "castles/UICastleDlg.h"
#include "core/GameDataManagement.h"
#include "core/InvenManagement.h"
#include "game/GameInfoMgr.h"
#include "game/UIOptionDlg.h"
#include "online/RankManagement.h"
#include "online/UIRankList.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "store/UIInappDlg.h"
#include "support/LabelFit.h"
#include "support/TestRun.h"
#include "tables/EtcTable.h"
#include "tables/Tables.h"
#include "weapons/UIStrengthenDlg.h"
#include "work/WorkManagement.h"

using namespace anvil;
using testing_support::LabelFitter;
using testing_support::TestRun;

namespace {

// Names as wide as the name field takes (16 letters): Hangul, kanji and the widest Latin letters.
const char* const kLongNames[] = {"가나다라마바사아자차카타파하가나", "鍛冶屋鍛冶屋鍛冶屋鍛冶屋鍛冶屋鍛冶",
                                  "WWWWWWWWWWWWWWWW", "MMMMMMMMMMMMMMMM"};

void LateGame() {
    GameInfoMgr& info = *GameInfoMgr::Instance();
    info.gameData.SetGold(GameDataManagement::kMaxBalance);
    info.gameData.SetCash(9'999'999);
    info.gameData.SetStrengthenGrade(3725);
    InvenManagement& inven = info.invenData;
    inven.SetInvenSlotCount(5);
    inven.SetItem(InvenData(0, 125, 1, 3725));
    inven.SetItem(InvenData(1, 124, 1, 3700));
    inven.SetItem(InvenData(2, 1000, 99'999, 1));  // shields
    inven.SetItem(InvenData(3, 1001, 99'999, 1));  // head start tickets
    inven.SetItem(InvenData(4, 1004, 99'999, 1));  // blessing scrolls
    inven.SetItem(InvenData(5, 1009, 99'999, 1));
    for (int32_t slot = 6; slot < 10; ++slot) inven.SetItem(InvenData(slot, 120, 1, 3600 - slot));
    CastleManagement& castles = *CastleManagement::Instance();
    castles.haveHavelevel = CastleManagement::kMaxStorageLevel;
    for (const CastleData& c : castles.getDataList()) {
        CastleData* castle = castles.GetData(c.index);
        castle->level = CastleData::kMaxLevel;
        castle->startTime = 1;  // yielding since long ago: the store is full
    }
    WorkManagement& work = info.workData;
    const EtcTable& etc = Tables::Get<EtcTable>();
    work.hp_level = etc.GetInt(25);
    work.cri_level = etc.GetInt(30);
    work.enemy_level = 9'999;
    work.dragon_level_fire = work.dragon_level_ice = work.dragon_level_land = work.dragon_level_silver =
        work.dragon_level_steel = 999;
    std::vector<RankData> top;
    for (int32_t place = 1; place <= 10; ++place)
        top.push_back({place, 3900 - place, kLongNames[(place - 1) % std::size(kLongNames)]});
    RankManagement::Instance()->SetScoreList(top);
    RankManagement::Instance()->SetPlayerScore(RankData{10, 3890, kLongNames[0]});
}

class LateGameSizes : public ::testing::TestWithParam<testing_support::LayoutLanguage> {
protected:
    void Start() {
        AppOptions o;
        o.scene = "MainScene";
        o.language = GetParam().code;
        run.emplace(o);
        run->Frames(3);
        LateGame();
        UIStrengthenDlg::Instance()->RebuildPicker();
        run->Frames(1);
        fitter.emplace(run->rt().resources().root(), GetParam().language);
    }
    // Lets the screen settle (slides, pop-ins), then notes every label set too small.
    void Look(const std::string& where, int frames = 40) {
        run->Frames(frames);
        for (const std::string& small : testing_support::SmallLabels(run->engine(), *fitter))
            found.push_back(where + ": " + small);
        ++looked;
    }
    bool Press(const std::string& path) { return run->Press(path); }
    void Back() {
        run->engine().input().BackKey();
        run->Frames(1);
    }
    // A notice waits for its own button.
    void Ok() {
        ASSERT_TRUE(Press("*/MsgBox/btnCenterOk"));
        run->Frames(2);
        ASSERT_EQ(run->Find("*/MsgBox"), nullptr);
    }
    std::optional<TestRun> run;
    std::optional<LabelFitter> fitter;
    std::vector<std::string> found;
    int looked = 0;
};

TEST_P(LateGameSizes, EveryLabelOfEveryScreenKeepsTheSmallestTypeSize) {
    Start();
    // The forge with the +3725 weapon, its exact sale figures, and the break dialog.
    ASSERT_TRUE(Press("*/strengthenDlg/equipListDlg/viewport/content/attach/item0"));
    ASSERT_EQ(UIStrengthenDlg::Instance()->getGrade(), 3725);
    Look("forge");
    ASSERT_TRUE(Press("*/strengthenDlg/btnSellCost"));
    Look("forge, sale figures", 20);
    Ok();
    ASSERT_TRUE(Press("*/goldShow"));
    Look("top bar, the exact gold", 20);
    Ok();
    ASSERT_TRUE(Press("*/cashShow"));
    Look("top bar, the exact gems", 20);
    Ok();
    // At a 0.01 % chance the attempt (seeded) breaks the weapon.
    ASSERT_TRUE(Press("*/strengthenDlg/btnStrengthen"));
    ASSERT_TRUE(UIStrengthenDlg::Instance()->destoryDlg->isOpen());
    Look("break dialog");
    ASSERT_TRUE(Press("*/destoryDlg/panel/btnRevival"));

    ASSERT_TRUE(Press("*/UIMisstionDlg/btnOpen"));
    Look("missions");
    Back();

    ASSERT_TRUE(Press("*/tabCastle"));
    Look("castles");
    ASSERT_TRUE(Press("*/castleDlg/btnHaveGold"));
    Look("castles, the exact store", 20);
    Ok();
    // One below the top every castle shows its largest price and the next step's gain.
    CastleManagement& castles = *CastleManagement::Instance();
    for (const CastleData& c : castles.getDataList())
        castles.GetData(c.index)->level = CastleData::kMaxLevel - 1;
    castles.haveHavelevel = CastleManagement::kMaxStorageLevel - 1;
    UICastleDlg::Instance()->castleList->ResetListItemData();
    UICastleDlg::Instance()->ResetNeedUoGold();
    Look("castles one below the top", 2);
    GameInfoMgr::Instance()->gameData.SetGold(0);
    Look("castles, nothing affordable", 2);
    GameInfoMgr::Instance()->gameData.SetGold(GameDataManagement::kMaxBalance);
    ASSERT_TRUE(Press("*/tabEvents"));
    Look("events");
    ASSERT_TRUE(Press("*/tabWork"));
    Look("work");
    ASSERT_TRUE(Press("*/tabShop"));
    Look("shop");
    ASSERT_TRUE(Press("*/shopDlg/btnDragon"));
    Look("dragons");
    Back();

    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    Look("gem shop");
    ASSERT_TRUE(Press("*/UIInappDlg/toggleGold"));
    Look("gold shop");
    ASSERT_TRUE(Press("*/UIInappDlg/toggleTime"));
    Look("products");
    Back();

    UIRankListDlg* rank = UIRankListDlg::OpenDlg();
    ASSERT_NE(rank, nullptr);
    run->Frames(1);
    ASSERT_EQ(rank->rankList->m_itemList.size(), 10u);
    EXPECT_EQ(static_cast<UIRankSlot*>(rank->rankList->m_itemList[0].Get())->textName->text, kLongNames[0]);
    Look("rank list");
    Back();

    ASSERT_TRUE(Press("*/topBar/btnOption"));
    Look("options");
    ASSERT_TRUE(Press("*/UIOptionDlg/btnBook"));
    Look("weapon book");
    Back();
    ASSERT_TRUE(Press("*/UIOptionDlg/btnLanguage"));
    Look("language");
    Back();
    Back();

    ASSERT_TRUE(Press("*/shopDlg/btnDice"));
    run->Frames(60);
    ASSERT_EQ(run->engine().activeSceneName(), "DiceScene");
    Look("dice");

    EXPECT_GE(looked, 20);
    std::string all;
    for (const std::string& f : found) all += "\n  " + f;
    EXPECT_TRUE(found.empty()) << found.size() << " labels below " << testing_support::kSmallestType
                               << " px in " << GetParam().code << ":" << all;
}

INSTANTIATE_TEST_SUITE_P(, LateGameSizes, ::testing::ValuesIn(testing_support::kLayoutLanguages),
                         [](const auto& info) { return std::string(info.param.code); });

}  // namespace
