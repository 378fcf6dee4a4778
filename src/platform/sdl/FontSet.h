// FontSet: the one font file of the game (Noto Sans CJK, a collection of faces) opened at the
// pixel sizes the renderer asks for, in the face of the device language.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/Device.h"

typedef struct _TTF_Font TTF_Font;

namespace platform::sdl {

inline constexpr const char* kFontFileName = "NotoSansCJK-Regular.ttc";
inline constexpr const char* kFontPackage = "fonts-noto-cjk";

// The font to use: `requested` when given (it must exist), else <res>/Font/<name>, else the
// places distributions install it. On failure `error` names the file and the package.
std::optional<std::filesystem::path> FindFont(const std::filesystem::path& requested,
                                              const std::filesystem::path& resDir, std::string* error);

// Face of the collection whose shapes suit the language: ideographs shared by Korean and
// Japanese are drawn the local way. 0 is the Japanese face, 1 the Korean one.
int FaceFor(SystemLanguage language);

class FontSet {
public:
    FontSet(std::filesystem::path file, int face);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // A font at `pixelSize`; opened once and kept. Null when the file cannot be read.
    TTF_Font* Get(int pixelSize, bool bold);
    // One font object whose size is changed for measuring (shrink-to-fit tries many sizes).
    TTF_Font* Probe(int pixelSize, bool bold);
    int face() const { return m_face; }
    // Switches the face (closes every open size).
    void SetFace(int face);
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
    int m_face;
    std::map<std::pair<int, bool>, TTF_Font*> m_fonts;
    TTF_Font* m_probe = nullptr;
    std::pair<int, bool> m_probeKey{0, false};
    void CloseAll();
    TTF_Font* Open(int pixelSize) const;
};

}  // namespace platform::sdl
