// The castle page on the main screen's castle tab: its first start, the store texts and gauge,
// the entries' drawing for owned, unowned and top-level castles, and its three buttons.
#include <gtest/gtest.h>

#include "core/ServerMgr.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "castles/CastleManagement.h"
#include "castles/UICastleDlg.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "game/UIMainDlg.h"
#include "platform/Audio.h"
#include "platform/Automation.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "store/UIInappDlg.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"
#include "ui/PriceLook.h"
#include "weapons/UIStrengthenDlg.h"

using namespace anvil;
using testing_support::JsonOfSaveFile;
using testing_support::JsonOfSaveFileAt;
using testing_support::ReadBytes;
using testing_support::TestRun;
using testing_support::WriteBytes;

using testing_support::MainOptions;

namespace {

// The clock's starting point for the page's tests. With a known start, a castle's start time and
// its yield over some hours can be worked out and compared.
constexpr int64_t kT0 = testing_support::kStartTicks;

// Takes the words from the game's own string table, so an expected label follows a change of the
// table's text.
std::string Text(int32_t n) { return TableMgr::Instance()->stringTable.GetText(n); }
// Puts an already formatted amount into string 1046, the form the page uses for every yield
// checked here, the "0" of an unowned castle included.
std::string PerSecond(const std::string& amount) { return StringFormat::Format(Text(1046), {amount}); }

// Gives each test its own run, with the clock set and the main screen up but the castle page still
// closed. Tests change the managements directly or press buttons by path, then read the labels
// back.
class CastlePage : public ::testing::Test {
protected:
    TestRun run{MainOptions()};

    // The clock is set before the first frame, so nothing in those frames sees another time.
    void SetUp() override {
        run.engine().device().SetClock(kT0);
        run.Frames(3);
    }
    CastleManagement& castles() { return GameInfoMgr::Instance()->castleData; }
    GameDataManagement& purse() { return GameInfoMgr::Instance()->gameData; }
    // Looks the castle up again at each call. Don't hold the reference across SetData, which
    // rebuilds the list of castles.
    CastleData& castle(int32_t i) { return *castles().GetData(i); }
    platform::GameObject* Find(const std::string& path) { return run.Find(path); }
    std::string Label(const std::string& path) { return run.Label(path); }
    // Reads one label of the entry with that index; the objects are named item0, item1 and so on,
    // in the same order as the castles.
    std::string Entry(int i, const std::string& field) {
        return Label("*/castleDlg/item" + std::to_string(i) + "/" + field);
    }
    // Presses the button or toggle at or below the path; false when there is none that can act.
    bool Press(const std::string& path) { return run.Press(path); }
    UICastleDlg& page() { return *UICastleDlg::Instance(); }
    // The ASSERT leaves only this helper when it fails, not the test that called it, so the test
    // goes on with the page closed.
    void OpenTab() { ASSERT_TRUE(Press("*/tabCastle")); }
};

TEST_F(CastlePage, TheCastleTabShowsThePageAndTheForgeTabTakesItAway) {
    // The page object is there before the tab is first touched; opening and closing only switch it
    // on and off.
    ASSERT_NE(UICastleDlg::Instance(), nullptr);
    EXPECT_FALSE(page().isOpen());
    EXPECT_FALSE(Find("*/castleDlg")->activeSelf());
    OpenTab();
    EXPECT_EQ(UIMainDlg::Instance()->getState(), UIMainDlg::eSTATE::castle);
    EXPECT_TRUE(page().isOpen());
    EXPECT_TRUE(Find("*/castleDlg")->activeSelf());
    EXPECT_FALSE(Find("*/strengthenDlg")->activeSelf());
    ASSERT_TRUE(Press("*/tabForge"));
    EXPECT_FALSE(page().isOpen());
    EXPECT_TRUE(Find("*/strengthenDlg")->activeSelf());
    // Opening again makes no second set of entries.
    OpenTab();
    // If opening filled the list without regard to what it holds, the second opening would leave
    // twice as many entries as castles.
    EXPECT_EQ(page().castleList->m_itemList.size(), castles().getDataList().size());
}

TEST_F(CastlePage, TheFirstStartGivesTheFirstCastleSavesItAndShowsAnEmptyStore) {
    // Level 0 before the tab is touched shows that opening the page is what gives the castle, not
    // the start of the game.
    ASSERT_EQ(castle(0).level, 0);
    OpenTab();
    EXPECT_EQ(castle(0).level, 1);
    EXPECT_EQ(castle(0).gold, 0);
    // Compared in whole seconds, because the frames run since kT0 may have moved the clock by a
    // part of one.
    EXPECT_EQ(castle(0).startTime / platform::Device::kTicksPerSecond,
              kT0 / platform::Device::kTicksPerSecond);
    EXPECT_EQ(castle(1).level, 0);
    // The save may still be under way when the tab press returns, so the file is read only after
    // the wait.
    ServerMgr::WaitForSaves();
    EXPECT_EQ(JsonOfSaveFileAt(run.dataDir() / "CastleData.bytes"), castles().GetData());

    const int64_t capacity = castles().GetCastleHaveGold_max();
    EXPECT_EQ(Label("*/castleDlg/textHaveGold"), "0/" + MathUtil::GetMoney(capacity));
    EXPECT_EQ(page().imageHaveGold->fillAmount, 0.0f);
    EXPECT_EQ(Label("*/castleDlg/textUpGold"), "Lv.1");
    EXPECT_EQ(Label("*/castleDlg/textNeedUpGold"), MathUtil::GetMoney(castles().GetCastleUpGold()));
    // With a single castle owned, the total yield is that castle's own.
    EXPECT_EQ(Label("*/castleDlg/textTotalGainGold"), PerSecond(MathUtil::GetMoney(castle(0).GetGold())));
    // The capacity a storage level adds, written short (a billion and more).
    ASSERT_EQ(TableMgr::Instance()->etcTable.GetLong(101), 50'000'000'000);
    // The table's 50,000,000,000 is 50 times a billion, hence "+50 billion".
    EXPECT_EQ(Label("*/castleDlg/textLevelup_storage"), "+50 billion per storage level");

    // The gauge and texts follow the store every frame.
    castle(0).gold = capacity / 4;
    // The store was changed behind the page's back; this frame is what lets the page read it
    // again. A quarter of the capacity fills 0.25 of the gauge and leaves the full frame hidden.
    run.Frames(1);
    EXPECT_FLOAT_EQ(page().imageHaveGold->fillAmount, 0.25f);
    EXPECT_EQ(Label("*/castleDlg/textHaveGold"),
              MathUtil::GetMoney(capacity / 4) + "/" + MathUtil::GetMoney(capacity));
    EXPECT_FALSE(Find("*/castleDlg/fullFrame")->activeSelf());
    castle(0).gold = capacity;
    run.Frames(1);
    EXPECT_FLOAT_EQ(page().imageHaveGold->fillAmount, 1.0f);
    EXPECT_TRUE(Find("*/castleDlg/fullFrame")->activeSelf());
}

// The gift's yield waits for the player across a closed game like any castle's.
TEST(CastleGift, AGameClosedRightAfterTheFirstVisitFindsTheGiftsYieldWhenItComesBack) {
    constexpr int64_t kHours = 8;
    std::string file;
    int64_t perSecond = 0;
    {
        // The inner scope ends the first run before the second is built, as both reach their state
        // through the same Instance() calls. Only the file's bytes and the yield per second are
        // carried over.
        TestRun run(MainOptions());
        run.engine().device().SetClock(kT0);
        run.Frames(3);
        ASSERT_TRUE(run.Press("*/tabCastle"));
        ASSERT_TRUE(run.Press("*/tabForge"));
        perSecond = GameInfoMgr::Instance()->castleData.GetData(0)->GetGold();
        ServerMgr::WaitForSaves();
        file = ReadBytes(run.dataDir() / "CastleData.bytes");
    }
    TestRun run(MainOptions());
    // The file and the later clock are both in place before the first frame, so the game starts as
    // if it had been closed for eight hours.
    WriteBytes(run.dataDir() / "CastleData.bytes", file);
    run.engine().device().SetClock(kT0 + kHours * 3600 * platform::Device::kTicksPerSecond);
    run.Frames(3);
    CastleManagement& c = GameInfoMgr::Instance()->castleData;
    EXPECT_EQ(c.GetData(0)->level, 1);
    // Every second of the eight hours but the part of one the first run's frames took.
    EXPECT_GE(c.GetGiveGold(), perSecond * (kHours * 3600 - 1));
    // Eight hours are 28,800 seconds. The store must hold the yield of at least 28,799 and at most
    // 28,800 of them, so no time is lost and none is counted twice.
    EXPECT_LE(c.GetGiveGold(), perSecond * kHours * 3600);
}

TEST_F(CastlePage, EntriesShowOwnedUnownedAndTopLevelCastles) {
    OpenTab();
    // Levels are set straight on the castles, with nothing paid, so the entries must be redrawn by
    // hand below. Castle 1 stays at level 0 as the unowned one.
    castle(2).level = 7;
    castle(3).level = CastleData::kMaxLevel;
    page().castleList->ResetListItemData();
    const CastleRecord& r1 = *castle(1).getRecord();
    const CastleRecord& r2 = *castle(2).getRecord();
    const CastleRecord& r3 = *castle(3).getRecord();

    // Not owned: hidden name and description, nothing yielded, the level-1 yield as the gain.
    EXPECT_EQ(Entry(1, "textLevel"), "Lv.0");
    EXPECT_EQ(Entry(1, "textname"), "??");
    EXPECT_EQ(Entry(1, "textDest"), "????");
    EXPECT_EQ(Entry(1, "textReward_total"), PerSecond("0"));
    // An unowned castle's gain is rewardCost, the yield its first level brings; an owned one's,
    // checked further down, is rewardCost_level, what one more level adds.
    EXPECT_EQ(Entry(1, "textReward"), "+(" + PerSecond(MathUtil::GetlongGoldString(r1.rewardCost)) + ")");
    EXPECT_EQ(Entry(1, "textLevelUpGold"), MathUtil::GetlongGoldString(r1.needGold));
    auto* slot1 = Find("*/castleDlg/item1")->GetComponent<UICastleSlot>();
    EXPECT_EQ(slot1->icon->sprite, run.engine().resources().FindSprite("UI/btn_help_gray"));
    EXPECT_LT(slot1->ownedLook->alpha, 1.0f);

    // Owned.
    EXPECT_EQ(Entry(2, "textLevel"), "Lv.7");
    EXPECT_EQ(Entry(2, "textname"), r2.getName());
    EXPECT_EQ(Entry(2, "textDest"), r2.getDest());
    EXPECT_EQ(Entry(2, "textReward_total"), PerSecond(MathUtil::GetlongGoldString(castle(2).GetGold())));
    EXPECT_EQ(Entry(2, "textReward"),
              "+(" + PerSecond(MathUtil::GetlongGoldString(r2.rewardCost_level)) + ")");
    EXPECT_EQ(Entry(2, "textLevelUpGold"), MathUtil::GetlongGoldString(castle(2).GetUpNeedGold()));
    auto* slot2 = Find("*/castleDlg/item2")->GetComponent<UICastleSlot>();
    EXPECT_EQ(slot2->icon->sprite, run.engine().resources().FindSprite(r2.icon));
    EXPECT_EQ(slot2->ownedLook->alpha, 1.0f);
    EXPECT_TRUE(slot2->btnEvent->interactable());

    // At the top: marked, no price, no next level's gain, and touching it changes nothing.
    EXPECT_EQ(Entry(3, "textLevel"), "Lv.105 [MAX]");
    EXPECT_EQ(Entry(3, "textLevelUpGold"), "MAX");
    EXPECT_EQ(Entry(3, "textReward"), "");
    EXPECT_EQ(Entry(3, "textReward_total"), PerSecond(MathUtil::GetlongGoldString(castle(3).GetGold())));
    EXPECT_EQ(Entry(3, "textname"), r3.getName());
    auto* slot3 = Find("*/castleDlg/item3")->GetComponent<UICastleSlot>();
    EXPECT_FLOAT_EQ(slot3->levelTower->fillAmount, 1.0f);
    const int64_t gold = purse().getGold();
    // The handler is called directly, not through Press, so its own guard at the top level is
    // tested whether or not the button can be pressed.
    slot3->OnClickEvent();
    EXPECT_EQ(castle(3).level, CastleData::kMaxLevel);
    EXPECT_EQ(purse().getGold(), gold);
}

TEST_F(CastlePage, AStateReadWhileThePageIsOpenIsTheOneItsEntriesShowAndChange) {
    OpenTab();
    // A read rebuilds the list of castles the entries show.
    ASSERT_TRUE(castles().SetData(R"({"haveHavelevel":"2","count":"2","index_0":"0","level_0":"4",)"
                                  R"("startTime_0":"0","goldlong_0":"0","index_1":"1","level_1":"2",)"
                                  R"("startTime_1":"0","goldlong_1":"0"})"));
    // The entries were drawn before the read, so they are filled again from the new list.
    page().castleList->ResetListItemData();
    EXPECT_EQ(Entry(1, "textLevel"), "Lv.2");
    ASSERT_TRUE(Press("*/castleDlg/item1/btnEvent"));
    // An entry still tied to a castle of the old list would raise that one, and this castle would
    // stay at level 2.
    EXPECT_EQ(castle(1).level, 3);
    EXPECT_EQ(Entry(1, "textLevel"), "Lv.3");
}

TEST_F(CastlePage, TouchingAnEntryBuysOrRaisesItAndAShortPurseOpensTheGoldShop) {
    OpenTab();
    const int64_t gold = purse().getGold();
    // The price is read before the press, because the purchase raises the level and GetUpNeedGold
    // then gives the next price.
    const int64_t price = castle(2).GetUpNeedGold();
    ASSERT_TRUE(Press("*/castleDlg/item2/btnEvent"));
    EXPECT_EQ(castle(2).level, 1);
    EXPECT_EQ(purse().getGold(), gold - price);
    EXPECT_EQ(Entry(2, "textLevel"), "Lv.1");
    EXPECT_EQ(Entry(2, "textname"), castle(2).getRecord()->getName());
    EXPECT_EQ(Label("*/castleDlg/textTotalGainGold"),
              PerSecond(MathUtil::GetMoney(castles().GetTotalGainSecGold())));
    ServerMgr::WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(run.dataDir() / "CastleData.bytes"));

    // A price the purse cannot pay looks it (greyed face, red price) and still opens the shop.
    auto* slot = Find("*/castleDlg/item2")->GetComponent<UICastleSlot>();
    auto* face = slot->btnEvent->gameObject()->GetComponent<platform::Image>();
    // Both colours are copied while the entry has its normal look, to compare with after the purse
    // has gone short and been filled again.
    const platform::Color paid = face->color, priceColor = slot->textLevelUpGold->color;
    // One gold short is the nearest amount that cannot pay. Further down, a purse of exactly the
    // price counts as enough.
    purse().SetGold(castle(2).GetUpNeedGold() - 1);
    run.Frames(1);
    EXPECT_EQ(face->color, PriceLook::Greyed(paid));
    EXPECT_EQ(slot->textLevelUpGold->color, platform::Color::FromHex("#E5484D"));
    // The button must stay pressable although it looks grey, since the press is what opens the
    // gold shop.
    EXPECT_TRUE(slot->btnEvent->interactable());
    purse().SetGold(castle(2).GetUpNeedGold());
    run.Frames(1);
    EXPECT_EQ(face->color, paid);
    EXPECT_EQ(slot->textLevelUpGold->color, priceColor);
    purse().SetGold(castle(2).GetUpNeedGold() - 1);
    ASSERT_TRUE(Press("*/castleDlg/item2/btnEvent"));
    EXPECT_EQ(castle(2).level, 1);
    ASSERT_NE(UIInappDlg::Instance(), nullptr);
    EXPECT_TRUE(UIInappDlg::Instance()->goldShopDlg->activeSelf());
}

TEST_F(CastlePage, TheCollectAndStorageButtons) {
    OpenTab();
    const int64_t capacity = castles().GetCastleHaveGold_max();
    // The store is put 5 over its capacity. Collecting pays the capacity alone and empties the
    // store, so the 5 are not paid.
    castle(0).gold = capacity + 5;
    const int64_t gold = purse().getGold();
    ASSERT_TRUE(Press("*/castleDlg/btnGoldReceive"));
    EXPECT_EQ(purse().getGold(), gold + capacity);
    EXPECT_EQ(Label("*/castleDlg/textHaveGold"), "0/" + MathUtil::GetMoney(capacity));
    // The collection is heard and seen: the coins' sound, and coins flying to the top bar's gold.
    const auto& played = static_cast<platform::NullAudioDevice&>(run.rt().audio()).history();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back().path, "Sound/SFX_Coins");
    // Lists the coins still in flight. A coin marked for destruction can still be among the
    // children, so it is left out by its flag.
    auto coins = [&] {
        std::vector<platform::GameObject*> out;
        const platform::GameObject* root = run.engine().FindWithTag("AttachUI");
        for (size_t i = 0; i < root->childCount(); ++i)
            if (platform::GameObject* c = root->child(i); c->name() == "flyingCoin" && !c->destroyPending())
                out.push_back(c);
        return out;
    };
    ASSERT_EQ(coins().size(), static_cast<size_t>(UICastleDlg::kCoins));
    const platform::Vec3 purseAt = Find("*/topBar/gold")->WorldPosition();
    for (platform::GameObject* c : coins()) {
        const platform::Vec3 to = c->GetComponent<platform::TweenPosition>()->to;
        EXPECT_GT(std::abs(c->WorldPosition().y - purseAt.y), 300.0f) << "they start at the button";
        EXPECT_NEAR(to.x, purseAt.x, 1.0f);
        EXPECT_NEAR(to.y, purseAt.y, 1.0f);
    }
    // One coin's flight in frames, at 60 a second, and two to spare. The coins don't all land
    // together, so the next check asks only for fewer than kCoins; the 60 frames after it let the
    // rest land.
    run.Frames(static_cast<int>(UICastleDlg::kCoinSeconds * 60) + 2);
    EXPECT_LT(coins().size(), static_cast<size_t>(UICastleDlg::kCoins)) << "the first have landed and gone";
    run.Frames(60);
    EXPECT_TRUE(coins().empty()) << "landed coins go";

    // Read before the press for the same reason as a castle's price: the next storage level has
    // its own.
    const int64_t price = castles().GetCastleUpGold();
    ASSERT_TRUE(Press("*/castleDlg/btnUpGold"));
    EXPECT_EQ(castles().haveHavelevel, 2);
    EXPECT_EQ(purse().getGold(), gold + capacity - price);
    EXPECT_EQ(Label("*/castleDlg/textUpGold"), "Lv.2");
    EXPECT_EQ(Label("*/castleDlg/textNeedUpGold"), MathUtil::GetMoney(castles().GetCastleUpGold()));

    // One gold short leaves the storage level at 2 and opens the shop, as with an entry.
    purse().SetGold(castles().GetCastleUpGold() - 1);
    ASSERT_TRUE(Press("*/castleDlg/btnUpGold"));
    EXPECT_EQ(castles().haveHavelevel, 2);
    ASSERT_NE(UIInappDlg::Instance(), nullptr);
    EXPECT_TRUE(UIInappDlg::Instance()->goldShopDlg->activeSelf());

    // At the top the button shows "MAX" and is out of reach.
    castles().haveHavelevel = CastleManagement::kMaxStorageLevel;
    // The level was set directly, so the price label and the button are refreshed by hand. Unlike
    // a short purse, the top level does switch the button off.
    page().ResetNeedUoGold();
    EXPECT_EQ(Label("*/castleDlg/textNeedUpGold"), "MAX");
    EXPECT_FALSE(page().btnUpGold->interactable());
}

TEST(CastleScript, AScriptMovesTheClockAndCollectsWhatTheFirstCastleYielded) {
    // This run starts at the intro, not on the main screen as the fixture does, so the script has
    // to tap its way in.
    AppOptions o;
    o.clock = kT0;
    TestRun run(o);
    // The frame after "clock +100" lets the castles yield and the page redraw before the label is
    // printed; the one after the collect tap does the same for the emptied store.
    std::istringstream script(
        "frames 2\ntap */introDlg/btnStart\nframes 5\ntap */tabCastle\nframes 2\nclock +100\nframes 1\n"
        "print */castleDlg/textHaveGold\nvisible */imageCastleAlarm\ntap */castleDlg/btnGoldReceive\nframes "
        "1\n"
        "print */castleDlg/textHaveGold\n");
    std::ostringstream out, err;
    platform::ScriptRunner runner(run.rt(), {}, out, err);
    ASSERT_EQ(runner.Run(script), 0) << err.str();
    CastleManagement& c = GameInfoMgr::Instance()->castleData;
    // 100 seconds of the first castle's yield. Its level doesn't change in the script, so the
    // yield read now is the one that filled the store.
    const int64_t yielded = c.GetData(0)->GetGold() * 100;
    const std::string capacity = MathUtil::GetMoney(c.GetCastleHaveGold_max());
    // The script's three answers in order: the store before collecting, the alarm not visible, and
    // the store empty again.
    EXPECT_EQ(out.str(), MathUtil::GetMoney(yielded) + "/" + capacity + "\nfalse\n0/" + capacity + "\n");
    EXPECT_EQ(GameInfoMgr::Instance()->gameData.getGold(), GameDataManagement::kNewGameGold + yielded);
}

}  // namespace
