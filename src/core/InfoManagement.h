// InfoManagement: the base of the persisted state managements (one save file each).
#pragma once

#include <string>

namespace anvil {

class InfoManagement {
public:
    virtual ~InfoManagement() = default;
    // The new-game state; only the load path calls it, when the save file is missing.
    virtual void Init() {}

    const std::string& fileName() const { return m_fileName; }

protected:
    int m_version = 1;
    std::string m_fileName;
};

}  // namespace anvil
