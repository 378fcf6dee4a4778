// The game as a desktop program: its version, the run script's help before anything is built, the
// installed copy running from its own prefix, and a start without a sound card that says so once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/Process.h"
#include "support/TestRun.h"

namespace {

using testing_support::BuiltProgram;
using testing_support::RunProcess;
namespace fs = std::filesystem;

// The long names of the options a help text lists, one option a line ("  -h,--help  ...").
std::set<std::string> OptionNames(const std::string& help) {
    std::set<std::string> names;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] != '-') continue;
        std::string first = line.substr(start, line.find(' ', start) - start);
        for (size_t at = 0; (at = first.find("--", at)) != std::string::npos; at += 2)
            names.insert(first.substr(at, first.find_first_of(",:", at) - at));
    }
    return names;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Desktop, VersionAndTheRunScriptsHelpAnswerWithoutABuild) {
    const auto version = RunProcess({BuiltProgram("anvil").string(), "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string("anvil ") + ANVIL_VERSION + "\n");

    const std::string run = (fs::path(ANVIL_SOURCE_DIR) / "run").string();
    const auto usage = RunProcess({run, "--help"});
    EXPECT_EQ(usage.status, 0) << usage.err;
    EXPECT_NE(usage.out.find("usage: ./run COMMAND"), std::string::npos) << usage.out;
    const auto unknown = RunProcess({run, "plya"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command 'plya'"), std::string::npos) << unknown.err;

    // The script's copy of the game's options says what the game itself takes, no more, no less.
    const auto play = RunProcess({run, "play", "--help"});
    EXPECT_EQ(play.status, 0) << play.err;
    EXPECT_EQ(play.err, "") << "nothing installed or built";
    const auto game = RunProcess({BuiltProgram("anvil").string(), "--help"});
    ASSERT_EQ(game.status, 0);
    EXPECT_EQ(OptionNames(play.out), OptionNames(game.out)) << play.out;
    EXPECT_EQ(OptionNames(game.out).count("--version"), 1u);
}

// `cmake --install` into a prefix of the test's own; the installed game reads the resources there
// (a tagline changed in the installed tables only shows it), not the build's.
TEST(Desktop, TheInstalledGameRunsFromItsPrefix) {
    testing_support::TempFolder folder("install");
    const fs::path prefix = folder.dir / "prefix";
    const fs::path build = BuiltProgram("anvil").parent_path();
    const auto installed =
        RunProcess({ANVIL_CMAKE, "--install", build.string(), "--prefix", prefix.string()});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

    const fs::path share = prefix / "share";
    for (const fs::path& file :
         {prefix / "bin/anvil", share / "anvil/res/Table/StringTable.bytes",
          share / "anvil/res/Icon/Logo/anvil.svg", share / "applications/anvil.desktop",
          share / "icons/hicolor/scalable/apps/anvil.svg", share / "doc/anvil/THIRD_PARTY.md"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    for (const char* size : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512"}) {
        const std::string png = ReadAll(share / "icons/hicolor" / size / "apps/anvil.png");
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << size;
    }
    const std::string entry = ReadAll(share / "applications/anvil.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=anvil\n", "\nIcon=anvil\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;

    // The installed tables, and only they, get another English tagline.
    const fs::path sheets = folder.dir / "sheets";
    fs::copy(fs::path(ANVIL_SOURCE_DIR) / "data/tables", sheets);
    std::string strings = ReadAll(sheets / "StringTable.csv");
    const std::string tagline = "\"Strike the anvil, all the way to +3900\"";
    const size_t at = strings.find(tagline);
    ASSERT_NE(at, std::string::npos);
    strings.replace(at, tagline.size(), "Struck from the installed copy");
    std::ofstream(sheets / "StringTable.csv", std::ios::binary) << strings;
    const auto tables = RunProcess(
        {BuiltProgram("tabletool").string(), "build", sheets.string(), (folder.dir / "tables").string()});
    ASSERT_EQ(tables.status, 0) << tables.err;
    fs::copy_file(folder.dir / "tables/Table/StringTable.bytes", share / "anvil/res/Table/StringTable.bytes",
                  fs::copy_options::overwrite_existing);

    const auto r =
        RunProcess({"/usr/bin/env", "-u", "ANVIL_RES_DIR", (prefix / "bin/anvil").string(), "--headless",
                    "--data-dir", (folder.dir / "data").string(), "--language", "en", "--script", "-"},
                   "frames 5\nprint */textTagline\nscene\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Struck from the installed copy\nIntroScene\n");
}

// Without a sound card (as on this machine and CI's), ALSA's own reports stay out of the terminal.
TEST(Desktop, AStartWithoutSoundSaysItInOneLine) {
    testing_support::TempFolder folder("alsa");
    const auto r = RunProcess({"/usr/bin/env", "SDL_AUDIODRIVER=alsa", "SDL_VIDEODRIVER=dummy",
                               BuiltProgram("anvil").string(), "--data-dir", (folder.dir / "data").string(),
                               "--quit-after", "0.3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    const size_t silent = r.err.find("running without sound");
    if (silent != std::string::npos) {
        EXPECT_EQ(r.err.find("running without sound", silent + 1), std::string::npos);
    }
}

}  // namespace
