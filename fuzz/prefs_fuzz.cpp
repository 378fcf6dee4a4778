// Fuzzes the two preference readers with any file: a file either loads or is kept aside (the
// store then starts empty), never crashes, and what a store writes reads back to the same file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path dir = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("anvil-prefs-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Folder(), ec);
        });
        platform::Log::SetConsoleEnabled(false);
        return d;
    }();
    return dir;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Loads `file` into a store, saves it, loads that into a second store and saves it elsewhere:
// the second store reads what the first wrote, and with `sameBytes` writes the same file.
template <class Make>
void RoundTrip(const fs::path& file, const fs::path& again, bool sameBytes, Make make) {
    auto first = make(file);
    first->SetInt("fuzz.touched", 1);  // a store loaded empty writes a file too
    if (!first->Save()) return;
    fs::copy_file(file, again, fs::copy_options::overwrite_existing);
    auto second = make(again);
    if (second->GetInt("fuzz.touched") != 1) __builtin_trap();
    if (!second->Save()) return;
    if (sameBytes && Bytes(again) != Bytes(file)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = Folder();
    for (const char* leftover : {"prefs.json.corrupt", "prefs.secure.corrupt"}) fs::remove(dir / leftover);
    Put(dir / "prefs.json", data, size);
    RoundTrip(dir / "prefs.json", dir / "again.json", true,
              [](const fs::path& f) { return std::make_unique<platform::PlainPrefs>(f); });
    // The scrambled store seals each value afresh (a new nonce), so only its values must survive.
    Put(dir / "prefs.secure", data, size);
    RoundTrip(dir / "prefs.secure", dir / "again.secure", false, [&dir](const fs::path& f) {
        return std::make_unique<platform::ScrambledPrefs>(f, dir / "prefs.key");
    });
    return 0;
}
