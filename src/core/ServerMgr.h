// ServerMgr: the registry of save-file servers by key, and the once-per-run load of them all.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/SaveKeys.h"
#include "core/ServerBase.h"
#include "core/XcSingleton.h"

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
    // The one way a screen saves: rewrites that management's file and its backup (an unknown key
    // is logged and saves nothing).
    static void Save(const SaveKey& key);
    // Loads every server in registration order, then sets isLogin.
    void LoadData();
    // How many times LoadData has run in this process (the start sequence reads saves once).
    static inline int loadCount = 0;

private:
    std::map<std::string, std::unique_ptr<ServerBase>> m_servers;
    std::vector<std::string> m_order;
};

}  // namespace anvil
