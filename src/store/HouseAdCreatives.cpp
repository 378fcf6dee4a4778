// House advertisement creatives, in the device language.
#include "store/HouseAdCreatives.h"

#include "store/StoreUtil.h"
#include "ui/UIShowText.h"

namespace anvil {

// Builds the list of house advertisements by walking a fixed table in order and keeping the modes
// that are present and not on screen. Each entry carries its picture, its line and a callback that
// fills both labels.
std::vector<platform::HouseCreative> HouseAdCreatives(
    const std::function<bool(std::string_view mode)>& present, std::string_view shown) {
    struct Promoted {
        std::string_view mode;
        const char* picture;
        int32_t line;
    };
    static constexpr Promoted kPromoted[] = {
        {"DiceScene", "Icon/Button/dice", 2901},
        {"tabEvents", "Icon/Tab/events", 2902},
        {"tabCastle", "Icon/Castle/05", 2903},
        {"tabWork", "Icon/Tab/work", 2904},
    };
    std::vector<platform::HouseCreative> list;
    // An empty `present` gives an empty list; with all four modes present and "tabWork" shown,
    // three remain.
    for (const Promoted& p : kPromoted)
        if (p.mode != shown && present && present(p.mode))
            list.push_back(
                {p.picture, store::Text(p.line), [n = p.line](platform::Text& line, platform::Text& mark) {
                     ShowText(&line, n);
                     ShowText(&mark, 3006);
                 }});
    return list;
}

}  // namespace anvil
