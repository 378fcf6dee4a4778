// Loading and saving a management's two save files.
#include "core/FileServer.h"

#include "core/DezovurUtil.h"
#include "core/InfoManagement.h"
#include "core/ServerMgr.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"

namespace anvil {

namespace {

using Result = FileServer::Copy::Result;
using Use = FileServer::LoadReport::Use;

// Reads one copy; a missing file is not an error. Logs nothing: the load says what it took.
void ReadCopy(FileServer& server, const std::filesystem::path& folder, const std::string& name,
              FileServer::Copy& copy) {
    copy.path = DezovurUtil::GetSavePath(folder, name);
    std::string error;
    bool missing = false;
    const auto bytes = platform::FileUtil::Read(copy.path, &error, &missing);
    if (!bytes) {
        copy.result = missing ? Result::Missing : Result::Unreadable;
        if (!missing) copy.error = "cannot read: " + error;
        return;
    }
    try {
        DezovurUtil::Decode(*bytes, [&server](BinaryReader& r) { server.ReadDataDelegate(r); });
        copy.result = Result::Loaded;
    } catch (const std::exception& e) {
        copy.result = Result::Unreadable;
        copy.error = e.what();
    }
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
    ReadCopy(*this, folder, m_strFileName, report.main);
    if (report.main.result == Result::Loaded) {
        report.use = Use::Main;
        return report;
    }
    ReadCopy(*this, folder, m_strFileName_1, report.backup);
    if (report.backup.result == Result::Loaded) report.use = Use::Backup;
    return report;
}

void FileServer::LoadFile() {
    const LoadReport report = ReadCopies(DezovurUtil::GetPersistentDataPath());
    if (report.use == Use::NewGame) LoadFile_Init();
    KeepUnreadableCopies(report);
}

void FileServer::KeepUnreadableCopies(const LoadReport& report) {
    if (report.main.result == Result::Missing) {
        // The backup is a whole copy of the last save point: a lost main file costs nothing.
        if (report.use == Use::Backup) {
            platform::Log::Warning("FileServer::LoadFile()[ main copy missing, loaded the backup ] : " +
                                   report.main.path.string());
        } else if (report.backup.result == Result::Missing) {
            platform::Log::Info("BinaryUtil::ReadFile()[ no Exists path :" + report.main.path.string());
        } else {
            const auto kept = DezovurUtil::KeepUnreadable(report.backup.path, /*moveAside=*/true);
            platform::Log::Error(
                "FileServer::LoadFile()[ main copy missing and the backup unreadable, new game ] : " +
                Describe(report.backup, kept));
        }
        return;
    }
    if (report.main.result != Result::Unreadable) return;
    if (report.use == Use::Backup) {
        // The main file stays where it is until the next save replaces it; its bytes are kept.
        const auto kept = DezovurUtil::KeepUnreadable(report.main.path, /*moveAside=*/false);
        platform::Log::Error("FileServer::LoadFile()[ main copy unreadable, loaded the backup ] : " +
                             Describe(report.main, kept));
        return;
    }
    // A new game: the unreadable copies make room for the new files and are kept beside them.
    std::string text =
        Describe(report.main, DezovurUtil::KeepUnreadable(report.main.path, /*moveAside=*/true));
    if (report.backup.result == Result::Unreadable) {
        text += "; " +
                Describe(report.backup, DezovurUtil::KeepUnreadable(report.backup.path, /*moveAside=*/true));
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
