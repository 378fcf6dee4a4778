// Templates of the core loop: inventory slots and slot groups, and the weapon effects "FX/1" to
// "FX/25"; helpers that build the strengthening page's attempt and failure effects.
#pragma once
#include "platform/Math.h"

namespace platform {
class GameObject;
class Resources;
}  // namespace platform

namespace anvil {
void RegisterCoreTemplates(platform::Resources& resources);
// A burst of light and sparks in `color`, hidden until played.
platform::GameObject* MakeAttemptEffect(platform::GameObject* parent, const char* name,
                                        platform::Color color);
// A red flash and shards (named "shard...") flying apart, hidden until played.
platform::GameObject* MakeBrokeEffect(platform::GameObject* parent);
}  // namespace anvil
