// WorkManagement: the work (battle) mode.
#pragma once

#include "core/InfoManagement.h"

namespace anvil {

class WorkManagement : public InfoManagement {
public:
    WorkManagement() { m_fileName = "workData"; }
};

}  // namespace anvil
