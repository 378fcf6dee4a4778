// Code-built templates of the shop screens ("UI/UIInappDlg" ...).
#pragma once

namespace platform {
class Resources;
}

namespace anvil {

void RegisterStoreTemplates(platform::Resources& resources);

}  // namespace anvil
