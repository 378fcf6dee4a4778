// Save-file registry.
#include "core/ServerMgr.h"

#include "base/DezovurUtil.h"
#include "core/FileServer.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace anvil {

// The order MakeFileServers returns becomes m_order, and so the load order.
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

// The map owns the server and m_order keeps its position. Both change together, so LoadData finds
// an entry for each key it walks. A refused duplicate is destroyed on return.
void ServerMgr::AddServer(const std::string& key, std::unique_ptr<ServerBase> server) {
    if (m_servers.count(key)) {
        platform::Log::Error("ServerMgr::AddServer()[ have key : " + key);
        return;
    }
    m_servers[key] = std::move(server);
    m_order.push_back(key);
}

std::unique_ptr<ServerBase> ServerMgr::ReplaceServer(const std::string& key,
                                                     std::unique_ptr<ServerBase> server) {
    auto it = m_servers.find(key);
    if (it == m_servers.end()) {
        platform::Log::Error("ServerMgr::ReplaceServer()[ not find key : " + key);
        return nullptr;
    }
    // The swap leaves the old server in the parameter, which passes its ownership to the caller.
    // The key keeps its place in the load order.
    std::swap(it->second, server);
    return server;
}

void ServerMgr::Awake() {
    // The writer's callback holds only a weak reference, so an outcome that arrives after this
    // object is gone is dropped.
    platform::Weak<ServerMgr> self(this);
    if (platform::SaveWriter* writer = engine().saveWriter())
        writer->onOutcome = [self](const platform::SaveWriter::Outcome& o) {
            if (self) self->OnWriteOutcome(o);
        };
}

void ServerMgr::Save(const SaveKey& key) {
    if (ServerBase* server = Instance()->GetServer(key.key)) server->SendData();
}

void ServerMgr::StageFile(const std::string& name, std::string bytes) {
    platform::Engine& engine = platform::Engine::Current();
    const auto folder = DezovurUtil::GetPersistentDataPath();
    platform::SaveWriter* writer = engine.saveWriter();
    // The writer is used only when it serves the current data folder; otherwise the file is
    // committed directly, and a failure goes through the same OnWriteOutcome.
    if (writer && writer->folder() == folder) {
        Instance();  // the registry hears of the outcome
        writer->Stage(name, std::move(bytes));
        return;
    }
    // A bare engine has no writer: the file is written at once.
    const auto r = platform::CommitSaveSet(folder, {{name, std::move(bytes)}});
    if (!r) Instance()->OnWriteOutcome({false, r.file, r.error});
}

void ServerMgr::WaitForSaves() {
    // Without an engine or a writer there is nothing to wait for.
    if (!platform::Engine::HasCurrent()) return;
    if (platform::SaveWriter* writer = platform::Engine::Current().saveWriter()) {
        writer->Flush();
        writer->EndFrame();
    }
}

// Every failure is logged, but the callback runs once per run of failures: for fail, fail,
// success, fail it is called on the first and the last.
void ServerMgr::OnWriteOutcome(const platform::SaveWriter::Outcome& o) {
    if (o.ok) {
        m_toldFailure = false;
        return;
    }
    platform::Log::Error("GameInfoBase::WriteDataDelegate()[ write failed : gamedata ] : " + o.file + " (" +
                         o.error + "); kept for the next save point");
    if (m_toldFailure) return;
    // Set before the call, so a failure reported from inside the callback cannot call it again.
    m_toldFailure = true;
    if (onWriteFailed) onWriteFailed();
}

void ServerMgr::LoadData() {
    ++loadCount;
    for (const auto& key : m_order) m_servers[key]->Receive();
    // Set only after the last Receive, so code that sees true knows each server has had its turn.
    // Nothing here prevents a second load; loadCount shows it.
    isLogin = true;
}

}  // namespace anvil
