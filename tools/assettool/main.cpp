// assettool: builds the game's pictures and sounds into the resource folder.
//   assettool icons --manifest data/assets/icons.json --set <icons.json of the icon set> --out <build>/res
//   assettool sounds --recipes data/assets/sounds.json --out <build>/res
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>

#include "IconBuilder.h"
#include "SoundSynth.h"
#include "platform/FileUtil.h"

namespace {

// Writes a file only when its bytes change, so the build's timestamps stay meaningful.
bool WriteIfChanged(const std::filesystem::path& file, const std::string& bytes) {
    // A file that cannot be read counts as changed and is written.
    if (auto old = platform::FileUtil::Read(file); old && *old == bytes) return true;
    std::error_code ec;
    // The error code is ignored on purpose of the next step: if the folder is not there, the write
    // fails and reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (auto r = platform::FileUtil::WriteAtomic(file, bytes); !r) {
        std::cerr << "assettool: cannot write " << file << ": " << r.error << "\n";
        return false;
    }
    return true;
}

bool ReadJson(const std::string& file, nlohmann::json& out) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "assettool: cannot read " << file << "\n";
        return false;
    }
    // The last argument lets manifests and recipes contain comments. The icon set does not go
    // through here and is parsed without that allowance.
    out = nlohmann::json::parse(in, nullptr, false, true);
    if (out.is_discarded()) {
        std::cerr << "assettool: " << file << " is not valid JSON\n";
        return false;
    }
    return true;
}

}  // namespace

// Returns 0 on success and 1 when reading, building or writing fails. CLI11_PARSE leaves main by
// itself after --help or bad arguments, and exactly one subcommand is required, so whatever is not
// "icons" below is "sounds".
int main(int argc, char** argv) {
    CLI::App cli{"Builds Anvil's pictures (from the icon manifest) and sounds (from the recipes)."};
    cli.require_subcommand(1);
    std::string manifest, set, recipes, out;
    auto* icons = cli.add_subcommand("icons", "Colour icons of the icon set into SVG pictures");
    icons->add_option("--manifest", manifest, "The icon manifest (JSON)")->required();
    icons->add_option("--set", set, "The icon set in Iconify JSON form")->required();
    icons->add_option("--out", out, "The resource folder")->required();
    auto* sounds = cli.add_subcommand("sounds", "Synthesise the sound effects into WAV files");
    sounds->add_option("--recipes", recipes, "The sound recipes (JSON)")->required();
    sounds->add_option("--out", out, "The resource folder")->required();
    CLI11_PARSE(cli, argc, argv);

    nlohmann::json j;
    std::string error;
    if (*icons) {
        if (!ReadJson(manifest, j)) return 1;
        const auto iconSet = assettool::IconSet::Load(set, &error);
        // Load returns a set even on failure, so the error text is the signal. It is still empty
        // afterwards and can serve BuildPictures too.
        if (!error.empty()) {
            std::cerr << "assettool: " << error << "\n";
            return 1;
        }
        const auto pictures = assettool::BuildPictures(j, iconSet, &error);
        if (!error.empty()) {
            std::cerr << "assettool: " << manifest << ": " << error << "\n";
            return 1;
        }
        // Writing starts only once all pictures are built, so a bad manifest entry leaves the
        // folder as it was. A failed write stops the run but keeps the files already written. The
        // extension is appended as text, so a dot in a name survives.
        for (auto& p : pictures)
            if (!WriteIfChanged(std::filesystem::path(out) / (p.path + ".svg"), p.svg)) return 1;
        std::cout << "assettool: " << pictures.size() << " pictures in " << out << "\n";
        return 0;
    }
    if (!ReadJson(recipes, j)) return 1;
    const auto all = assettool::SynthesiseAll(j, &error);
    if (!error.empty()) {
        std::cerr << "assettool: " << recipes << ": " << error << "\n";
        return 1;
    }
    // Samples become WAV bytes one sound at a time, just before the comparison with the file on
    // disk.
    for (auto& s : all)
        if (!WriteIfChanged(std::filesystem::path(out) / (s.path + ".wav"), assettool::WavBytes(s))) return 1;
    std::cout << "assettool: " << all.size() << " sounds in " << out << "\n";
    return 0;
}
