// Code-built pieces of the online screens: the rank row "UI/UIRankSlot", the rank list dialog
// "UI/UIRankListDlg" and the achievements dialog "UI/UIAchievementDlg".
#pragma once

namespace platform {
class Resources;
}  // namespace platform

namespace anvil {

void RegisterOnlineTemplates(platform::Resources& resources);

}  // namespace anvil
