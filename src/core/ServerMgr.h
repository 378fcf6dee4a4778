// ServerMgr: the registry of save-file servers by key, the once-per-run load of them all, and
// the save points.
//
// A save point is everything saved while the game handles one frame: the files of every
// ServerMgr::Save (and every preference saved) between two frame ends, in call order, committed
// together by the save writer at the end of the frame (platform/SaveWriter.h). So a handler that
// saves several managements (a sale saves "gameData", then "invenData") is one save point, and
// its files reach the disk all or none. The frame never waits for the disk; a scene change and
// quitting wait for what was handed over; the automation waits where it reads files.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/XcSingleton.h"
#include "core/SaveKeys.h"
#include "core/ServerBase.h"
#include "platform/SaveWriter.h"

namespace anvil {

class ServerMgr : public PersistentMgr<ServerMgr> {
public:
    static constexpr const char* kObjectName = "ServerMgr";
    // True once every save file has been loaded in this run; never reset.
    static inline bool isLogin = false;

    // Registers the seven save-file servers, "gameData" first and "workData" last.
    ServerMgr();
    ~ServerMgr() override;

    // The server for a key, or nothing (logged).
    ServerBase* GetServer(const std::string& key) const;
    // Registers; a key already present is logged and keeps its old server.
    void AddServer(const std::string& key, std::unique_ptr<ServerBase> server);
    // Puts `server` under a registered key and hands back the one it replaces (nothing, logged,
    // for an unknown key). Tests wrap the servers this way to watch the save points.
    std::unique_ptr<ServerBase> ReplaceServer(const std::string& key, std::unique_ptr<ServerBase> server);
    // Keys in registration order, which is also the load order.
    const std::vector<std::string>& getServerList() const { return m_order; }
    // The one way a screen saves: that management's file and its backup join the save point of
    // this frame (an unknown key is logged and saves nothing).
    static void Save(const SaveKey& key);
    // Adds a whole file of the data folder to this frame's save point (the servers do).
    static void StageFile(const std::string& name, std::string bytes);
    // Hands the save point collected so far to the writer and waits until everything handed over
    // is on disk (or has failed and waits for the next save point), then reports the outcomes.
    // For the automation's readers and tests; the frame never calls it.
    static void WaitForSaves();
    // Told once when a save point could not be written (the hub shows the player a notice); told
    // again only after a save point has been written since.
    static inline std::function<void()> onWriteFailed;

    void Awake() override;
    // Loads every server in registration order, then sets isLogin.
    void LoadData();
    // How many times LoadData has run in this process (the start sequence reads saves once).
    static inline int loadCount = 0;

private:
    std::map<std::string, std::unique_ptr<ServerBase>> m_servers;
    std::vector<std::string> m_order;
    bool m_toldFailure = false;

    void OnWriteOutcome(const platform::SaveWriter::Outcome& outcome);
};

}  // namespace anvil
