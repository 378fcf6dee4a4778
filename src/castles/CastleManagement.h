// CastleManagement: the castles and their gold store.
#pragma once

#include "core/InfoManagement.h"

namespace anvil {

class CastleManagement : public InfoManagement {
public:
    CastleManagement() { m_fileName = "castleData"; }
};

}  // namespace anvil
