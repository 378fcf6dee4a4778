// FileServer: one management's pair of save files, "<Name>.bytes" and its backup "<Name>_1.bytes",
// in the data folder. The seven FServer_* connect it to the managements of GameInfoMgr.
//
// Loading: a missing main file starts the management anew (the backup is not consulted); a main
// file that cannot be read sends the load to the backup; when no copy can be read the management
// starts anew and every unreadable copy is kept aside, never deleted. Saving writes the main file
// completely, then the backup, each atomically.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/BinaryIO.h"
#include "core/GameInfoMgr.h"
#include "core/ServerBase.h"

namespace anvil {

class InfoManagement;

class FileServer : public ServerBase {
public:
    explicit FileServer(std::string baseName);

    virtual void ReadDataDelegate(BinaryReader& reader) = 0;
    virtual void WriteDataDelegate(BinaryWriter& writer) = 0;
    // The management's new-game state.
    virtual void LoadFile_Init() = 0;
    // The management this server carries.
    virtual InfoManagement& management() const = 0;

    void LoadFile();
    void SaveFile();

    // What reading one copy found.
    struct Copy {
        enum class Result { NotRead, Missing, Loaded, Unreadable };
        std::filesystem::path path;
        Result result = Result::NotRead;
        std::string error;  // why it is unreadable
    };
    // Which copy the load takes.
    struct LoadReport {
        enum class Use { Main, Backup, NewGame };
        Use use = Use::NewGame;
        Copy main, backup;
    };
    // Reads the copies in `folder` by the load rules into the management; touches no file. The
    // caller applies the new-game state when the report says so (LoadFile does).
    LoadReport ReadCopies(const std::filesystem::path& folder);

    const std::string& fileName() const { return m_strFileName; }
    const std::string& fileName_1() const { return m_strFileName_1; }

protected:
    std::string m_strFileName;
    std::string m_strFileName_1;

private:
    void KeepUnreadableCopies(const LoadReport& report);
};

// The part every concrete server shares: M is the management type, Field its place in GameInfoMgr.
template <class M, M GameInfoMgr::*Field>
class ManagementServer : public FileServer {
public:
    using FileServer::FileServer;
    void SendData() override {
        FileServer::SendData();
        SaveFile();
    }
    void Receive() override {
        FileServer::Receive();
        LoadFile();
    }
    void ReadDataDelegate(BinaryReader& reader) override { management().ReadDataDelegate(reader); }
    void WriteDataDelegate(BinaryWriter& writer) override { management().WriteDataDelegate(writer); }
    void LoadFile_Init() override { management().Init(); }
    // Reached through the container at each use.
    M& management() const override { return GameInfoMgr::Instance()->*Field; }
};

class FServer_GameData final : public ManagementServer<GameDataManagement, &GameInfoMgr::gameData> {
public:
    FServer_GameData() : ManagementServer("GameData") {}
};
class FServer_InvenData final : public ManagementServer<InvenManagement, &GameInfoMgr::invenData> {
public:
    FServer_InvenData() : ManagementServer("InvenData") {}
};
class FServer_EventData final : public ManagementServer<EventManagement, &GameInfoMgr::eventData> {
public:
    FServer_EventData() : ManagementServer("EventData") {}
};
class FServer_CastleData final : public ManagementServer<CastleManagement, &GameInfoMgr::castleData> {
public:
    FServer_CastleData() : ManagementServer("CastleData") {}
};
class FServer_MisstionData final : public ManagementServer<MisstionManagement, &GameInfoMgr::misstionData> {
public:
    FServer_MisstionData() : ManagementServer("MisstionData") {}
};
class FServer_RankData final : public ManagementServer<RankManagement, &GameInfoMgr::rankData> {
public:
    FServer_RankData() : ManagementServer("RankData") {}
};
class FServer_WorkData final : public ManagementServer<WorkManagement, &GameInfoMgr::workData> {
public:
    FServer_WorkData() : ManagementServer("WorkData") {}
};

// The seven servers under their registry keys, in registry (and load) order.
std::vector<std::pair<std::string, std::unique_ptr<FileServer>>> MakeFileServers();

}  // namespace anvil
