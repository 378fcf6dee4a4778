// Opening the font collection at sizes and faces.
#include "platform/sdl/FontSet.h"

#include <SDL_ttf.h>

#include "platform/Log.h"

namespace platform::sdl {

std::optional<std::filesystem::path> FindFont(const std::filesystem::path& requested,
                                              const std::filesystem::path& resDir, std::string* error) {
    std::error_code ec;
    if (!requested.empty()) {
        if (std::filesystem::is_regular_file(requested, ec)) return requested;
        if (error) *error = "font file not found: " + requested.string();
        return std::nullopt;
    }
    const std::filesystem::path candidates[] = {
        resDir / "Font" / kFontFileName,
        std::filesystem::path("/usr/share/fonts/opentype/noto") / kFontFileName,  // Debian, Ubuntu
        std::filesystem::path("/usr/share/fonts/noto-cjk") / kFontFileName,       // Arch
        std::filesystem::path("/usr/share/fonts/google-noto-cjk") / kFontFileName,  // Fedora
        std::filesystem::path("/usr/local/share/fonts") / kFontFileName,
    };
    for (auto& c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    if (error)
        *error = std::string("font ") + kFontFileName + " not found: install the Debian package " + kFontPackage +
                 " (apt-get install " + kFontPackage + ") or pass --font FILE";
    return std::nullopt;
}

int FaceFor(SystemLanguage language) { return language == SystemLanguage::Korean ? 1 : 0; }

FontSet::FontSet(std::filesystem::path file, int face) : m_file(std::move(file)), m_face(face) {}

FontSet::~FontSet() { CloseAll(); }

void FontSet::CloseAll() {
    for (auto& [key, f] : m_fonts)
        if (f) TTF_CloseFont(f);
    m_fonts.clear();
    if (m_probe) TTF_CloseFont(m_probe);
    m_probe = nullptr;
    m_probeKey = {0, false};
}

void FontSet::SetFace(int face) {
    if (face == m_face) return;
    CloseAll();
    m_face = face;
}

TTF_Font* FontSet::Open(int pixelSize) const {
    TTF_Font* f = TTF_OpenFontIndex(m_file.c_str(), pixelSize, m_face);
    if (!f) Log::Error("FontSet::Open()[ " + std::string(TTF_GetError()) + " ] : " + m_file.string());
    return f;
}

TTF_Font* FontSet::Get(int pixelSize, bool bold) {
    pixelSize = std::max(pixelSize, 1);
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    TTF_Font* f = Open(pixelSize);
    if (f) {
        TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    m_fonts[key] = f;  // a failure is remembered too: one log line, not one per frame
    return f;
}

TTF_Font* FontSet::Probe(int pixelSize, bool bold) {
    pixelSize = std::max(pixelSize, 1);
    if (auto it = m_fonts.find({pixelSize, bold}); it != m_fonts.end() && it->second) return it->second;
    if (!m_probe) {
        m_probe = Open(pixelSize);
        if (!m_probe) return nullptr;
        m_probeKey = {pixelSize, false};
        TTF_SetFontHinting(m_probe, TTF_HINTING_LIGHT);
    }
    if (m_probeKey.first != pixelSize) TTF_SetFontSize(m_probe, pixelSize);
    if (m_probeKey.second != bold) TTF_SetFontStyle(m_probe, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    m_probeKey = {pixelSize, bold};
    return m_probe;
}

}  // namespace platform::sdl
