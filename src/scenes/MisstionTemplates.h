// Code-built pieces of the mission panel: the row template "UI/UIMisstionSlot" and the panel.
#pragma once

#include "platform/Resources.h"  // Resources, GameObject

namespace anvil {

void RegisterMisstionTemplates(platform::Resources& resources);

// The mission panel (`UIMisstionDlg`), closed at the right edge of the screen under `uiRoot`;
// it fills its list when it starts.
void AddMisstionPanel(platform::GameObject* uiRoot);

}  // namespace anvil
