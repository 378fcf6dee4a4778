// Save-file servers that note their key.
#include "support/RecordingServer.h"

#include <memory>
#include <utility>

#include "core/ServerBase.h"
#include "core/ServerMgr.h"

namespace testing_support {

namespace {

// Stands in for the server it owns through inner: a save notes the key and then goes on, a receive
// passes straight through.
class RecordingServer : public anvil::ServerBase {
public:
    RecordingServer(std::string key, Keys* log) : m_key(std::move(key)), m_log(log) {}
    std::unique_ptr<anvil::ServerBase> inner;
    void SendData() override {
        m_log->push_back(m_key);
        inner->SendData();
    }
    void Receive() override { inner->Receive(); }

private:
    std::string m_key;
    Keys* m_log;
};

}  // namespace

void RecordSaves(Keys& log) {
    auto* registry = anvil::ServerMgr::Instance();
    for (const std::string& key : registry->getServerList()) {
        auto rec = std::make_unique<RecordingServer>(key, &log);
        // The pointer is taken before rec moves into the registry, because the replaced server
        // comes back only afterwards; inner is null until then.
        RecordingServer* r = rec.get();
        r->inner = registry->ReplaceServer(key, std::move(rec));
    }
}

}  // namespace testing_support
