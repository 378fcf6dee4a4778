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

    // A dialog made from the template at `path` under the UI root (the object tagged "AttachUI"),
    // at depth `z` when one is given, and its screen: nullptr, with the object thrown away, when
    // there is no root (the line `noRoot` is logged when given), the template has no such screen (`noScreen`
    // is logged when given) or the screen switched itself off as it woke (it said why).
    template <class Screen>
    static Screen* OpenDialog(const std::string& path, const char* noRoot,
                              std::optional<float> z = std::nullopt, const char* noScreen = nullptr) {
        platform::GameObject* obj = CreateUnderUiRoot(path, noRoot);
        if (!obj) return nullptr;
        auto* screen = obj->GetComponent<Screen>();
        if (!screen || !screen->enabled()) {
            DropDialog(obj, screen ? nullptr : noScreen);
            return nullptr;
        }
        if (z) obj->localPosition = {0, 0, *z};
        return screen;
    }

    // A single-instance screen opened: the one shown already, or one made as OpenDialog makes it.
    template <class Screen>
    static void OpenSingleton(const std::string& path, const char* noRoot) {
        Screen* screen = Screen::Instance();
        if (!screen) screen = OpenDialog<Screen>(path, noRoot);
        if (screen) screen->Open();
    }

private:
    static platform::GameObject* CreateUnderUiRoot(const std::string& path, const char* noRoot);
    static void DropDialog(platform::GameObject* obj, const char* line);
};

}  // namespace anvil
