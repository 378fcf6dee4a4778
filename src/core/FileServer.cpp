// Loading and saving a management's two save files.
#include "core/FileServer.h"

#include <optional>

#include "core/DezovurUtil.h"
#include "core/InfoManagement.h"
#include "core/ServerMgr.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"

namespace anvil {

namespace {

using Result = FileServer::Copy::Result;
using Use = FileServer::LoadReport::Use;

// The bytes of one copy, decoded and their check tested; nothing is read into a management.
// A missing file is not an error. Logs nothing: the load says what it took.
std::optional<std::string> DecodeCopy(const std::filesystem::path& folder, const std::string& name,
                                      FileServer::Copy& copy) {
    copy.path = DezovurUtil::GetSavePath(folder, name);
    std::string error;
    bool missing = false;
    const auto bytes = platform::FileUtil::Read(copy.path, &error, &missing);
    if (!bytes) {
        copy.result = missing ? Result::Missing : Result::Unreadable;
        if (!missing) copy.error = "cannot read: " + error;
        return std::nullopt;
    }
    try {
        DezovurUtil::Check check = DezovurUtil::Check::None;
        std::string inner = DezovurUtil::DecodeInner(*bytes, &check);
        copy.checked = check == DezovurUtil::Check::Valid;
        return inner;
    } catch (const std::exception& e) {
        copy.result = Result::Unreadable;
        copy.error = e.what();
        return std::nullopt;
    }
}

// Reads a decoded copy into the management; a failed read changes nothing.
bool ReadInner(FileServer& server, const std::string& inner, FileServer::Copy& copy) {
    try {
        BinaryReader reader(inner);
        server.ReadDataDelegate(reader);
        copy.result = Result::Loaded;
        return true;
    } catch (const ConvertError& e) {
        copy.valuesOnly = true;
        copy.result = Result::Unreadable;
        copy.error = e.what();
    } catch (const std::exception& e) {
        copy.result = Result::Unreadable;
        copy.error = e.what();
    }
    return false;
}

std::string Describe(const FileServer::Copy& c, const std::optional<std::filesystem::path>& kept) {
    return c.path.string() + " (" + c.error + ") " +
           (kept ? "kept as " + kept->string() : std::string("could not be kept"));
}

}  // namespace

FileServer::FileServer(const SaveKey& key)
    : m_key(key), m_strFileName(key.file), m_strFileName_1(m_strFileName + "_1") {}

InfoManagement* FileServer::management() const {
    InfoManagement* m = SaveSlots::Find(m_key.key);
    if (!m) platform::Log::Error(std::string("FileServer::management()[ nothing bound to : ") + m_key.key);
    return m;
}

void FileServer::SendData() {
    if (management()) SaveFile();
}

void FileServer::Receive() {
    if (management()) LoadFile();
}

void FileServer::ReadDataDelegate(BinaryReader& reader) {
    if (InfoManagement* m = management()) m->ReadDataDelegate(reader);
}

void FileServer::WriteDataDelegate(BinaryWriter& writer) {
    if (InfoManagement* m = management()) m->WriteDataDelegate(writer);
}

void FileServer::LoadFile_Init() {
    if (InfoManagement* m = management()) m->Init();
}

FileServer::LoadReport FileServer::ReadCopies(const std::filesystem::path& folder) {
    LoadReport report;
    const std::optional<std::string> main = DecodeCopy(folder, m_strFileName, report.main);
    // The usual start: a main copy the game can vouch for, which reads. The backup is not needed.
    if (main && report.main.checked && ReadInner(*this, *main, report.main)) {
        report.use = Use::Main;
        return report;
    }
    const std::optional<std::string> backup = DecodeCopy(folder, m_strFileName_1, report.backup);
    struct Candidate {
        Use use;
        Copy* copy;
        const std::string* inner;
    };
    // A copy the game wrote and can vouch for comes first; an unchecked one (an older build's) only
    // after it; the main before the backup within each.
    std::vector<Candidate> order;
    for (const bool checked : {true, false}) {
        if (main && report.main.checked == checked) order.push_back({Use::Main, &report.main, &*main});
        if (backup && report.backup.checked == checked)
            order.push_back({Use::Backup, &report.backup, &*backup});
    }
    for (const Candidate& c : order) {
        // (A checked main already tried above is not read twice.)
        if (c.copy->result != Result::NotRead || !ReadInner(*this, *c.inner, *c.copy)) continue;
        report.use = c.use;
        // An unchecked copy left unread was passed over for this checked one.
        if (c.copy->checked)
            for (const Candidate& other : order)
                if (other.copy->result == Result::NotRead && !other.copy->checked)
                    other.copy->result = Result::Passed;
        return report;
    }
    // Every copy there is holds a value that does not convert and nothing worse (an edited file,
    // or both copies of one): the first is read with those fields at zero rather than losing it all.
    const auto onlyValues = [](const Copy& c) { return c.result == Result::Missing || c.valuesOnly; };
    const bool valuesOnly = !order.empty() && onlyValues(report.main) && onlyValues(report.backup);
    if (valuesOnly) {
        const Converter::Lenient lenient;
        const Candidate& c = order.front();
        if (ReadInner(*this, *c.inner, *c.copy)) {
            report.use = c.use;
            report.lenient = true;
        }
    }
    return report;
}

void FileServer::LoadFile() {
    const LoadReport report = ReadCopies(DezovurUtil::GetPersistentDataPath());
    if (report.use == Use::NewGame) LoadFile_Init();
    LogAndKeep(report);
}

void FileServer::LogAndKeep(const LoadReport& report) {
    const Copy& main = report.main;
    const Copy& backup = report.backup;
    if (report.lenient) {
        const Copy& used = report.use == Use::Main ? main : backup;
        std::string text = used.path.string() + " (" + used.error + ")";
        const Copy& other = report.use == Use::Main ? backup : main;
        if (other.result == Result::Unreadable) text += "; " + other.path.string() + " (" + other.error + ")";
        platform::Log::Error(
            "FileServer::LoadFile()[ no copy reads whole: read with the values that do not convert at 0 ] "
            ": " +
            text);
        return;
    }
    if (report.use == Use::Main) return;
    if (report.use == Use::Backup) {
        if (main.result == Result::Missing) {
            // The backup is a whole copy of the last save point: a lost main file costs nothing.
            platform::Log::Warning("FileServer::LoadFile()[ main copy missing, loaded the backup ] : " +
                                   main.path.string());
            return;
        }
        // The main file stays where it is until the next save replaces it; its bytes are kept.
        const auto kept = DezovurUtil::KeepUnreadable(main.path, /*moveAside=*/false);
        if (main.result == Result::Passed) {
            platform::Log::Warning(
                "FileServer::LoadFile()[ main copy carries no check, loaded the backup, which does ] : " +
                main.path.string() + " " +
                (kept ? "kept as " + kept->string() : std::string("could not be kept")));
            return;
        }
        platform::Log::Error("FileServer::LoadFile()[ main copy unreadable, loaded the backup ] : " +
                             Describe(main, kept));
        return;
    }
    if (main.result == Result::Missing) {
        if (backup.result == Result::Missing) {
            platform::Log::Warning("BinaryUtil::ReadFile()[ no Exists path :" + main.path.string());
        } else {
            const auto kept = DezovurUtil::KeepUnreadable(backup.path, /*moveAside=*/true);
            platform::Log::Error(
                "FileServer::LoadFile()[ main copy missing and the backup unreadable, new game ] : " +
                Describe(backup, kept));
        }
        return;
    }
    // A new game: the unreadable copies make room for the new files and are kept beside them.
    std::string text = Describe(main, DezovurUtil::KeepUnreadable(main.path, /*moveAside=*/true));
    if (backup.result == Result::Unreadable) {
        text += "; " + Describe(backup, DezovurUtil::KeepUnreadable(backup.path, /*moveAside=*/true));
        platform::Log::Error("FileServer::LoadFile()[ both copies unreadable, new game ] : " + text);
    } else {
        platform::Log::Error("FileServer::LoadFile()[ main copy unreadable and no backup, new game ] : " +
                             text);
    }
}

void FileServer::SaveFile() {
    // One rebuild, now, gives both copies the same bytes: the state of this moment, whenever the
    // writer gets to it.
    const std::string bytes = DezovurUtil::Encode([this](BinaryWriter& w) { WriteDataDelegate(w); });
    ServerMgr::StageFile(m_strFileName + ".bytes", bytes);
    ServerMgr::StageFile(m_strFileName_1 + ".bytes", bytes);
}

std::vector<std::pair<std::string, std::unique_ptr<FileServer>>> MakeFileServers() {
    std::vector<std::pair<std::string, std::unique_ptr<FileServer>>> s;
    for (const SaveKey& key : save::kAll) s.emplace_back(key.key, std::make_unique<FileServer>(key));
    return s;
}

}  // namespace anvil
