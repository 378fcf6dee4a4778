// Resource loading with the game's log lines.
#include "base/ResUtil.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace anvil {

using platform::Engine;
namespace Log = platform::Log;
using platform::ResourceKind;

// Finds packaged resources by path in the current engine and builds game objects from templates,
// giving null or an empty optional when something is absent. A template goes from LoadTemplate to
// Instantiate and, when a parent is given, on to SetAttach; the parent is checked first, so a
// refused call leaves no stray object. CreateUnderUiRoot and DropDialog serve the header's
// OpenDialog: one makes the dialog's object, the other discards it when its screen cannot be used.
platform::GameObject* ResUtil::CreateObject(const std::string& path, platform::GameObject* parent) {
    if (!parent) {
        Log::Error("ResUtil::CreateObject()[ null == parent ] : " + path);
        return nullptr;
    }
    platform::GameObject* obj = CreateObject(path);
    if (obj) SetAttach(obj, parent);
    return obj;
}

platform::GameObject* ResUtil::CreateObject(const std::string& path) {
    const platform::TemplateBuilder* tmpl = LoadTemplate(path);
    if (!tmpl) {
        Log::Error("ResUtil::CreateObject()[ null == template ] : " + path);
        return nullptr;
    }
    auto& engine = Engine::Current();
    platform::GameObject* obj = engine.resources().Instantiate(*tmpl, engine);
    if (!obj) Log::Error("ResUtil::CreateObject()[ null == instance ] : " + path);
    return obj;
}

// An empty path gives null with no line from here, though CreateObject still logs its own. KindOf
// is asked only after the lookup fails and merely picks the message: another kind of resource at
// that path, or none.
const platform::TemplateBuilder* ResUtil::LoadTemplate(const std::string& path) {
    if (path.empty()) return nullptr;
    auto& res = Engine::Current().resources();
    if (const auto* t = res.FindTemplate(path)) return t;
    if (res.KindOf(path) != ResourceKind::None)
        Log::Error("ResUtil::LoadTemplate()[ not a template ] : " + path);
    else
        Log::Error("ResUtil::LoadTemplate()[ null == template ] : " + path);
    return nullptr;
}

std::shared_ptr<const platform::Sprite> ResUtil::LoadSprite(const std::string& path) {
    if (path.empty()) return nullptr;
    auto s = Engine::Current().resources().FindSprite(path);
    if (!s) Log::Error("ResUtil::LoadSprite() [ null == Sprite ] : " + path);
    return s;
}

std::shared_ptr<const platform::SoundClip> ResUtil::LoadSound(const std::string& path) {
    if (path.empty()) return nullptr;
    auto s = Engine::Current().resources().FindSound(path);
    if (!s) Log::Error("ResUtil::LoadSound()[ null == AudioClip ] : " + path);
    return s;
}

std::optional<std::string> ResUtil::LoadRawData(const std::string& path) {
    if (path.empty()) return std::nullopt;
    auto bytes = Engine::Current().resources().ReadRaw(path);
    if (!bytes) Log::Error("ResUtil::LoadRawData()[ null == TextAsset ] : " + path);
    return bytes;
}

void ResUtil::SetAttach(platform::GameObject* child, platform::GameObject* parent) {
    if (!child) {
        Log::Error("ResUtil::SetAttach() [ null == tChild ]");
        return;
    }
    // The parent is set first, so that the local values written next are relative to it, whatever
    // SetParent did to them.
    child->SetParent(parent);
    child->localPosition = platform::Vec3::Zero();
    child->localRotation = platform::Quat::Identity();
    child->localScale = platform::Vec3::One();
}

platform::GameObject* ResUtil::CreateUnderUiRoot(const std::string& path, const char* noRoot) {
    platform::GameObject* root = Engine::Current().FindWithTag("AttachUI");
    if (!root) {
        // With a null noRoot a missing root goes unlogged; the caller still gets null.
        if (noRoot) Log::Error(noRoot);
        return nullptr;
    }
    return CreateObject(path, root);
}

void ResUtil::DropDialog(platform::GameObject* obj, const char* line) {
    // OpenDialog passes null for a screen that switched itself off, as that screen has already
    // logged why.
    if (line) Log::Error(line);
    Engine::Current().Destroy(obj);
}

void ResUtil::SetActive(platform::GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

}  // namespace anvil
