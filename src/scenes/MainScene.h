// The main scene: the hub's top bar and tab strip, and the strengthening page.
#pragma once

namespace platform {
class Engine;
}

namespace anvil {
void BuildMainScene(platform::Engine& engine);
}  // namespace anvil
