// Resource lookup by path below the resource folder.
#include "platform/Resources.h"

#include <fstream>

#include "platform/Engine.h"
#include "platform/FileUtil.h"

namespace platform {

namespace {
// Length of a PCM WAV file in seconds, or 0 when the header is not understood.
float WavLength(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char hdr[12];
    if (!in.read(hdr, 12) || std::string(hdr, 4) != "RIFF" || std::string(hdr + 8, 4) != "WAVE") return 0;
    uint32_t byteRate = 0, dataSize = 0;
    char chunk[8];
    while (in.read(chunk, 8)) {
        // WAV sizes are stored lowest byte first. The top byte is widened to unsigned before its
        // shift, as an int could not hold a value of 128 or more there.
        uint32_t size = static_cast<unsigned char>(chunk[4]) | static_cast<unsigned char>(chunk[5]) << 8 |
                        static_cast<unsigned char>(chunk[6]) << 16 |
                        static_cast<uint32_t>(static_cast<unsigned char>(chunk[7])) << 24;
        const std::string id(chunk, 4);
        if (id == "fmt " && size >= 16) {
            char fmt[16];
            if (!in.read(fmt, 16)) return 0;
            byteRate = static_cast<unsigned char>(fmt[8]) | static_cast<unsigned char>(fmt[9]) << 8 |
                       static_cast<unsigned char>(fmt[10]) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(fmt[11])) << 24;
            // 16 bytes of the chunk are already read, so an 18-byte one skips 2 more.
            in.seekg(size - 16, std::ios::cur);
        } else if (id == "data") {
            dataSize = size;
            // Stops at the sample data without reading it; the byte rate must have come from an
            // earlier chunk, or the length is 0.
            break;
        } else {
            // Chunks are padded to an even length, so one of 5 bytes takes 6.
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    // 88200 bytes at 44100 bytes per second give 2 seconds.
    return byteRate ? static_cast<float>(dataSize) / static_cast<float>(byteRate) : 0;
}
}  // namespace

Resources::Resources(std::filesystem::path root) : m_root(std::move(root)) {}

bool Resources::IsSafePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    if (path.find('\0') != std::string::npos) return false;
    // Compares whole path parts, so a name such as "a..b" is still accepted.
    for (auto& part : std::filesystem::path(path))
        if (part == ".." || part == ".") return false;
    return true;
}

void Resources::RegisterTemplate(std::string path, TemplateBuilder builder) {
    m_templates[std::move(path)] = std::move(builder);
}

std::optional<std::filesystem::path> Resources::FileWith(const std::string& path,
                                                         std::initializer_list<const char*> exts) const {
    // Every file lookup of this class passes through here, so this one check covers sprites,
    // sounds and raw files.
    if (!IsSafePath(path)) return std::nullopt;
    std::error_code ec;
    for (const char* ext : exts) {
        auto f = m_root / (path + ext);
        // The order of `exts` decides when several files match, so a .png wins over an .svg. With
        // `ec` a file system error counts as no match instead of throwing.
        if (std::filesystem::is_regular_file(f, ec)) return f;
    }
    return std::nullopt;
}

ResourceKind Resources::KindOf(const std::string& path) const {
    // A registered template hides files of the same path.
    if (m_templates.count(path)) return ResourceKind::Template;
    if (FileWith(path, {".png", ".svg"})) return ResourceKind::Sprite;
    if (FileWith(path, {".wav", ".ogg"})) return ResourceKind::Sound;
    if (FileWith(path, {".bytes"})) return ResourceKind::Raw;
    return ResourceKind::None;
}

const TemplateBuilder* Resources::FindTemplate(const std::string& path) const {
    auto it = m_templates.find(path);
    return it == m_templates.end() ? nullptr : &it->second;
}

std::shared_ptr<const Sprite> Resources::FindSprite(const std::string& path) {
    // Only hits are cached: later calls share one Sprite, while a missing file is looked for again
    // each time.
    if (auto it = m_sprites.find(path); it != m_sprites.end()) return it->second;
    auto f = FileWith(path, {".png", ".svg"});
    if (!f) return nullptr;
    auto s = std::make_shared<const Sprite>(Sprite{path, *f});
    m_sprites[path] = s;
    return s;
}

std::shared_ptr<const SoundClip> Resources::FindSound(const std::string& path) {
    if (auto it = m_sounds.find(path); it != m_sounds.end()) return it->second;
    auto f = FileWith(path, {".wav", ".ogg"});
    if (!f) return nullptr;
    // The length is measured once, when the clip is first found. WavLength understands only RIFF
    // files, so an .ogg gets 0.
    auto s = std::make_shared<const SoundClip>(SoundClip{path, *f, WavLength(*f)});
    m_sounds[path] = s;
    return s;
}

std::optional<std::string> Resources::ReadRaw(const std::string& path) const {
    auto f = FileWith(path, {".bytes"});
    if (!f) return std::nullopt;
    // Not cached; each call reads the file again.
    return FileUtil::Read(*f);
}

GameObject* Resources::Instantiate(const TemplateBuilder& builder, Engine& engine) const {
    // The caller receives the object only after EndBuild has closed what BeginBuild opened around
    // the builder.
    engine.BeginBuild();
    GameObject* obj = builder(engine);
    engine.EndBuild();
    return obj;
}

}  // namespace platform
