// The pictures and sounds the build makes: every resource the game names is there and usable,
// weapon art rises in rarity band by band, and the asset tool refuses bad manifests clearly.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "game/TableMgr.h"
#include "platform/FileUtil.h"
#include "platform/Resources.h"
#include "platform/Runtime.h"
#include "support/TestRun.h"

using platform::Resources;
using platform::Runtime;

namespace {

// A file that ReadWav turns down leaves these at zero, which then shows up as a wrong bit depth or
// channel count.
struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Reads the fixed offsets of the plain 44-byte header: channels at 22, rate at 24, bits at 34,
// data size at 40, samples from 44. It does not walk the chunks, so a file with another chunk
// before its data would be misread.
Wav ReadWav(const std::filesystem::path& f) {
    Wav w;
    auto bytes = platform::FileUtil::Read(f);
    if (!bytes || bytes->size() < 44 || bytes->compare(0, 4, "RIFF") != 0) return w;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    // WAV numbers are stored low byte first, so the bytes 10 00 in hex give 16. Reading through
    // unsigned char keeps a byte above 127 from turning negative before the shift.
    auto u16 = [&](size_t i) { return b[i] | b[i + 1] << 8; };
    auto u32 = [&](size_t i) { return static_cast<uint32_t>(u16(i) | u16(i + 2) << 16); };
    w.channels = u16(22);
    w.rate = static_cast<int>(u32(24));
    w.bits = u16(34);
    // The header gives the data size in bytes and a 16-bit sample takes two, so 2000 bytes are
    // 1000 samples.
    const uint32_t n = u32(40) / 2;
    // The second condition needs both bytes of a sample to be in the file, so a header that claims
    // more data than there is cannot lead past the end.
    for (uint32_t i = 0; i < n && 44 + 2 * i + 1 < bytes->size(); ++i)
        w.samples.push_back(static_cast<int16_t>(u16(44 + 2 * i)));
    return w;
}

// Mean colour of the opaque pixels of a picture rasterised at 128 px, and how many there are.
struct Look {
    // Sums while LookOf walks the pixels, means from 0 to 1 once it has divided them by the count.
    float r = 0, g = 0, b = 0;
    float brightest = 0;  // r + g + b of the lightest opaque pixel
    int opaque = 0;
    // The gap between the strongest and the weakest channel: 0 for any grey, 0.7 for (0.9, 0.5,
    // 0.2).
    float saturation() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

// A picture that is missing or cannot be drawn comes back with no opaque pixels, so a caller must
// check that count before it judges the colours.
Look LookOf(const std::filesystem::path& svg) {
    Look l;
    SDL_RWops* rw = SDL_RWFromFile(svg.c_str(), "rb");
    SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, 128, 128) : nullptr;
    // The sized SVG loader leaves the stream open, so it is closed here whether or not the picture
    // loaded.
    if (rw) SDL_RWclose(rw);
    if (!raw) return l;
    // The conversion fixes the layout the shifts below rely on: alpha in the top byte, then red,
    // green and blue.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // The pitch is a row's length in bytes and may include padding, so the row's start
            // comes from the pitch divided by 4 bytes a pixel and not from the width.
            const uint32_t p = static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
            // Half-transparent edge pixels would tint the mean, so a pixel counts from an alpha of
            // 250 out of 255.
            if ((p >> 24) < 250) continue;
            const float r = ((p >> 16) & 0xFF) / 255.0f, g = ((p >> 8) & 0xFF) / 255.0f,
                        b = (p & 0xFF) / 255.0f;
            l.r += r;
            l.g += g;
            l.b += b;
            l.brightest = std::max(l.brightest, r + g + b);
            ++l.opaque;
        }
    SDL_FreeSurface(s);
    // With nothing opaque the sums stay at zero instead of being divided by zero.
    if (l.opaque) {
        l.r /= static_cast<float>(l.opaque);
        l.g /= static_cast<float>(l.opaque);
        l.b /= static_cast<float>(l.opaque);
    }
    return l;
}

// Pads to the three digits used in the resource names: 7 gives "007" and 131 gives "131".
std::string Band(int b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", b);
    return buf;
}

}  // namespace

TEST(Assets, EverySoundTheGameNamesIsAShortDistinct16BitWav) {
    Resources res(Runtime::DefaultResDir());
    // Holds whole sample lists, so an insert fails exactly when an earlier sound has the same
    // samples throughout.
    std::set<std::vector<int16_t>> seen;
    for (const char* path : {"Sound/button", "Sound/button_1", "Sound/SFX_FadeIn", "Sound/SFX_Fall",
                             "Sound/SFX_Coins", "Sound/SFX_Yahoo", "Sound/SFX_Close"}) {
        auto clip = res.FindSound(path);
        // Stops the test here, since the clip is dereferenced just below.
        ASSERT_TRUE(clip) << path;
        const Wav w = ReadWav(clip->file);
        EXPECT_EQ(w.bits, 16) << path;
        EXPECT_EQ(w.channels, 1) << path;
        EXPECT_GT(clip->length, 0.03f) << path;
        EXPECT_LT(clip->length, 1.5f) << path;
        int peak = 0;
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits; as 32768
        // it then fails the clipping check.
        for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << path << " is nearly silent";
        EXPECT_LT(peak, 32767) << path << " clips";
        // A last sample far from zero would jump to silence, which is heard as a click.
        EXPECT_LT(std::abs(w.samples.back()), 200) << path << " ends with a click";
        EXPECT_TRUE(seen.insert(w.samples).second) << path << " sounds like another one";
    }
}

TEST(Assets, EveryWeaponBandAndIconIsAPicture) {
    Resources res(Runtime::DefaultResDir());
    // The count matches the 131 weapon records that the blade test below finds in the item table.
    for (int b = 1; b <= 131; ++b)
        for (const std::string& path : {"Weapon/" + Band(b), "Icon/Weapon/" + Band(b)})
            EXPECT_EQ(res.KindOf(path), platform::ResourceKind::Sprite) << path;
    for (const char* path :
         {"Icon/Item/shield", "Icon/Item/strengthen_start", "Icon/Item/rate_up", "Icon/Item/auto_attack",
          "Icon/Money/gold", "Icon/Money/cash", "Icon/Tab/forge", "Icon/Tab/castle", "Icon/Tab/events",
          "Icon/Tab/work", "Icon/Tab/shop", "Icon/Button/option", "Icon/Frame/slot", "Icon/Castle/01",
          "Icon/Castle/12", "Icon/Event/01", "Icon/Event/12", "UI/btn_help_gray"})
        EXPECT_EQ(res.KindOf(path), platform::ResourceKind::Sprite) << path;
}

TEST(Assets, WeaponArtRisesInRarityFromGreyIronToRedGold) {
    const auto root = Runtime::DefaultResDir();
    struct Tier {
        int band;
        const char* colour;
        bool (*is)(const Look&);
    };
    // The order matters: each tier's saturation is compared with that of the tier before it. The
    // lambdas capture nothing, which lets them convert to the plain function pointer in Tier.
    const Tier tiers[] = {
        {1, "grey iron", [](const Look& l) { return l.saturation() < 0.12f; }},
        {30, "green", [](const Look& l) { return l.g > l.r && l.g > l.b; }},
        {55, "blue", [](const Look& l) { return l.b > l.r && l.b > l.g; }},
        {80, "purple", [](const Look& l) { return l.r > l.g && l.b > l.g; }},
        {100, "orange", [](const Look& l) { return l.r > l.g && l.g > l.b; }},
        {125, "red-gold", [](const Look& l) { return l.r > 0.8f && l.r > l.b + 0.3f; }},
    };
    // Low enough that the first tier passes the comparison whatever its saturation.
    float lastSaturation = -1;
    for (const Tier& t : tiers) {
        const Look big = LookOf(root / ("Weapon/" + Band(t.band) + ".svg"));
        const Look icon = LookOf(root / ("Icon/Weapon/" + Band(t.band) + ".svg"));
        // Without enough opaque pixels the mean colour would say nothing, so the tier checks are
        // not reached.
        ASSERT_GT(big.opaque, 500) << "band " << t.band;
        EXPECT_TRUE(t.is(big)) << "band " << t.band << " should look " << t.colour << ": " << big.r << " "
                               << big.g << " " << big.b;
        // Saturation may dip a little between tiers but not collapse: after 0.60, a tier at 0.46
        // passes and one at 0.44 fails.
        EXPECT_GT(big.saturation(), lastSaturation - 0.15f) << "band " << t.band;
        // Both pictures are rasterised at the same size, so their pixel counts compare directly.
        EXPECT_GT(icon.opaque, big.opaque) << "the icon is a full tile";
        lastSaturation = big.saturation();
    }
    // Band by band within a tier the colour brightens.
    const Look first = LookOf(root / "Weapon/023.svg"), last = LookOf(root / "Weapon/044.svg");
    // Compares the lightest pixel of each picture on the 0 to 3 scale of r + g + b, so a large
    // dark area does not hide the brighter highlight.
    EXPECT_GT(last.brightest, first.brightest + 0.1f);
}

// Every band's picture is of the weapon its name says. A name's kind comes from its words (a name
// without one is a sword); each kind allows the icons drawn as that kind of blade.
TEST(Assets, EveryWeaponBandsPictureIsTheBladeItsNameSays) {
    // One shape may stand under several kinds: "broadsword" suits both a sword and a greatsword.
    const std::map<std::string, std::set<std::string>> icons = {
        {"sword",
         {"broadsword",     "pointy-sword",     "rune-sword",     "rusty-sword",      "shard-sword",
          "shining-sword",  "spinning-sword",   "striped-sword",  "winged-sword",     "zeus-sword",
          "dripping-sword", "fragmented-sword", "piercing-sword", "croc-sword",       "bloody-sword",
          "relic-blade",    "thunder-blade",    "bouncing-sword", "two-handed-sword", "ancient-sword",
          "gooey-sword",    "sword-in-stone",   "sword-altar"}},
        {"greatsword",
         {"two-handed-sword", "broadsword", "striped-sword", "pointy-sword", "relic-blade", "ancient-sword"}},
        {"saber",
         {"sparkling-sabre", "cracked-saber", "lightning-saber", "katana", "energy-sword", "dripping-blade",
          "machete", "dripping-knife", "sword-spin"}},
        {"dagger",
         {"plain-dagger", "broad-dagger", "diving-dagger", "sacrificial-dagger", "bowie-knife",
          "trench-knife", "curvy-knife", "switchblade", "bone-knife", "gladius"}},
    };
    // Searched in this order with the first match winning, and case counts. A name holding both
    // "Claymore" and "Fang" would be a greatsword.
    const std::pair<const char*, const char*> words[] = {
        {"Greatsword", "greatsword"}, {"Claymore", "greatsword"}, {"Saber", "saber"},  {"Sabre", "saber"},
        {"Falchion", "saber"},        {"Fang", "dagger"},         {"Tooth", "dagger"},
    };
    auto kindOf = [&](const std::string& name) -> std::string {
        for (auto [word, kind] : words)
            if (name.find(word) != std::string::npos) return kind;
        return "sword";
    };
    std::ifstream in(std::string(ANVIL_SOURCE_DIR) + "/data/assets/icons.json");
    // With exceptions turned off, malformed JSON gives a discarded value, which the next check
    // reports as an ordinary failure.
    const auto manifest = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(manifest.is_discarded());
    const auto shapes = manifest["weapons"]["shapes"].get<std::vector<std::string>>();
    testing_support::TestRun run;
    const auto& tables = *anvil::TableMgr::Instance();
    int bands = 0;
    for (const auto& [index, item] : tables.itemTable.getRecordList()) {
        if (item.type != anvil::eITEM_TYPE::weapon) continue;
        ++bands;
        // The band's own pictures, drawn from its shape.
        EXPECT_EQ(item.icon, "Icon/Weapon/" + Band(index));
        EXPECT_EQ(item.path, "Weapon/" + Band(index));
        const anvil::StringRecord* name = tables.stringTable.GetRecord(item.nameIdx);
        ASSERT_TRUE(name) << index;
        // Bands count from 1 and the list from 0, so band 1 uses shapes[0]. An index of 0 would
        // wrap to a huge unsigned number and fail here too.
        ASSERT_LT(static_cast<size_t>(index - 1), shapes.size())
            << "band " << index << " has no shape of its own";
        const std::string& shape = shapes[static_cast<size_t>(index - 1)];
        const std::string kind = kindOf(name->strText_eng);
        // The lookup by at() would throw for an unknown kind; kindOf returns just the four keys of
        // the map.
        EXPECT_TRUE(icons.at(kind).contains(shape))
            << "band " << index << " \"" << name->strText_eng << "\" is a " << kind << " but shows " << shape;
    }
    // Keeps the loop from passing on a table with few or no weapons; the next line does the same
    // for shapes that no band uses.
    EXPECT_EQ(bands, 131);
    EXPECT_EQ(shapes.size(), 131u);
}

TEST(Assets, TheToolRefusesABadManifestByName) {
    const auto dir = testing_support::MakeTempDir("assets");
    const std::string set =
        std::string(ANVIL_SOURCE_DIR) + "/data/assets/node_modules/@iconify-json/game-icons/icons.json";
    struct Case {
        const char* manifest;
        const char* message;
    };
    // Each manifest carries a single fault, and its message must name the offending value or rule.
    const Case cases[] = {
        {R"({"icons": [{"path": "Icon/x", "icon": "no-such-icon"}]})", "no icon named 'no-such-icon'"},
        {R"({"icons": [{"path": "../escape", "icon": "anvil"}]})", "bad resource path: '../escape'"},
        {R"({"icons": [{"path": "Icon/x", "icon": "anvil", "fill": "red"}]})", "must be colours like"},
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the manifest is complete
        // on disk before the tool starts.
        std::ofstream(dir / "m.json") << c.manifest;
        // The tool's error output is merged into its standard output, because the pipe carries
        // just the latter.
        const std::string cmd = std::string(ANVIL_ASSETTOOL) + " icons --manifest " +
                                (dir / "m.json").string() + " --set " + set + " --out " +
                                (dir / "out").string() + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        const int st = pclose(p);
        EXPECT_EQ(WEXITSTATUS(st), 1) << c.manifest;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // From the output folder "../escape" would land here, one level up, so this shows that the
        // path was refused before anything was written.
        EXPECT_FALSE(std::filesystem::exists(dir / "escape.svg"));
    }
    std::filesystem::remove_all(dir);
}
