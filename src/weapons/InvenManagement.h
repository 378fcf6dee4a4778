// InvenManagement: the weapon and item inventory.
#pragma once

#include "core/InfoManagement.h"

namespace anvil {

class InvenManagement : public InfoManagement {
public:
    InvenManagement() { m_fileName = "invenData"; }
};

}  // namespace anvil
