// The shop dialog's frame: opened on the page asked for, toggles switch pages, close hides it.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "store/UIInappDlg.h"
#include "support/TestRun.h"

using namespace anvil;

namespace {

TEST(ShopDialog, OpensOnThePageAskedForAndTogglesSwitchPages) {
    testing_support::TestRun run;
    // The dialog needs a screen root to attach to. With no frames run, as in the next test,
    // OpenDlg creates no dialog.
    run.Frames(2);
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD);
    UIInappDlg* dlg = UIInappDlg::Instance();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FLOAT_EQ(dlg->gameObject()->localPosition.z, -1000);
    EXPECT_TRUE(dlg->goldShopDlg->activeSelf());
    EXPECT_FALSE(dlg->cashShopDlg->activeSelf());
    EXPECT_FALSE(dlg->toggleCash->isOn());
    EXPECT_TRUE(dlg->toggleGold->isOn());
    // A switch must both show the new page and hide the one before it, so the pages left behind
    // are checked along with the one chosen.
    dlg->toggleTime->Click();
    EXPECT_TRUE(dlg->etcShopDlg->activeSelf());
    EXPECT_FALSE(dlg->goldShopDlg->activeSelf());
    EXPECT_FALSE(dlg->cashShopDlg->activeSelf());
    dlg->toggleCash->Click();
    EXPECT_TRUE(dlg->cashShopDlg->activeSelf());
    EXPECT_FALSE(dlg->etcShopDlg->activeSelf());
    // Closing deactivates the dialog without destroying it, so the pointer stays valid and the
    // next opening can be compared with it.
    dlg->btnClose->Click();
    EXPECT_FALSE(dlg->gameObject()->activeSelf());
    // Opening again reuses the hidden dialog, on the page asked for.
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    EXPECT_EQ(UIInappDlg::Instance(), dlg);
    EXPECT_TRUE(dlg->gameObject()->activeSelf());
    EXPECT_TRUE(dlg->cashShopDlg->activeSelf());
    EXPECT_TRUE(dlg->toggleCash->isOn());
}

TEST(ShopDialog, WithoutAScreenRootNothingOpens) {
    testing_support::TestRun run;
    // No frames are run here, so the opening fails. The error expected is the loading image's,
    // which finds nothing to attach to.
    platform::LogCapture log;
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    EXPECT_EQ(UIInappDlg::Instance(), nullptr);
    EXPECT_TRUE(log.Has(platform::LogLevel::Error, "UIMsgBoxMgr::OpenLoadingImg()[ null == attachUI ]"));
}

}  // namespace
