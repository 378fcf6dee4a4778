// The events page of the main scene, its entry template, its tab, and the one-time offer dialog.
#pragma once

#include "platform/Object.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"

namespace anvil {

class UIEventDlg;

// "UI/UIEventSlot" and "UI/UIEventInappDlg".
void RegisterEventTemplates(platform::Resources& resources);
// The page under the panel area, hidden until its tab is chosen.
UIEventDlg* BuildEventPage(platform::GameObject* panels);

}  // namespace anvil
