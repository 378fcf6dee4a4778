// Save files for tests: whole files from a JSON text, raw bytes in and out of a data folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The bytes of a save file holding `json` (the game's own encoding).
std::string SaveFileOf(const std::string& json);
// The same as an older build wrote it: zeros after the text, no check.
std::string UncheckedSaveFileOf(const std::string& json);
// The JSON text a save file holds.
std::string JsonOfSaveFile(const std::string& bytes);
// The JSON text of the save file at `path`.
std::string JsonOfSaveFileAt(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);
// Names in `dir` that start with `prefix`, sorted.
std::vector<std::string> FilesStartingWith(const std::filesystem::path& dir, const std::string& prefix);

}  // namespace testing_support
