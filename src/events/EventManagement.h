// EventManagement: the expeditions and their slots.
#pragma once

#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/XcSingleton.h"

namespace anvil {

class EventManagement : public InfoManagement, public XcSingleton<EventManagement> {
public:
    EventManagement() { m_fileName = save::eventData.key; }
};

}  // namespace anvil
