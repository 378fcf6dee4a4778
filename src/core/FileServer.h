// FileServer: one management's pair of save files, "<Name>.bytes" and its backup "<Name>_1.bytes",
// in the data folder. It carries the management bound to its key (SaveSlots) at each use.
//
// Loading takes, in this order: a copy whose check matches (the main first), then a copy written
// before files carried a check, then, when every copy that decodes fails only on values that do
// not convert, the first of them with those fields at zero. A main file that is missing, damaged
// or passed over sends the load to the backup; when no copy can be read the management starts
// anew and every unreadable copy is kept aside, never deleted. Saving puts both copies into the
// save point being collected (ServerMgr): they are written off the frame, together with every
// other file saved in the same frame.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/BinaryIO.h"
#include "core/SaveKeys.h"
#include "core/ServerBase.h"

namespace anvil {

class InfoManagement;

class FileServer : public ServerBase {
public:
    explicit FileServer(const SaveKey& key);

    void SendData() override;
    void Receive() override;
    void ReadDataDelegate(BinaryReader& reader);
    void WriteDataDelegate(BinaryWriter& writer);
    // The management's new-game state.
    void LoadFile_Init();
    // The management this server carries, or nothing (logged) when none is bound to its key.
    InfoManagement* management() const;
    const SaveKey& key() const { return m_key; }

    void LoadFile();
    void SaveFile();

    // What reading one copy found.
    struct Copy {
        // Passed: it reads, but carries no check while the other copy carries a valid one.
        enum class Result { NotRead, Missing, Loaded, Passed, Unreadable };
        std::filesystem::path path;
        Result result = Result::NotRead;
        bool checked = false;     // carries a check that matches its content
        bool valuesOnly = false;  // unreadable only for values that do not convert
        std::string error;        // why it is unreadable
    };
    // Which copy the load takes.
    struct LoadReport {
        enum class Use { Main, Backup, NewGame };
        Use use = Use::NewGame;
        bool lenient = false;  // read with its values that do not convert at zero
        Copy main, backup;
    };
    // Reads the copies in `folder` by the load rules into the management; touches no file. The
    // caller applies the new-game state when the report says so (LoadFile does).
    LoadReport ReadCopies(const std::filesystem::path& folder);

    const std::string& fileName() const { return m_strFileName; }
    const std::string& fileName_1() const { return m_strFileName_1; }

protected:
    SaveKey m_key;
    std::string m_strFileName;
    std::string m_strFileName_1;

private:
    void LogAndKeep(const LoadReport& report);
};

// The seven servers under their registry keys, in registry (and load) order.
std::vector<std::pair<std::string, std::unique_ptr<FileServer>>> MakeFileServers();

}  // namespace anvil
