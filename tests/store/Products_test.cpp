// Store products through the development store: owned periodic products pay at once and then
// every period, consumables owned at start are consumed and paid once, a foreign payload pays
// nothing, the store's sheet prices and buys only on the player's yes, and the script's store-buy
// buys.
#include <gtest/gtest.h>

#include <fstream>

#include "game/TableMgr.h"
#include "platform/Device.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "store/InappMgr.h"
#include "store/UIInappDlg.h"
#include "support/Process.h"
#include "support/StoreScene.h"

using namespace anvil;
using store_test::StoreScene;

namespace {

constexpr int64_t kNow = testing_support::kStartTicks;

// A store file listing products as owned, written before the intro connects to the store;
// "ours" stands for this installation's payload.
std::function<void(testing_support::TestRun&)> Own(std::vector<std::pair<std::string, std::string>> owned) {
    // The list is captured by value because the returned function runs later, while the scene is
    // being built, when the caller's own list may be gone.
    return [owned](testing_support::TestRun& run) {
        std::string json = "{\"owned\":[";
        for (size_t i = 0; i < owned.size(); ++i) {
            // "ours" is resolved here and not when Own is called, because the payload belongs to
            // the installation and can be asked for only once the run exists.
            const std::string payload =
                owned[i].second == "ours" ? InappMgr::DeveloperPayload() : owned[i].second;
            // A comma goes before each entry except the first. Nothing is escaped, so identifiers
            // and payloads must be free of quotes and backslashes or the file is no longer valid
            // JSON.
            json += (i ? "," : "") + std::string("{\"sku\":\"") + owned[i].first + "\",\"payload\":\"" +
                    payload + "\"}";
        }
        json += "],\"purchases\":[]}";
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the hook returns.
        std::ofstream(run.dataDir() / "devstore.json") << json;
    };
}

// A fixed start moment, so that remaining times such as 12:00:00 can be compared to the second.
anvil::AppOptions AtNow() {
    anvil::AppOptions o;
    o.clock = kNow;
    return o;
}

TEST(Products, TheListFollowsTheTunables) {
    StoreScene s;
    const auto& list = InappMgr::Instance()->getInappList();
    // A fatal check, since the loop below indexes the expected rows by the list's size and a
    // longer list would read past their end.
    ASSERT_EQ(list.size(), 6u);
    // The order matters: the periodic products come first, then those paid at once. Other tests
    // here take products by index, [0] for inapp_cash_4 and [2] for inapp_cash_6.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"inapp_cash_4", 10},   {"inapp_cash_5", 20},  {"inapp_cash_6", 30},
        {"inapp_cash_3", 1100}, {"inapp_cash_2", 330}, {"inapp_cash_1", 100}};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->getSku(), expected[i].first);
        EXPECT_EQ(list[i]->getAmount(), expected[i].second);
        EXPECT_EQ(list[i]->getCostType(), InappComponent::eCOST_TYPE::cash);
    }
    EXPECT_EQ(list[0]->GetDest(), "Gems every 12 hours");
    EXPECT_EQ(list[3]->GetDest(), "Gems delivered at once");
    EXPECT_TRUE(InappMgr::Instance()->isInit());
}

TEST(Products, AnOwnedPeriodicProductPaysOnTheFirstFrameThenEveryPeriodNeverTwiceInAFrame) {
    // The two false flags leave out the daily check and entering the shop, so the purse and the
    // message boxes show the store's payment alone.
    StoreScene s(AtNow(), false, false, Own({{"inapp_cash_4", "ours"}}));
    // Paid once on the first frame (no stamp on this device): 10 cash on a new game's 5.
    EXPECT_EQ(s.purse().getCash(), 15);
    EXPECT_EQ(s.MsgBoxes(), (std::vector<std::string>{"You received 10 gems!"}));
    s.run.Frames(5);
    EXPECT_EQ(s.purse().getCash(), 15) << "the period restarted from the payment";
    const auto& p = *InappMgr::Instance()->getInappList()[0];
    EXPECT_TRUE(p.IsHaveInven());
    EXPECT_EQ(p.GetRemainTime(), 43200);
    // A frame ending past the period pays once, however far past.
    s.run.rt().device().AdvanceClock(3 * 43200);
    // Three whole periods have gone by, 129,600 s, yet the balance rises by a single payment, from
    // 15 to 25. Missed periods are not made up.
    s.run.Frames(1);
    EXPECT_EQ(s.purse().getCash(), 25);
    s.run.Frames(3);
    EXPECT_EQ(s.purse().getCash(), 25);
    EXPECT_EQ(p.GetRemainTime(), 43200);
    // The shop indicator shows the time to the next payment.
    s.Enter();
    EXPECT_TRUE(s.Visible("*/UICashItemDlg/cashItemObject"));
    EXPECT_EQ(s.TextAt("*/UICashItemDlg/cashItemObject/textRemainTime"), "12:00:00");
    s.run.rt().device().AdvanceClock(90);  // 43,110 s left
    s.run.Frames(1);
    // 43,200 - 90 = 43,110 s, which is 11 h (39,600 s), 58 min (3,480 s) and 30 s.
    EXPECT_EQ(s.TextAt("*/UICashItemDlg/cashItemObject/textRemainTime"), "11:58:30");
}

TEST(Products, TheShopsThirdPageListsTheOwnedPeriodicProductsWithTheirTimeLeft) {
    StoreScene s(AtNow(), false, false, Own({{"inapp_cash_4", "ours"}, {"inapp_cash_6", "ours"}}));
    // Both products pay at the start and leave message boxes open, so these are cleared before the
    // taps below.
    s.CloseMsgBoxes();
    s.Enter();
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    ASSERT_TRUE(s.Tap("*/toggleTime"));
    ASSERT_TRUE(s.Tap("*/etcShopDlg/btnPassive"));
    const char* list = "*/etcShopDlg/passiveList/textPassiveList";
    // One pair of lines for each owned periodic product, in the order of the product list.
    // inapp_cash_5 is periodic too but not owned, so it is left out.
    EXPECT_EQ(s.TextAt(list),
              "Gems every 12 hours\nNext payment in 12:00:00\nGems every 6 hours\nNext payment in 06:00:00");
    // It counts down while shown.
    s.run.rt().device().AdvanceClock(3'661);
    s.run.Frames(1);
    // 3,661 s is 1 h 1 min 1 s. Taken from 12 h it leaves 10:58:59, and from 6 h it leaves
    // 04:58:59, so both timers run on the same clock.
    EXPECT_EQ(s.TextAt(list),
              "Gems every 12 hours\nNext payment in 10:58:59\nGems every 6 hours\nNext payment in 04:58:59");
}

TEST(Products, AConsumableOwnedAtStartIsConsumedAndPaidOnce) {
    StoreScene s(AtNow(), false, false, Own({{"inapp_cash_1", "ours"}}));
    // A new game's 5 plus the pack's 100.
    EXPECT_EQ(s.purse().getCash(), 105);
    // Consuming removes the item from the store's owned list, unlike a periodic product, which
    // stays owned and goes on paying.
    EXPECT_TRUE(s.run.rt().devStore().owned().empty());
    s.run.Frames(5);
    EXPECT_EQ(s.purse().getCash(), 105);
    EXPECT_EQ(s.MsgBoxes(), (std::vector<std::string>{"You received 100 gems!"}));
}

TEST(Products, AReportWithAnotherPayloadPaysNothing) {
    StoreScene s(AtNow(), false, false, Own({{"inapp_cash_2", "0123456789abcdef"}}));
    // The balance is still a new game's 5. The product is known, so the payload alone decides that
    // the 330 is not paid.
    EXPECT_EQ(s.purse().getCash(), 5);
    EXPECT_EQ(s.MsgBoxes(), (std::vector<std::string>{"hacking?"}));
}

TEST(Products, ThePayloadIsPerInstallationAndKeptScrambled) {
    std::string first;
    {
        // The inner block ends the first scene before the second is built, so the two
        // installations do not exist side by side. The payload is copied out first for the
        // comparison.
        StoreScene s;
        first = InappMgr::DeveloperPayload();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(InappMgr::DeveloperPayload(), first) << "kept";
        const std::string secure = platform::FileUtil::Read(s.run.dataDir() / "prefs.secure").value_or("");
        EXPECT_EQ(secure.find(first), std::string::npos);
    }
    StoreScene t;  // the same seed, another installation
    EXPECT_NE(InappMgr::DeveloperPayload(), first);
}

TEST(Products, PurchasesPayByKindAndUnknownIdentifiersAreIgnored) {
    StoreScene s(AtNow());
    InappMgr& mgr = *InappMgr::Instance();
    struct Case {
        const char* sku;
        int64_t paid;
    };
    // A pack paid at once, a periodic one that also pays on purchase, an identifier not in the
    // list, and a known one in capitals, which shows that matching is case-sensitive.
    for (const Case& c : {Case{"inapp_cash_3", 1100}, Case{"inapp_cash_6", 30}, Case{"inapp_cash_9", 0},
                          Case{"INAPP_CASH_1", 0}}) {
        SCOPED_TRACE(c.sku);
        // The rounds share one scene and the balance keeps growing, so it is read afresh to
        // measure this purchase alone.
        const int64_t cash = s.purse().getCash();
        mgr.SuccsesPurchase(c.sku);
        s.run.rt().devStore().Confirm();  // the player's yes on the store's sheet
        s.run.Frames(1);
        EXPECT_EQ(s.purse().getCash() - cash, c.paid);
    }
    EXPECT_TRUE(mgr.getInappList()[2]->IsHaveInven()) << "inapp_cash_6 is owned from now on";
    platform::LogCapture log;
    // A null identifier is logged as an error and the call returns. The capture starts just above,
    // so the message can come only from this call.
    mgr.SuccsesPurchase(nullptr);
    EXPECT_TRUE(log.Has(platform::LogLevel::Error, "InappMgr::SuccsesPurchase()[ null == _strSku ]"));
}

TEST(Products, TheStoreWritesItsPricesWithTheirCurrency) {
    struct Case {
        int64_t micros;
        const char* currency;
        const char* text;
    };
    // Amounts are millionths of the currency unit, so 990000 is 0.99. KRW and JPY show no
    // decimals, USD and EUR two, with 1.995 rounded up to 2.00. A currency without a symbol here,
    // CHF, is written as its code and a space.
    for (const Case& c : {Case{1000'000000, "KRW", "\u20A91,000"}, Case{12000'000000, "KRW", "\u20A912,000"},
                          Case{120'000000, "JPY", "\u00A5120"}, Case{990000, "USD", "$0.99"},
                          Case{1'995000, "EUR", "\u20AC2.00"}, Case{1'500000, "CHF", "CHF 1.50"},
                          Case{0, "KRW", "\u20A90"}, Case{1234567'000000, "USD", "$1,234,567.00"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::DevStore::FormatPrice(c.micros, c.currency), c.text);
    }
}

TEST(Products, ThePaymentSheetBuysOnlyOnConfirmAndOneAtATime) {
    StoreScene s(AtNow());
    InappMgr& mgr = *InappMgr::Instance();
    platform::DevStore& store = s.run.rt().devStore();
    for (const auto& p : mgr.getInappList()) EXPECT_FALSE(p->getPrice().empty()) << p->getSku();
    const int64_t cash = s.purse().getCash();
    int cancelled = 0;
    mgr.onCancelled.AddListener([&](const std::string&) { ++cancelled; });
    mgr.SuccsesPurchase("inapp_cash_3");
    EXPECT_TRUE(store.sheetOpen());
    EXPECT_TRUE(mgr.IsPurchasing());
    mgr.SuccsesPurchase("inapp_cash_2");  // a second tap while the sheet is up
    s.run.Frames(2);
    // The sheet still shows the first product's price. inapp_cash_2 costs 3,000 won, so the second
    // request was dropped and neither replaced the first nor waited behind it.
    EXPECT_EQ(s.Find("DevStoreSheet/textPrice")->GetComponent<platform::Text>()->text, "\u20A99,000");
    EXPECT_EQ(s.purse().getCash(), cash);
    ASSERT_TRUE(s.Tap("DevStoreSheet/btnCancel"));
    s.run.Frames(1);
    EXPECT_EQ(cancelled, 1);
    // The purchasing state must end on a cancel too, or the next request below would be refused as
    // a second one.
    EXPECT_FALSE(mgr.IsPurchasing());
    EXPECT_EQ(s.Find("DevStoreSheet"), nullptr);
    EXPECT_TRUE(store.purchases().empty());
    EXPECT_EQ(s.purse().getCash(), cash);

    mgr.SuccsesPurchase("inapp_cash_3");
    s.run.Frames(1);
    ASSERT_TRUE(s.Tap("DevStoreSheet/btnConfirm"));
    s.run.Frames(1);
    // Only inapp_cash_3 is paid. Had the request made during the first sheet been queued, another
    // 330 would show up here.
    EXPECT_EQ(s.purse().getCash(), cash + 1100) << "paid once";
    EXPECT_EQ(store.purchases().size(), 1u);
    store.Confirm();  // nothing is open any more
    EXPECT_EQ(s.purse().getCash(), cash + 1100);
}

// The gem page sells the store's packs at the store's prices, each through the payment sheet; an
// owned periodic pack is not sold again.
TEST(Products, TheGemPageSellsThePacksThroughTheSheetAndNotAnOwnedOneAgain) {
    StoreScene s(AtNow());
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    s.run.Frames(2);
    // Rows on the page do not follow the product list: item0 is the 330 pack, while index 0 of the
    // list is inapp_cash_4.
    const std::string row = "*/cashShopDlg/packList/item";
    EXPECT_EQ(s.TextAt(row + "0/textCash"), "330");
    EXPECT_EQ(s.TextAt(row + "0/btnBuy/textPrice"), "\u20A93,000");
    EXPECT_EQ(s.TextAt(row + "4/btnBuy/textPrice"), "\u20A912,000");
    const int64_t cash = s.purse().getCash();
    ASSERT_TRUE(s.Tap(row + "0/btnBuy"));
    s.run.Frames(1);
    EXPECT_EQ(s.purse().getCash(), cash);
    EXPECT_FALSE(s.Find(row + "1/btnBuy")->GetComponent<platform::Button>()->interactable())
        << "one sheet at a time";
    ASSERT_TRUE(s.Tap("DevStoreSheet/btnConfirm"));
    s.run.Frames(2);
    EXPECT_EQ(s.purse().getCash(), cash + 330);

    s.CloseMsgBoxes();
    // item2 is a periodic pack. Once bought, its button stays disabled and shows a text from the
    // string table instead of the price, whereas the pack in item0 can be bought repeatedly.
    ASSERT_TRUE(s.Tap(row + "2/btnBuy"));
    s.run.Frames(1);
    ASSERT_TRUE(s.Tap("DevStoreSheet/btnConfirm"));
    s.run.Frames(2);
    EXPECT_EQ(s.TextAt(row + "2/btnBuy/textPrice"), TableMgr::Instance()->stringTable.GetText(3212));
    EXPECT_FALSE(s.Find(row + "2/btnBuy")->GetComponent<platform::Button>()->interactable());
}

TEST(Products, AnUnreadableStoreFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The capture must exist before the scene, because the store file is loaded while the scene is
    // being built.
    platform::LogCapture log;
    StoreScene s(AtNow(), false, false, [](testing_support::TestRun& run) {
        std::ofstream(run.dataDir() / "devstore.json") << "{not json";
    });
    EXPECT_TRUE(log.Has(platform::LogLevel::Error, "DevStore::Load()[ unreadable store file ] : " +
                                                       (s.run.dataDir() / "devstore.json").string()));
    EXPECT_TRUE(std::filesystem::exists(s.run.dataDir() / "devstore.json.corrupt"));
    EXPECT_EQ(s.purse().getCash(), 5);
    // A full purchase after the failed load: 5 + 100 = 105.
    InappMgr::Instance()->SuccsesPurchase("inapp_cash_1");
    s.run.rt().devStore().Confirm();
    EXPECT_EQ(s.purse().getCash(), 105) << "the store still serves";
}

TEST(Products, TheScriptBuysThroughTheStore) {
    testing_support::TestRun run;
    // The game's own folder beside this run's (a folder in use by a run is not open to another).
    const auto dir = run.dataDir() / "game";
    const auto script = run.dataDir() / "buy.txt";
    // The frames between the commands matter: one lets the sheet appear before the tap on its
    // button, the next lets the confirmed purchase pay before the state is printed.
    std::ofstream(script)
        << "frames 2\nstore-buy inapp_cash_2\nframes 1\ntap DevStoreSheet/btnConfirm\nframes 1\n"
           "state gameData\n";
    auto r = testing_support::RunProcess({testing_support::BuiltProgram("anvil").string(), "--headless",
                                          "--data-dir", dir.string(), "--script", script.string()},
                                         "");
    EXPECT_EQ(r.status, 0) << r.err;
    // A new game's 5 plus 330. The balance is printed as a JSON string, hence the quotes around
    // the number.
    EXPECT_NE(r.out.find("\"cash\":\"335\""), std::string::npos) << r.out;
}

}  // namespace
