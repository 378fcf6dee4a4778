// ResUtil: the one way the game loads packaged resources by path and attaches created objects.
// Every failure is one logged line and an absent result.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/GameObject.h"
#include "platform/Resources.h"

namespace anvil {

class ResUtil {
public:
    // Instance of the template at `path` attached under `parent`.
    static platform::GameObject* CreateObject(const std::string& path, platform::GameObject* parent);
    // Instance of the template at `path` as a new root.
    static platform::GameObject* CreateObject(const std::string& path);
    static const platform::TemplateBuilder* LoadTemplate(const std::string& path);
    static std::shared_ptr<const platform::Sprite> LoadSprite(const std::string& path);
    static std::shared_ptr<const platform::SoundClip> LoadSound(const std::string& path);
    static std::optional<std::string> LoadRawData(const std::string& path);
    // Parent, then zero local position, no rotation, unit scale.
    static void SetAttach(platform::GameObject* child, platform::GameObject* parent);
    static void SetActive(platform::GameObject* obj, bool on);
};

}  // namespace anvil
