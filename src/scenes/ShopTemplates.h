// The shop page of the main scene with its dragon wheel, and the shop's row template "UI/UIShopSlot".
#pragma once

namespace platform {
class GameObject;
class Resources;
}  // namespace platform

namespace anvil {

class UIShopDlg;

void RegisterShopTemplates(platform::Resources& resources);
// The page under the panel area, hidden until its tab is chosen.
UIShopDlg* BuildShopPage(platform::GameObject* panels);

}  // namespace anvil
