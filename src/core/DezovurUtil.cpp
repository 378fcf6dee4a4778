// Save-file reading and writing.
#include "core/DezovurUtil.h"

#include "core/Base64.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace anvil {

namespace {

// Wraps what a callback writes into a save file, and unwraps it again. Encode runs the callback,
// appends the check, converts the whole buffer to Base64 and puts a length in front; DecodeInner
// undoes these steps in reverse and tests the check. Decode runs the read callback only after
// that, so a mismatched check throws before the callback sees any data. The file functions add
// paths and disk access around this pair, and KeepUnreadable preserves the bytes of a save that
// could not be used.
constexpr std::string_view kCheckMark = "AVC1";
constexpr size_t kCheckSize = kCheckMark.size() + 8;

// Both keys are part of the file format: with another key, checks already on disk would no longer
// match.
uint64_t CheckSum(std::string_view bytes) {
    return platform::SipHash24(0x616e76696c2d7361ULL, 0x76652d636865636bULL, bytes.data(), bytes.size());
}

// The sum covers the written bytes but not the mark. It is stored lowest byte first by shifting,
// so the result does not depend on the machine's byte order.
std::string CheckBytes(std::string_view written) {
    std::string check(kCheckMark);
    uint64_t sum = CheckSum(written);
    for (int i = 0; i < 8; ++i, sum >>= 8) check.push_back(static_cast<char>(sum & 0xFF));
    return check;
}

}  // namespace

std::filesystem::path DezovurUtil::GetPersistentDataPath() {
    return platform::Engine::Current().device().dataFolder();
}

std::filesystem::path DezovurUtil::GetSavePath(const std::filesystem::path& folder, const std::string& name) {
    return folder / (name + ".bytes");
}

// The callback must write exactly one length-prefixed string. DecodeInner looks for the check
// right where that string ends, so further data would hide the mark and the file would count as
// unchecked.
std::string DezovurUtil::Encode(const WriteCallback& callback) {
    BinaryWriter inner;
    callback(inner);
    inner.WriteRaw(CheckBytes(std::string_view(inner.buffer()).substr(0, inner.length())));
    // The whole buffer, zero tail included.
    const std::string text = Base64::Encode(inner.buffer());
    std::string file = EncodeLength(static_cast<uint32_t>(text.size()));
    file += text;
    return file;
}

std::string DezovurUtil::DecodeInner(std::string_view fileBytes, Check* check) {
    BinaryReader outer(fileBytes);
    std::string text;
    try {
        text = outer.ReadString();
    } catch (const ReadError& e) {
        throw ReadError(std::string("bad length of the Base64 text: ") + e.what());
    }
    std::string inner = Base64::Decode(text);
    BinaryReader json(inner);
    // Read only to move the position to the end of the text, which separates the checked bytes
    // from the tail.
    ReadJsonText(json);
    // Files written before the check have zeros there (or whatever another writer left, which
    // the text's reader ignores): they carry no check.
    const std::string_view written = std::string_view(inner).substr(0, json.position());
    const std::string_view tail = std::string_view(inner).substr(json.position());
    if (!tail.starts_with(kCheckMark)) {
        if (check) *check = Check::None;
        return inner;
    }
    // substr shortens itself at the end of the buffer, so a tail cut off inside the 12 check bytes
    // compares unequal and throws.
    if (tail.substr(0, kCheckSize) != CheckBytes(written))
        throw ReadError("the file's check does not match its content");
    if (check) *check = Check::Valid;
    return inner;
}

// The reader and its buffer are locals, so the callback must not hold on to the reader after it
// returns.
DezovurUtil::Check DezovurUtil::Decode(std::string_view fileBytes, const ReadCallback& callback) {
    Check check = Check::None;
    const std::string inner = DecodeInner(fileBytes, &check);
    BinaryReader reader(inner);
    callback(reader);
    return check;
}

std::string DezovurUtil::ReadJsonText(BinaryReader& inner) {
    try {
        return inner.ReadString();
    } catch (const ReadError& e) {
        throw ReadError(std::string("bad length of the JSON text: ") + e.what());
    }
}

bool DezovurUtil::ReadFile(const std::string& name, const ReadCallback& callback) {
    return ReadFile(GetPersistentDataPath(), name, callback);
}

bool DezovurUtil::ReadFile(const std::filesystem::path& folder, const std::string& name,
                           const ReadCallback& callback) {
    const auto path = GetSavePath(folder, name);
    std::string error;
    bool missing = false;
    auto bytes = platform::FileUtil::Read(path, &error, &missing);
    if (!bytes) {
        // Only a missing file returns false, and the callback has then not run; other read
        // failures throw, so a caller cannot mistake them for a first start.
        if (missing) {
            platform::Log::Warning("BinaryUtil::ReadFile()[ no Exists path :" + path.string());
            return false;
        }
        throw ReadError("cannot read " + path.string() + ": " + error);
    }
    Decode(*bytes, callback);
    return true;
}

bool DezovurUtil::ReadFile_org(const std::filesystem::path& path, const ReadCallback& callback) {
    std::string error;
    auto bytes = platform::FileUtil::Read(path, &error);
    if (!bytes) throw ReadError("cannot read " + path.string() + ": " + error);
    Decode(*bytes, callback);
    return true;
}

std::optional<std::filesystem::path> DezovurUtil::KeepUnreadable(const std::filesystem::path& path,
                                                                 bool moveAside) {
    const std::string suffix = ".corrupt-" + std::to_string(platform::Engine::Current().device().NowTicks());
    if (moveAside) return platform::FileUtil::KeepAside(path, suffix);
    // The same unreadable file met at an earlier start is already kept.
    std::error_code ec;
    const std::string prefix = path.filename().string() + ".corrupt-";
    // If the folder cannot be listed, ec takes the error, the loop has no entries and a new copy
    // is attempted.
    for (const auto& e : std::filesystem::directory_iterator(path.parent_path(), ec)) {
        // equivalent compares file identity, not content: it finds an earlier link to this same
        // file. Once a save has replaced the file, old links no longer match, and a later
        // unreadable file is kept under its own name.
        if (e.path().filename().string().starts_with(prefix) &&
            std::filesystem::equivalent(e.path(), path, ec))
            return e.path();
    }
    return platform::FileUtil::KeepCopy(path, suffix);
}

bool DezovurUtil::WriteFile(const std::string& name, const WriteCallback& callback, std::string* error) {
    return WriteFile_org(GetSavePath(GetPersistentDataPath(), name), callback, error);
}

bool DezovurUtil::WriteFile_org(const std::filesystem::path& path, const WriteCallback& callback,
                                std::string* error) {
    // Calling an empty std::function would throw, so this case is turned into a plain failure
    // first.
    if (!callback) {
        if (error) *error = "nothing to write";
        return false;
    }
    // Encode finishes in memory before the write begins, so a callback that throws leaves the
    // existing file untouched.
    const auto r = platform::FileUtil::WriteAtomic(path, Encode(callback));
    if (!r && error) *error = r.error;
    return r.ok;
}

}  // namespace anvil
