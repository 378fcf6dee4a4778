// Save-file registry.
#include "core/ServerMgr.h"

#include "core/FileServer.h"
#include "platform/Log.h"

namespace anvil {

ServerMgr::ServerMgr() {
    for (auto& [key, server] : MakeFileServers()) AddServer(key, std::move(server));
}
ServerMgr::~ServerMgr() = default;

ServerBase* ServerMgr::GetServer(const std::string& key) const {
    auto it = m_servers.find(key);
    if (it == m_servers.end()) {
        platform::Log::Error("ServerMgr::GetSerer()[ not find key : " + key);
        return nullptr;
    }
    return it->second.get();
}

void ServerMgr::AddServer(const std::string& key, std::unique_ptr<ServerBase> server) {
    if (m_servers.count(key)) {
        platform::Log::Error("ServerMgr::AddServer()[ have key : " + key);
        return;
    }
    m_servers[key] = std::move(server);
    m_order.push_back(key);
}

std::unique_ptr<ServerBase> ServerMgr::ReplaceServer(const std::string& key, std::unique_ptr<ServerBase> server) {
    auto it = m_servers.find(key);
    if (it == m_servers.end()) {
        platform::Log::Error("ServerMgr::ReplaceServer()[ not find key : " + key);
        return nullptr;
    }
    std::swap(it->second, server);
    return server;
}

void ServerMgr::Save(const SaveKey& key) {
    if (ServerBase* server = Instance()->GetServer(key.key)) server->SendData();
}

void ServerMgr::LoadData() {
    ++loadCount;
    for (const auto& key : m_order) m_servers[key]->Receive();
    isLogin = true;
}

}  // namespace anvil
