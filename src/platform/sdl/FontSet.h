// FontSet: the one font file of the game (Noto Sans CJK, a collection of faces) opened at the
// pixel sizes the renderer asks for, in the face of the device language.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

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

// One face object, resized for each use: a face of this collection costs megabytes, while
// changing its size is cheap next to rendering (labels are rendered once and cached).
class FontSet {
public:
    FontSet(std::filesystem::path file, int face);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The font at `pixelSize`, valid until the next call. Null when the file cannot be read
    // (logged once).
    TTF_Font* Get(int pixelSize, bool bold);
    int face() const { return m_face; }
    // Switches the face of the collection.
    void SetFace(int face);
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
    int m_face;
    TTF_Font* m_font = nullptr;
    bool m_failed = false;
    int m_size = 0;
    bool m_bold = false;
};

}  // namespace platform::sdl
