// MisstionManagement: mission counters and claimed levels.
#pragma once

#include "core/InfoManagement.h"

namespace anvil {

class MisstionManagement : public InfoManagement {
public:
    MisstionManagement() { m_fileName = "misstionData"; }
};

}  // namespace anvil
