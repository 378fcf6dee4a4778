// Loading and saving a management's two save files.
#include "core/FileServer.h"

#include "core/DezovurUtil.h"
#include "core/InfoManagement.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"

namespace anvil {

namespace {

using Result = FileServer::Copy::Result;
using Use = FileServer::LoadReport::Use;

// Reads one copy; a missing file is not an error.
void ReadCopy(FileServer& server, const std::filesystem::path& folder, const std::string& name,
              FileServer::Copy& copy) {
    copy.path = DezovurUtil::GetSavePath(folder, name);
    try {
        const bool found =
            DezovurUtil::ReadFile(folder, name, [&server](BinaryReader& r) { server.ReadDataDelegate(r); });
        copy.result = found ? Result::Loaded : Result::Missing;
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
    if (report.main.result == Result::Missing) return report;  // new game, even with a backup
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
    const auto folder = DezovurUtil::GetPersistentDataPath();
    // One rebuild gives both copies the same bytes.
    const std::string bytes = DezovurUtil::Encode([this](BinaryWriter& w) { WriteDataDelegate(w); });
    // The main file is complete, synced and renamed into place before the backup is touched, so
    // after a crash or power cut each copy holds a whole state. One folder sync after both renames
    // makes the save point durable when this returns (one sync per copy would cost a third more).
    for (const std::string* name : {&m_strFileName, &m_strFileName_1}) {
        const auto path = DezovurUtil::GetSavePath(folder, *name);
        const auto r = platform::FileUtil::WriteAtomic(path, bytes, {.syncFolder = false});
        if (!r)
            platform::Log::Error("GameInfoBase::WriteDataDelegate()[ write failed : gamedata ] : " +
                                 path.string() + " (" + r.error + ")");
    }
    platform::FileUtil::SyncFolder(folder);
}

std::vector<std::pair<std::string, std::unique_ptr<FileServer>>> MakeFileServers() {
    std::vector<std::pair<std::string, std::unique_ptr<FileServer>>> s;
    for (const SaveKey& key : save::kAll) s.emplace_back(key.key, std::make_unique<FileServer>(key));
    return s;
}

}  // namespace anvil
