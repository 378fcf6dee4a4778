/*
 * Converts between JSON text and save-file bytes, and moves raw bytes to and from disk. A test can
 * build a file with either encoder, plant it with WriteBytes, and later read the JSON back out of
 * what a run stored. Nothing here keeps state between calls.
 */
#include "support/SaveFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/Base64.h"
#include "core/DezovurUtil.h"

namespace testing_support {

std::string SaveFileOf(const std::string& json) {
    return anvil::DezovurUtil::Encode([&](anvil::BinaryWriter& w) { w.WriteString(json); });
}

std::string UncheckedSaveFileOf(const std::string& json) {
    anvil::BinaryWriter inner;
    inner.WriteString(json);
    // The whole buffer is encoded, zeros after the text included. The prefix added next counts
    // Base64 characters, not bytes of JSON.
    const std::string text = anvil::Base64::Encode(inner.buffer());
    return anvil::EncodeLength(static_cast<uint32_t>(text.size())) + text;
}

std::string JsonOfSaveFile(const std::string& bytes) {
    std::string text;
    anvil::DezovurUtil::Decode(bytes,
                               [&](anvil::BinaryReader& r) { text = anvil::DezovurUtil::ReadJsonText(r); });
    return text;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FilesStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(prefix)) out.push_back(name);
    }
    // directory_iterator gives no set order, so sorting lets a test compare the list directly.
    std::sort(out.begin(), out.end());
    return out;
}

std::string JsonOfSaveFileAt(const std::filesystem::path& path) { return JsonOfSaveFile(ReadBytes(path)); }

}  // namespace testing_support
