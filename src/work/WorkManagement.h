// WorkManagement: the work (battle) mode.
#pragma once

#include <cstdint>

#include "core/InfoManagement.h"

namespace anvil {

class WorkManagement : public InfoManagement {
public:
    WorkManagement() { m_fileName = "workData"; }
    // The inventory slot of the weapon the work mode fights with; -1 for none.
    int32_t selectWeapon_slot = -1;
};

}  // namespace anvil
