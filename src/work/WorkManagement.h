// WorkManagement: the work (battle) mode.
#pragma once

#include <cstdint>

#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/XcSingleton.h"

namespace anvil {

class WorkManagement : public InfoManagement, public XcSingleton<WorkManagement> {
public:
    WorkManagement() { m_fileName = save::workData.key; }
    // The inventory slot of the weapon the work mode fights with; -1 for none.
    int32_t selectWeapon_slot = -1;
};

}  // namespace anvil
