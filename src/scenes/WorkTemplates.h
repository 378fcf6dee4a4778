// The work mode's templates (the hero "Actor/Hero", the enemies "Actor/Enemy01" ... by enemy
// level, the floating number "UI/UIGoldPannel") and the work panel of the main scene with its tab.
#pragma once

#include <string>
#include <vector>

namespace platform {
class GameObject;
class Resources;
class Toggle;
class ToggleGroup;
}  // namespace platform

namespace anvil {

class UIMainDlg;
class UIWorkDlg;

void RegisterWorkTemplates(platform::Resources& resources);
// The enemy templates, weakest first.
const std::vector<std::string>& WorkEnemyTemplates();
// The work panel under the main screen's sliding panel area.
UIWorkDlg* BuildWorkPage(platform::GameObject* panels);

}  // namespace anvil
