// WorkManagement: the work (battle) mode. Only the weapon the picker chose until the work mode is
// built: its file holds only "version".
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
