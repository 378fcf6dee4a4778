// CastleManagement: the castles and their gold store.
#pragma once

#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/XcSingleton.h"

namespace anvil {

class CastleManagement : public InfoManagement, public XcSingleton<CastleManagement> {
public:
    CastleManagement() { m_fileName = save::castleData.key; }
};

}  // namespace anvil
