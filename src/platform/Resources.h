// Resources: everything the game loads by a resource path without extension below one folder
// (<build>/res): templates (builders registered in code), pictures (PNG or SVG), sounds (WAV or
// OGG) and raw bytes (.bytes). Lookups never log; the game's loaders report what is missing.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Engine;
class GameObject;

enum class ResourceKind { None, Template, Sprite, Sound, Raw };

struct Sprite {
    std::string path;            // resource path
    std::filesystem::path file;  // the picture on disk; the renderer decodes it
};

struct SoundClip {
    std::string path;
    std::filesystem::path file;
    float length = 0;  // seconds, from the WAV header when known
};

// Builds one instance of a template as a new root object and returns it.
using TemplateBuilder = std::function<GameObject*(Engine&)>;

class Resources {
public:
    explicit Resources(std::filesystem::path root);
    const std::filesystem::path& root() const { return m_root; }

    void RegisterTemplate(std::string path, TemplateBuilder builder);
    // What the path names; a path that could leave the folder ("..", absolute) names nothing.
    ResourceKind KindOf(const std::string& path) const;
    const TemplateBuilder* FindTemplate(const std::string& path) const;
    std::shared_ptr<const Sprite> FindSprite(const std::string& path);
    std::shared_ptr<const SoundClip> FindSound(const std::string& path);
    std::optional<std::string> ReadRaw(const std::string& path) const;
    // Builds the template; its components wake once the whole tree exists.
    GameObject* Instantiate(const TemplateBuilder& builder, Engine& engine) const;

    static bool IsSafePath(const std::string& path);

private:
    std::filesystem::path m_root;
    std::map<std::string, TemplateBuilder> m_templates;
    std::map<std::string, std::shared_ptr<const Sprite>> m_sprites;
    std::map<std::string, std::shared_ptr<const SoundClip>> m_sounds;
    std::optional<std::filesystem::path> FileWith(const std::string& path,
                                                  std::initializer_list<const char*> exts) const;
};

}  // namespace platform
