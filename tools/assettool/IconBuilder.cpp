// SVG writing for the icon manifest.
#include "IconBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/Math.h"

namespace assettool {

using nlohmann::json;
using platform::Color;

// Turns manifest entries into complete 512 by 512 SVG texts. The icon set is loaded first, as
// glyph bodies by name; BuildPictures then walks the manifest, reads an entry's colours into a
// Style, looks up its glyph and hands both to Render, which joins gradients, background, glyph and
// sparkles. Weapon tiers take the same path, with a Style worked out for each band. A failing
// helper fills the caller's error text and the whole build returns no pictures. Sparkles are
// placed from a seed, so the same input gives the same bytes.
IconSet IconSet::Load(const std::filesystem::path& file, std::string* error) {
    IconSet set;
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot read the icon set " + file.string();
        return set;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check turns into an error text.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("icons") || !j["icons"].is_object()) {
        if (error) *error = "not an icon set: " + file.string();
        return set;
    }
    set.width = j.value("width", 512);
    set.height = j.value("height", 512);
    // An icon without a text body is skipped here; it becomes an error only when a manifest entry
    // asks for its name.
    for (auto& [name, icon] : j["icons"].items())
        if (icon.contains("body") && icon["body"].is_string())
            set.m_bodies[name] = icon["body"].get<std::string>();
    // Aliases come after the icons because each copies the body its parent already has in the map.
    // emplace does not overwrite, so a real icon wins over an alias of the same name.
    if (j.contains("aliases") && j["aliases"].is_object())
        for (auto& [name, alias] : j["aliases"].items())
            if (alias.contains("parent") && alias["parent"].is_string())
                if (auto it = set.m_bodies.find(alias["parent"].get<std::string>()); it != set.m_bodies.end())
                    set.m_bodies.emplace(name, it->second);
    return set;
}

// The pointer leads into the map, so it is valid only while this set lives. Null means the name is
// unknown.
const std::string* IconSet::Body(const std::string& name) const {
    auto it = m_bodies.find(name);
    return it == m_bodies.end() ? nullptr : &it->second;
}

namespace {

// Alpha is dropped, so callers that need it write an opacity of their own. Clamping keeps each
// channel to two digits, which with '#' and the end mark exactly fills the 8 bytes; 0.5 becomes
// 127.5, rounds to 128 and prints as 80.
std::string Hex(Color c) {
    char buf[8];
    auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", ch(c.r), ch(c.g), ch(c.b));
    return buf;
}

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

// The values here are what an entry gets for keys it leaves out. An empty fill is drawn white, and
// a glow with alpha 0 means no halo.
struct Style {
    std::vector<Color> fill;  // top, bottom of the glyph's gradient
    std::vector<Color> tile;  // top, bottom of a tile's background
    Color border = Color::FromHex("#3A3340");
    Color outline = Color::FromHex("#0E0C10");
    Color glow{0, 0, 0, 0};  // a halo behind (alpha = strength)
    int sparkles = 0;
    Color sparkle = Color::White();
};

// Replaces the glyph's currentColor by a paint.
std::string Paint(const std::string& body, const std::string& attrs) {
    std::string out = body;
    const std::string cc = "fill=\"currentColor\"";
    // With no currentColor to replace, the paint goes on a surrounding group, where shapes that
    // set no fill or stroke of their own inherit it.
    if (out.find(cc) == std::string::npos) return "<g " + attrs + ">" + out + "</g>";
    // The search resumes behind the inserted text, so a replacement is not scanned again.
    for (size_t p = out.find(cc); p != std::string::npos; p = out.find(cc, p + attrs.size()))
        out.replace(p, cc.size(), attrs);
    return out;
}

// Bounding-box coordinates are written as percentages: the SVG reader takes bare numbers as
// user units.
std::string LinearGradient(const std::string& id, Color top, Color bottom) {
    return "<linearGradient id=\"" + id +
           "\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0\" stop-color=\"" + Hex(top) +
           "\"/><stop offset=\"1\" stop-color=\"" + Hex(bottom) + "\"/></linearGradient>";
}

// A four-pointed star centred at (x, y).
std::string Sparkle(float x, float y, float r, Color c) {
    std::ostringstream s;
    // The path alternates between tips at distance r and inner corners at k on both axes; a
    // smaller factor gives thinner points. For r = 34 the inner corners lie 7.48 from the centre
    // lines.
    const float k = r * 0.22f;
    s << "<path fill=\"" << Hex(c) << "\" d=\"M" << x << ' ' << y - r << "L" << x + k << ' ' << y - k << "L"
      << x + r << ' ' << y << "L" << x + k << ' ' << y + k << "L" << x << ' ' << y + r << "L" << x - k << ' '
      << y + k << "L" << x - r << ' ' << y << "L" << x - k << ' ' << y - k << "Z\"/>";
    return s.str();
}

// The glyph scaled into the middle of the 512 box: an outline pass under a gradient pass.
std::string Glyph(const std::string& body, const IconSet& set, float scale, const Style& st, bool outline) {
    std::ostringstream s;
    const float w = static_cast<float>(set.width), h = static_cast<float>(set.height);
    // The longer side of the view box decides the scale, so the glyph keeps its proportions. A 24
    // x 24 set at scale 0.9 gives k = 19.2, a glyph box of 460.8 and a margin of 25.6 on each
    // side.
    const float k = scale * 512.0f / std::max(w, h);
    s << "<g transform=\"translate(" << (512 - w * k) / 2 << ' ' << (512 - h * k) / 2 << ") scale(" << k
      << ")\">";
    // The outline goes first because SVG paints in document order: the fill pass then covers the
    // inner half of the stroke. The width is divided by scale since the group scales it again; for
    // a 512 set at 0.68 it is 41, drawn about 28 wide.
    if (outline)
        s << Paint(body, "fill=\"none\" stroke=\"" + Hex(st.outline) + "\" stroke-width=\"" +
                             std::to_string(static_cast<int>(28 / scale)) + "\" stroke-linejoin=\"round\"");
    // The url refers to the gradient with id "fill", which Render defines under the same condition
    // of two or more colours. Keep the two in step.
    s << Paint(body, st.fill.size() >= 2
                         ? "fill=\"url(#fill)\""
                         : "fill=\"" + Hex(st.fill.empty() ? Color::White() : st.fill[0]) + "\"");
    s << "</g>";
    return s.str();
}

std::string Svg(const std::string& defs, const std::string& content) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">" +
           (defs.empty() ? std::string() : "<defs>" + defs + "</defs>") + content + "</svg>\n";
}

std::string Sparkles(const Style& st, unsigned seed, float size) {
    std::string out;
    // Unsigned arithmetic wraps, which is fine for a seed. The added constant lets seed 0 start
    // from a value other than zero, at which the shifts below would stay for good.
    uint32_t x = seed * 2654435761u + 12345u;
    auto next = [&]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return static_cast<float>(x % 1000) / 1000.0f;
    };
    for (int i = 0; i < st.sparkles; ++i) {
        // Each sparkle takes three draws in a fixed order: angle, distance, then size. Distances
        // run from 150 to just under 230 around the centre, and sizes from 0.6 to just under 1.2
        // times the given one. Another order or an extra draw would move the sparkles of existing
        // pictures.
        const float a = next() * 6.2832f, d = 150 + next() * 80;
        out +=
            Sparkle(256 + std::cos(a) * d, 256 + std::sin(a) * d, size * (0.6f + next() * 0.6f), st.sparkle);
    }
    return out;
}

// Pictures of one style. `glyph` may be null for frames.
std::string Render(const std::string& kind, const std::string* glyph, const IconSet& set, const Style& st,
                   unsigned seed) {
    std::string defs;
    if (st.fill.size() >= 2) defs += LinearGradient("fill", st.fill[0], st.fill[1]);
    std::string body;
    // A single white fill selects the solid branch of Glyph, so no gradient definitions are
    // needed; outline, glow and sparkles are left out, and the picture can be tinted later.
    if (kind == "white") {
        Style white = st;
        white.fill = {Color::White()};
        return Svg("", glyph ? Glyph(*glyph, set, 0.92f, white, false) : "");
    }
    // Hex carries no alpha, so the strength goes into stop-opacity: full at the centre, 45 % at
    // 0.55 of the radius and nothing at the rim. A strength of 0.8 gives 0.8, 0.36 and 0.
    if (st.glow.a > 0) {
        defs +=
            "<radialGradient id=\"glow\" cx=\"50%\" cy=\"50%\" r=\"50%\"><stop offset=\"0\" stop-color=\"" +
            Hex(st.glow) + "\" stop-opacity=\"" + std::to_string(st.glow.a) +
            "\"/><stop offset=\"0.55\" stop-color=\"" + Hex(st.glow) + "\" stop-opacity=\"" +
            std::to_string(st.glow.a * 0.45f) + "\"/><stop offset=\"1\" stop-color=\"" + Hex(st.glow) +
            "\" stop-opacity=\"0\"/></radialGradient>";
    }
    if (kind == "glow") return Svg(defs, "<circle cx=\"256\" cy=\"256\" r=\"256\" fill=\"url(#glow)\"/>");
    if (kind == "tile" || kind == "frame") {
        // A single tile colour serves as both ends of the gradient, which gives a flat background.
        const Color top = st.tile.empty() ? Color::FromHex("#2A2530") : st.tile[0];
        const Color bottom = st.tile.size() > 1 ? st.tile[1] : top;
        defs += LinearGradient("tile", top, bottom);
        // Only a tile gets the filled background; a frame stays open behind its border. The order
        // of the pieces from here on is the stacking order: background, halo, border, glyph,
        // sparkles.
        if (kind == "tile")
            body += "<rect x=\"12\" y=\"12\" width=\"488\" height=\"488\" rx=\"64\" fill=\"url(#tile)\"/>";
        if (st.glow.a > 0) body += "<circle cx=\"256\" cy=\"256\" r=\"236\" fill=\"url(#glow)\"/>";
        body += "<rect x=\"20\" y=\"20\" width=\"472\" height=\"472\" rx=\"58\" fill=\"none\" stroke=\"" +
                Hex(st.border) + "\" stroke-width=\"" + (kind == "frame" ? "24" : "16") + "\"/>";
        if (glyph) body += Glyph(*glyph, set, 0.68f, st, true);
        body += Sparkles(st, seed, 26);
        return Svg(defs, body);
    }
    // "flat" and "weapon": the glyph alone, over its halo.
    if (st.glow.a > 0) body += "<circle cx=\"256\" cy=\"256\" r=\"250\" fill=\"url(#glow)\"/>";
    if (glyph) body += Glyph(*glyph, set, kind == "weapon" ? 0.84f : 0.9f, st, true);
    body += Sparkles(st, seed, 34);
    return Svg(defs, body);
}

// Checks only the form, '#' followed by 6 or 8 characters, and leaves the digits to
// Color::FromHex.
bool ReadColor(const json& j, Color& out) {
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    out = Color::FromHex(s);
    return true;
}

// A missing key is a success that leaves `out` untouched, so defaults survive. A present key
// replaces the old contents, and a single colour is read as a list of one.
bool ReadColors(const json& e, const char* key, std::vector<Color>& out, std::string* error,
                const std::string& where) {
    if (!e.contains(key)) return true;
    const json& v = e[key];
    out.clear();
    for (const json& c : v.is_array() ? v : json::array({v})) {
        Color col;
        if (!ReadColor(c, col)) {
            if (error) *error = where + ": '" + key + "' must be colours like \"#RRGGBB\"";
            return false;
        }
        out.push_back(col);
    }
    return true;
}

bool ReadStyle(const json& e, Style& st, std::string* error, const std::string& where) {
    if (!ReadColors(e, "fill", st.fill, error, where) || !ReadColors(e, "tile", st.tile, error, where))
        return false;
    std::vector<Color> one;
    for (auto [key, dst] : {std::pair{"border", &st.border}, std::pair{"outline", &st.outline},
                            std::pair{"glow", &st.glow}, std::pair{"sparkle", &st.sparkle}}) {
        // Needed because ReadColors leaves the list alone when the key is missing: without it, an
        // entry with a border but no outline would get the border's colour as its outline.
        one.clear();
        if (!ReadColors(e, key, one, error, where)) return false;
        if (!one.empty()) *dst = one[0];
    }
    // Must follow the loop, since reading "glow" replaces the whole colour, alpha included.
    if (e.contains("glowStrength")) st.glow.a = e["glowStrength"].get<float>();
    st.sparkles = e.value("sparkles", st.sparkles);
    return true;
}

// The path is later appended to the output folder, where a leading '/' would replace that folder
// and '..' would climb out of it. "Icon/../x" is refused for its middle part.
bool SafePath(const std::string& p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos ||
        p.find('\0') != std::string::npos)
        return false;
    for (auto& part : std::filesystem::path(p))
        if (part == ".." || part == ".") return false;
    return true;
}

std::string Band(int band) {
    char buf[16];  // room for any int, so optimised builds see no truncation
    std::snprintf(buf, sizeof buf, "%03d", band);
    return buf;
}

// Replaces the first {0} only: "Weapon/{0}" with band 7 becomes "Weapon/007". A pattern without it
// comes back unchanged.
std::string Fill(std::string pattern, const std::string& value) {
    const auto p = pattern.find("{0}");
    if (p != std::string::npos) pattern.replace(p, 3, value);
    return pattern;
}

}  // namespace

std::vector<Picture> BuildPictures(const json& manifest, const IconSet& set, std::string* error) {
    std::vector<Picture> out;
    // For errors found in this function. Where a helper has already written the error, the code
    // returns an empty list directly so that the helper's text is kept.
    auto fail = [&](const std::string& e) {
        if (error) *error = e;
        out.clear();
        return out;
    };
    auto glyphOf = [&](const std::string& name, const std::string& where, const std::string*& body) {
        body = set.Body(name);
        if (!body) {
            if (error) *error = where + ": no icon named '" + name + "' in the icon set";
            return false;
        }
        return true;
    };

    for (const json& e : manifest.value("icons", json::array())) {
        const std::string path = e.value("path", "");
        const std::string where = "icon '" + path + "'";
        if (!SafePath(path)) return fail("icon entry with a bad resource path: '" + path + "'");
        const std::string kind = e.value("style", "flat");
        if (kind != "flat" && kind != "white" && kind != "tile" && kind != "frame" && kind != "glow")
            return fail(where + ": unknown style '" + kind + "'");
        Style st;
        if (!ReadStyle(e, st, error, where)) return {};
        const std::string* glyph = nullptr;
        // Frames and glows may do without an icon, but one that is named must exist. For the other
        // styles a missing "icon" is looked up as an empty name.
        if ((kind != "frame" && kind != "glow") || e.contains("icon"))
            if (!glyphOf(e.value("icon", ""), where, glyph)) return {};
        // The seed is the picture's position in the list, so inserting an entry changes the
        // sparkles of those after it.
        out.push_back({path, Render(kind, glyph, set, st, static_cast<unsigned>(out.size()))});
    }

    if (manifest.contains("weapons")) {
        const json& w = manifest["weapons"];
        const auto shapes = w.value("shapes", std::vector<std::string>{});
        const auto tiers = w.value("tiers", json::array());
        const std::string large = w.value("large", "Weapon/{0}"), small = w.value("small", "Icon/Weapon/{0}");
        // Bands count from 1 and run on across tiers: tiers of 4 and 3 bands give 1 to 4 and 5 to
        // 7. After the loops `band` is one past the last.
        int band = 1;
        for (size_t t = 0; t < tiers.size(); ++t) {
            const json& tier = tiers[t];
            const int count = tier.value("bands", 0);
            const std::string where = "weapon tier '" + tier.value("name", std::to_string(t)) + "'";
            Style base;
            if (!ReadStyle(tier, base, error, where)) return {};
            // The band colours below read fill[0] and fill[1], so both must exist.
            if (base.fill.size() < 2) return fail(where + ": needs two fill colours");
            for (int i = 0; i < count; ++i, ++band) {
                if (shapes.empty()) return fail("weapons: no shapes");
                // Shapes repeat in turn over all bands, not per tier: with 3 shapes, band 4 takes
                // the first again. The check above also keeps the remainder from dividing by zero.
                const std::string& shape = shapes[static_cast<size_t>(band - 1) % shapes.size()];
                const std::string* glyph = nullptr;
                if (!glyphOf(shape, where + " band " + std::to_string(band), glyph)) return {};
                // Within a tier each band is a little brighter and glows a little more.
                const float k = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0;
                Style st = base;
                // Both ends are mixed from the tier's own colours, not from the previous band, so
                // the changes do not pile up.
                st.fill = {Mix(base.fill[0], Color::White(), 0.22f * k),
                           Mix(base.fill[1], base.fill[0], 0.25f * k)};
                // The factor runs from 0.75 to 1.25 across the tier, and the result is capped at
                // full opacity: 0.9 ends at 1, not 1.125.
                if (st.glow.a > 0) st.glow.a = std::min(1.0f, st.glow.a * (0.75f + 0.5f * k));
                // A tier without sparkles stays without. With 2 sparkles and 5 bands, k steps by
                // 0.25 and the counts are 2, 3, 3, 4, 4.
                st.sparkles = base.sparkles + (base.sparkles > 0 ? static_cast<int>(std::lround(k * 2)) : 0);
                const std::string id = Band(band);
                out.push_back(
                    {Fill(large, id), Render("weapon", glyph, set, st, static_cast<unsigned>(band))});
                // The tile shares the large picture's seed, so its sparkles, at most three, sit
                // where the first ones of the large picture do.
                Style tile = st;
                tile.sparkles = std::min(st.sparkles, 3);
                out.push_back(
                    {Fill(small, id), Render("tile", glyph, set, tile, static_cast<unsigned>(band))});
            }
        }
        // Without a "bands" entry the expected count is the actual one, so the check applies only
        // when the manifest states a total.
        const int expected = w.value("bands", band - 1);
        if (band - 1 != expected)
            return fail("weapons: the tiers cover " + std::to_string(band - 1) + " bands, not " +
                        std::to_string(expected));
    }
    return out;
}

}  // namespace assettool
