// Screen templates built in code ("UI/MsgBox", "UI/LoadingImg" ...), registered as resources.
#pragma once

namespace platform {
class Resources;
}

namespace anvil {

void RegisterTemplates(platform::Resources& resources);

}  // namespace anvil
