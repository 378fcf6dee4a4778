// Text layout without a font library: breaking a UTF-8 text into lines that fit a width, and
// choosing the largest size at which the lines fit a box. Widths come from a measure callback,
// so the rules are the same for every font and testable on their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Device.h"

namespace platform::sdl {

// Width of a piece of text in pixels at the size being tried.
using MeasureFn = std::function<int(std::string_view)>;

// Lines of `text`, written in `language`, no wider than `width` where the Unicode line breaking
// rules allow (libunibreak): Korean and English between words (English also after hyphens),
// Japanese between characters with kinsoku (no line starts with 。、」ー or small kana, none ends
// with 「). Inside a word only when the word alone is too wide. Newlines always break. Without
// `wrap` only newlines break. `splitWord` tells whether a word had to be cut.
std::vector<std::string> BreakLines(std::string_view text, SystemLanguage language, int width, bool wrap,
                                    const MeasureFn& measure, bool* splitWord = nullptr);

struct FittedText {
    int pixelSize = 0;
    std::vector<std::string> lines;
    bool fits = true;  // false: even the smallest size overflows (the caller clips)
};

// The largest pixel size from `maxSize` down to `minSize` at which the lines broken as
// BreakLines does fit `width` x `height` without cutting a word (cut words are allowed only at
// `minSize`). `measureAt(size)` gives a measure for a size; `lineSkip(size)` the distance
// between lines.
FittedText FitText(std::string_view text, SystemLanguage language, int width, int height, bool wrap,
                   int maxSize, int minSize, const std::function<MeasureFn(int)>& measureAt,
                   const std::function<int(int)>& lineSkip);

}  // namespace platform::sdl
