// Code-built templates of the shop screens ("UI/UIInappDlg" ...).
#pragma once

#include "platform/Resources.h"  // Resources, GameObject

namespace anvil {

void RegisterStoreTemplates(platform::Resources& resources);

// The store's pieces of the main screen, under its interface root: the shop button
// (`UIInappOpenButton`), the owned-product indicator (`UICashItemDlg`), the present (`UIPresent`)
// and the banner (`bannerAds`, shown while the screen is up). Given `shopButton` (a button the
// screen already has), that button becomes the shop button instead of a new one. Given
// `presentPage`, the present shows on that page (in its free spot at the left) and only there;
// its delay runs on whichever page is up.
void AddMainStorePieces(platform::GameObject* uiRoot, platform::GameObject* shopButton = nullptr,
                        platform::GameObject* presentPage = nullptr);

}  // namespace anvil
