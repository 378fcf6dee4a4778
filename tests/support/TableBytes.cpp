/*
 * Builds the raw bytes that table tests feed in or compare against, and gives them a folder to
 * work in. Hex, Int32, Int64 and Text make pieces that join with + into a resource, while
 * WrittenBytes gives what a loaded table itself writes. Whatever goes through BinaryWriter is cut
 * to the written length, since its buffer runs on past the data.
 */
#include "support/TableBytes.h"

#include <fstream>
#include <iterator>

#include "base/BinaryIO.h"
#include "game/TableMgr.h"
#include "support/TestRun.h"

namespace testing_support {

std::string Hex(std::string_view hex) {
    std::string out;
    int nibbles = 0, value = 0;
    for (char c : hex) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            continue;
        // Two digits make a byte, the high one first: "4F" gives 4, then 4 * 16 + 15 = 79. Other
        // characters are skipped, and a last digit without a partner is dropped.
        value = value * 16 + d;
        if (++nibbles == 2) {
            out += static_cast<char>(value);
            nibbles = value = 0;
        }
    }
    return out;
}

std::string Int32(int32_t v) {
    anvil::BinaryWriter w;
    w.WriteInt32(v);
    return w.buffer().substr(0, w.length());
}

std::string Int64(int64_t v) {
    anvil::BinaryWriter w;
    w.WriteInt64(v);
    return w.buffer().substr(0, w.length());
}

std::string Text(std::string_view utf8) {
    anvil::BinaryWriter w;
    w.WriteString(utf8);
    return w.buffer().substr(0, w.length());
}

std::string WrittenBytes(const anvil::TableMgr& mgr, const std::string& table) {
    anvil::BinaryWriter w;
    if (table == "StringTable") mgr.stringTable.WriteDataDelegate(w);
    if (table == "ItemTable") mgr.itemTable.WriteDataDelegate(w);
    if (table == "EventTable") mgr.eventTable.WriteDataDelegate(w);
    if (table == "ItemShopTable") mgr.itemShopTable.WriteDataDelegate(w);
    if (table == "CastleTable") mgr.castleTable.WriteDataDelegate(w);
    if (table == "MisstionTable") mgr.misstionTable.WriteDataDelegate(w);
    if (table == "TalkTable") mgr.talkTable.WriteDataDelegate(w);
    if (table == "EtcTable") mgr.etcTable.WriteDataDelegate(w);
    return w.buffer().substr(0, w.length());
}

anvil::Row FullRow(const std::string& table, const anvil::Row& cells) {
    anvil::Row row;
    // `table` must be a name that Columns knows. The given cells are laid over these defaults
    // afterwards, so they win.
    for (const std::string& c : *anvil::TableMgr::Columns(table)) row[c] = c == "aniLoop" ? "False" : "0";
    for (const auto& [k, v] : cells) row[k] = v;
    return row;
}

ScratchDir::ScratchDir(const std::string& tag) : m_path(MakeTempDir(tag)) {}

ScratchDir::~ScratchDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path ScratchDir::Write(const std::string& name, std::string_view bytes) const {
    auto file = m_path / name;
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before the path is returned.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testing_support
