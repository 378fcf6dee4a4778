// ServerBase: one persisted management's way to disk (save and load).
#pragma once

namespace anvil {

class ServerBase {
public:
    virtual ~ServerBase() = default;
    virtual void SendData() {}  // save
    virtual void Receive() {}   // load
};

}  // namespace anvil
