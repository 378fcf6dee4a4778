// Icon builder: turns entries of the icon manifest into SVG pictures with real colours (the
// renderer's SVG reader ignores currentColor): flat glyphs with a gradient and an outline,
// white glyphs for tinting, tiles and frames, and the weapon bands whose colours and effects
// rise with rarity.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace assettool {

// The glyph bodies of an icon set in Iconify's JSON form, by name (aliases resolved).
class IconSet {
public:
    // Empty set with `error` set when the file cannot be read.
    static IconSet Load(const std::filesystem::path& file, std::string* error);
    // The SVG body of an icon (paths on a width x height view box), or nothing.
    const std::string* Body(const std::string& name) const;
    int width = 512, height = 512;

private:
    std::map<std::string, std::string> m_bodies;
};

struct Picture {
    std::string path;  // resource path, without extension
    std::string svg;
};

// Every picture the manifest describes; on a bad entry, nothing, with `error` naming it.
std::vector<Picture> BuildPictures(const nlohmann::json& manifest, const IconSet& icons, std::string* error);

}  // namespace assettool
