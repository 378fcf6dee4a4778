// Screenshots from the command line and from scripts, with no display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "support/TestRun.h"

namespace {

struct Result {
    int status;
    std::string out;
};

// Runs the game with arguments (fixed words of the test, never outside input).
Result RunAnvil(const std::string& args) {
    const std::string cmd = std::string(ANVIL_EXE) + " " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.out += buf;
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Width and height from a PNG's header, or 0 x 0.
std::pair<int, int> PngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), 24);
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int i) { return h[i] << 24 | h[i + 1] << 16 | h[i + 2] << 8 | h[i + 3]; };
    return {be(16), be(20)};
}

}  // namespace

TEST(Screenshot, FromTheCommandLineAndFromAScriptAtTheLogicalSize) {
    const auto dir = testing_support::MakeTempDir("shot");
    const auto data = dir / "data", a = dir / "intro.png", b = dir / "main.png", script = dir / "s.txt";
    // The first start offers the language screen: closed here, it is not offered again.
    std::ofstream(script)
        << "frames 3\ntap */UILanguageDlg/btnClose\nframes 1\ntap */btnStart\nframes 3\nscreenshot "
        << b.string() << "\nscene\n";

    auto r = RunAnvil("--data-dir " + data.string() + " --screenshot " + a.string() + " --frames 10");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(PngSize(a), std::make_pair(720, 1280));

    r = RunAnvil("--headless --data-dir " + data.string() + " --script " + script.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("MainScene"), std::string::npos) << r.out;
    EXPECT_EQ(PngSize(b), std::make_pair(720, 1280));
    std::filesystem::remove_all(dir);
}

TEST(Screenshot, AMissingFontIsAClearErrorAndNoFile) {
    const auto dir = testing_support::MakeTempDir("shot");
    const auto png = dir / "x.png";
    auto r = RunAnvil("--data-dir " + (dir / "data").string() + " --font " + (dir / "none.ttc").string() +
                      " --screenshot " + png.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("font file not found"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(png));
    std::filesystem::remove_all(dir);
}
