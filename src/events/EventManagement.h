// EventManagement: the expeditions. Empty until the events are built: its file holds only "version".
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
