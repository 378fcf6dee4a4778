// Code-built pieces of the castle page: the entry template "UI/UICastleSlot" and the page itself.
#pragma once

#include "platform/Resources.h"  // Resources, GameObject

namespace anvil {

class UICastleDlg;

void RegisterCastleTemplates(platform::Resources& resources);

// The castle page (`UICastleDlg`) under the main screen's panel area, closed; it makes its
// entries the first time it opens.
UICastleDlg* BuildCastlePage(platform::GameObject* panels);

}  // namespace anvil
