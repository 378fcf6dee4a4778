// Templates of the options screen, the language screen and the weapon book.
#pragma once

namespace platform {
class Resources;
}  // namespace platform

namespace anvil {
void RegisterOptionTemplates(platform::Resources& resources);
}  // namespace anvil
