// Helpers for tests of the table resources: raw little-endian pieces, and a resource folder of
// the test's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "tables/Converter.h"

namespace anvil {
class TableMgr;
}

namespace testing_support {

// "01 00 00 00 F0 03" -> those bytes.
std::string Hex(std::string_view hex);
std::string Int32(int32_t v);
std::string Int64(int64_t v);
// A length-prefixed text as the resources hold it.
std::string Text(std::string_view utf8);

// What the table of that name writes, without the zero tail.
std::string WrittenBytes(const anvil::TableMgr& mgr, const std::string& table);

// A row with every column of the table: "0" unless given (a boolean column gets "False").
anvil::Row FullRow(const std::string& table, const anvil::Row& cells);

// A fresh folder removed again at the end of the test.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    // Writes `bytes` to `name` below the folder (making its folders) and returns the file.
    std::filesystem::path Write(const std::string& name, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};

// The bytes of a file, or empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

}  // namespace testing_support
