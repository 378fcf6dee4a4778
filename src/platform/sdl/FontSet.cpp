// Opening the font collection at sizes and faces.
#include "platform/sdl/FontSet.h"

#include <SDL_ttf.h>

#include "platform/Log.h"

namespace platform::sdl {

// Locates the font file and keeps one open face of it, which Get resizes and restyles on demand.
// The face opens lazily: the first Get opens it, and SetFace only closes it so that the next Get
// reopens the file at the new index. Callers of one FontSet share a single TTF_Font, so a pointer
// from Get changes size and style under its holder at the next call.
std::optional<std::filesystem::path> FindFont(const std::filesystem::path& requested,
                                              const std::filesystem::path& resDir, std::string* error) {
    std::error_code ec;
    if (!requested.empty()) {
        // An explicit request that fails ends the search; the candidates below are not tried in
        // its place.
        if (std::filesystem::is_regular_file(requested, ec)) return requested;
        if (error) *error = "font file not found: " + requested.string();
        return std::nullopt;
    }
    const std::filesystem::path candidates[] = {
        resDir / "Font" / kFontFileName,
        std::filesystem::path("/usr/share/fonts/opentype/noto") / kFontFileName,    // Debian, Ubuntu
        std::filesystem::path("/usr/share/fonts/noto-cjk") / kFontFileName,         // Arch
        std::filesystem::path("/usr/share/fonts/google-noto-cjk") / kFontFileName,  // Fedora
        std::filesystem::path("/usr/local/share/fonts") / kFontFileName,
    };
    for (auto& c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    if (error)
        *error = std::string("font ") + kFontFileName + " not found: install the Debian package " +
                 kFontPackage + " (apt-get install " + kFontPackage + ") or pass --font FILE";
    return std::nullopt;
}

int FaceFor(SystemLanguage language) { return language == SystemLanguage::Korean ? 1 : 0; }

FontSet::FontSet(std::filesystem::path file, int face) : m_file(std::move(file)), m_face(face) {}

FontSet::~FontSet() {
    if (m_font) TTF_CloseFont(m_font);
}

void FontSet::SetFace(int face) {
    if (face == m_face) return;
    if (m_font) TTF_CloseFont(m_font);
    m_font = nullptr;
    // A failure belongs to the old face, so the new one gets its own attempt.
    m_failed = false;
    m_face = face;
}

TTF_Font* FontSet::Get(int pixelSize, bool bold) {
    pixelSize = std::max(pixelSize, 1);
    if (!m_font) {
        // After a failed open, later calls return null without retrying or logging, until SetFace
        // picks a different face.
        if (m_failed) return nullptr;
        m_font = TTF_OpenFontIndex(m_file.c_str(), pixelSize, m_face);
        if (!m_font) {
            Log::Error("FontSet::Get()[ " + std::string(TTF_GetError()) + " ] : " + m_file.string());
            m_failed = true;
            return nullptr;
        }
        TTF_SetFontHinting(m_font, TTF_HINTING_LIGHT);
        // Records the state of a freshly opened font: a first Get(28, true) skips the resize below
        // but still sets the bold style.
        m_size = pixelSize;
        m_bold = false;
    }
    if (m_size != pixelSize) {
        TTF_SetFontSize(m_font, pixelSize);
        m_size = pixelSize;
    }
    if (m_bold != bold) {
        TTF_SetFontStyle(m_font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        m_bold = bold;
    }
    return m_font;
}

}  // namespace platform::sdl
