// What the scene builders make: the templates each part of the game registers as resources
// ("UI/MsgBox", "UI/UICastleSlot", "Actor/Hero" ...), and the pages and pieces the scenes put
// together. Each group is defined in the file named beside it.
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"
#include "weapons/UIEventEquipListDlg.h"

namespace platform {
class GameObject;
class Resources;
}  // namespace platform

namespace anvil {

class UICastleDlg;
class UIEventDlg;
class UIShopDlg;
class UITalkDlg;
class UIWorkDlg;

// ---- Templates.cpp: the shared screens ("UI/MsgBox", "UI/LoadingImg" ...), then every group below.
void RegisterTemplates(platform::Resources& resources);

// ---- CoreTemplates.cpp: inventory slots and slot groups, the weapon effects "FX/1" to "FX/25".
void RegisterCoreTemplates(platform::Resources& resources);
// A burst of light and sparks in `color`, hidden until played.
platform::GameObject* MakeAttemptEffect(platform::GameObject* parent, const char* name,
                                        platform::Color color);
// A red flash and shards (named "shard...") flying apart, hidden until played.
platform::GameObject* MakeBrokeEffect(platform::GameObject* parent);

// ---- StoreTemplates.cpp: the shop screens ("UI/UIInappDlg" ...).
void RegisterStoreTemplates(platform::Resources& resources);
// The store's pieces of the main screen, under its interface root: the shop button
// (`UIInappOpenButton`), the owned-product indicator (`UICashItemDlg`), the present (`UIPresent`)
// and the banner (`bannerAds`, shown while the screen is up). Given `shopButton` (a button the
// screen already has), that button becomes the shop button instead of a new one. Given
// `presentPage`, the present shows on that page (in its free spot at the left) and only there;
// its delay runs on whichever page is up.
void AddMainStorePieces(platform::GameObject* uiRoot, platform::GameObject* shopButton = nullptr,
                        platform::GameObject* presentPage = nullptr);

// ---- MisstionTemplates.cpp: the row "UI/UIMisstionSlot".
void RegisterMisstionTemplates(platform::Resources& resources);
// The mission panel (`UIMisstionDlg`), closed at the right edge of the screen under `uiRoot`;
// it fills its list when it starts.
void AddMisstionPanel(platform::GameObject* uiRoot);

// ---- CastleTemplates.cpp: the entry "UI/UICastleSlot".
void RegisterCastleTemplates(platform::Resources& resources);
// The castle page (`UICastleDlg`) under the main screen's panel area, closed; it makes its
// entries the first time it opens.
UICastleDlg* BuildCastlePage(platform::GameObject* panels);

// ---- EventTemplates.cpp: the entry "UI/UIEventSlot" and the one-time offer "UI/UIEventInappDlg".
void RegisterEventTemplates(platform::Resources& resources);
// The events page under the panel area, hidden until its tab is chosen.
UIEventDlg* BuildEventPage(platform::GameObject* panels);

// ---- WorkTemplates.cpp: the hero "Actor/Hero", the enemies "Actor/Enemy01" ... by enemy level,
// the floating number "UI/UIGoldPannel".
void RegisterWorkTemplates(platform::Resources& resources);
// The enemy templates, weakest first.
const std::vector<std::string>& WorkEnemyTemplates();
// The work panel under the main screen's sliding panel area.
UIWorkDlg* BuildWorkPage(platform::GameObject* panels);

// ---- ShopTemplates.cpp: the row "UI/UIShopSlot".
void RegisterShopTemplates(platform::Resources& resources);
// The shop page with its dragon wheel under the panel area, hidden until its tab is chosen.
UIShopDlg* BuildShopPage(platform::GameObject* panels);

// ---- OnlineTemplates.cpp: the rank row "UI/UIRankSlot", the rank list "UI/UIRankListDlg", the
// achievements "UI/UIAchievementDlg".
void RegisterOnlineTemplates(platform::Resources& resources);

// ---- OptionTemplates.cpp: the options screen, the language screen and the weapon book.
void RegisterOptionTemplates(platform::Resources& resources);

// ---- WeaponPicker.cpp: the strip of stored weapons of the strengthening and work pages, `height`
// high at `y` below the page's centre, picking for `state`.
UIEventEquipListDlg* BuildWeaponPicker(platform::GameObject* page, float y, float height,
                                       UIEventEquipListDlg::eINVEN_STATE state);

// ---- TalkPanel.cpp: the smith of the intro, his speech panel and his animations, under
// `parent`, closed until a line plays.
UITalkDlg* BuildTalkPanel(platform::GameObject* parent);

}  // namespace anvil
