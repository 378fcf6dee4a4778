// assettool: builds the game's pictures and sounds into the resource folder.
//   assettool icons --manifest data/assets/icons.json --set <icons.json of the icon set> --out <build>/res
//   assettool sounds --recipes data/assets/sounds.json --out <build>/res
//   assettool appicon --svg <build>/res/Icon/Logo/anvil.svg --sizes 16,32,... --out <build>/icons
#include <SDL_image.h>
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "IconBuilder.h"
#include "SoundSynth.h"
#include "platform/FileUtil.h"

namespace {

// Writes a file only when its bytes change, so the build's timestamps stay meaningful.
bool WriteIfChanged(const std::filesystem::path& file, const std::string& bytes) {
    // A file that cannot be read counts as changed, so a first build goes on to the write. Equal
    // bytes return true, the same answer as a successful write, so callers cannot tell the two
    // apart.
    if (auto old = platform::FileUtil::Read(file); old && *old == bytes) return true;
    // Taking an error code keeps a failed folder creation from throwing. The code is not looked
    // at: the result of the write below decides success.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (auto r = platform::FileUtil::WriteAtomic(file, bytes); !r) {
        std::cerr << "assettool: cannot write " << file << ": " << r.error << "\n";
        return false;
    }
    return true;
}

// False means the reason is already on standard error, so callers only have to return 1. After a
// failed parse `out` holds a discarded value and must not be used.
bool ReadJson(const std::string& file, nlohmann::json& out) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "assettool: cannot read " << file << "\n";
        return false;
    }
    // The arguments are no callback, no exceptions and comments allowed. With exceptions off, a
    // syntax error comes back as a discarded value, which the next test catches.
    out = nlohmann::json::parse(in, nullptr, false, true);
    if (out.is_discarded()) {
        std::cerr << "assettool: " << file << " is not valid JSON\n";
        return false;
    }
    return true;
}

// The application's icon as PNGs for the desktop's icon theme: OUT/hicolor/NxN/apps/anvil.png.
int AppIcons(const std::string& svg, const std::vector<int>& sizes, const std::filesystem::path& out) {
    // Sizes are drawn in the order given and the first failure ends the run, leaving the PNGs of
    // earlier sizes in place. Size 32 goes to hicolor/32x32/apps/anvil.png.
    for (const int size : sizes) {
        const std::filesystem::path dir =
            out / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // The SVG is opened again for each size, since loading reads the stream through, and is
        // drawn afresh at that size instead of scaling one bitmap.
        SDL_RWops* rw = SDL_RWFromFile(svg.c_str(), "rb");
        SDL_Surface* picture = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
        // The SVG loader leaves the stream open, so it is closed here, before the test, on success
        // and failure alike.
        if (rw) SDL_RWclose(rw);
        if (!picture) {
            std::cerr << "assettool: cannot draw " << svg << " at " << size << " px: " << IMG_GetError()
                      << "\n";
            return 1;
        }
        const std::string file = (dir / "anvil.png").string();
        // The result is kept so that the surface can be freed before either outcome is handled.
        const int saved = IMG_SavePNG(picture, file.c_str());
        SDL_FreeSurface(picture);
        if (saved != 0) {
            std::cerr << "assettool: cannot write " << file << ": " << IMG_GetError() << "\n";
            return 1;
        }
    }
    std::cout << "assettool: " << sizes.size() << " icon sizes in " << out.string() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Builds Anvil's pictures (from the icon manifest) and sounds (from the recipes)."};
    // Exactly one subcommand must be given. The dispatch below relies on it: what is neither
    // appicon nor icons is sounds.
    cli.require_subcommand(1);
    std::string manifest, set, recipes, out;
    auto* icons = cli.add_subcommand("icons", "Colour icons of the icon set into SVG pictures");
    icons->add_option("--manifest", manifest, "The icon manifest (JSON)")->required();
    icons->add_option("--set", set, "The icon set in Iconify JSON form")->required();
    icons->add_option("--out", out, "The resource folder")->required();
    auto* sounds = cli.add_subcommand("sounds", "Synthesise the sound effects into WAV files");
    sounds->add_option("--recipes", recipes, "The sound recipes (JSON)")->required();
    sounds->add_option("--out", out, "The resource folder")->required();
    std::string svg;
    std::vector<int> iconSizes;
    auto* appicon =
        cli.add_subcommand("appicon", "Draw the application's icon as PNGs for the desktop's icon theme");
    appicon->add_option("--svg", svg, "The icon picture (SVG)")->required()->check(CLI::ExistingFile);
    // The list is split at commas, so 16,32 gives two sizes, and each must lie from 8 to 1024.
    appicon->add_option("--sizes", iconSizes, "Sizes in pixels")
        ->required()
        ->delimiter(',')
        ->check(CLI::Range(8, 1024));
    appicon->add_option("--out", out, "The icon folder (hicolor/NxN/apps/ is made below it)")->required();
    // On a bad command line or a help request this returns from main, so the code below sees only
    // checked options.
    CLI11_PARSE(cli, argc, argv);

    if (*appicon) return AppIcons(svg, iconSizes, out);

    nlohmann::json j;
    // An empty text means success. It is tested after each step, because an empty result alone
    // could also come from a manifest without entries.
    std::string error;
    if (*icons) {
        if (!ReadJson(manifest, j)) return 1;
        const auto iconSet = assettool::IconSet::Load(set, &error);
        if (!error.empty()) {
            std::cerr << "assettool: " << error << "\n";
            return 1;
        }
        const auto pictures = assettool::BuildPictures(j, iconSet, &error);
        if (!error.empty()) {
            std::cerr << "assettool: " << manifest << ": " << error << "\n";
            return 1;
        }
        // All pictures are built before the first is written, so a bad manifest entry changes no
        // file. A failed write stops the loop but keeps what was already written.
        for (auto& p : pictures)
            if (!WriteIfChanged(std::filesystem::path(out) / (p.path + ".svg"), p.svg)) return 1;
        // The count is of pictures built, including those whose files were already up to date.
        std::cout << "assettool: " << pictures.size() << " pictures in " << out << "\n";
        return 0;
    }
    if (!ReadJson(recipes, j)) return 1;
    const auto all = assettool::SynthesiseAll(j, &error);
    if (!error.empty()) {
        std::cerr << "assettool: " << recipes << ": " << error << "\n";
        return 1;
    }
    // Each sound is synthesised and encoded in full on every run; only the write is skipped when
    // the bytes match.
    for (auto& s : all)
        if (!WriteIfChanged(std::filesystem::path(out) / (s.path + ".wav"), assettool::WavBytes(s))) return 1;
    std::cout << "assettool: " << all.size() << " sounds in " << out << "\n";
    return 0;
}
