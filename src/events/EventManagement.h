// EventManagement: the expeditions and their slots.
#pragma once

#include "core/InfoManagement.h"

namespace anvil {

class EventManagement : public InfoManagement {
public:
    EventManagement() { m_fileName = "eventData"; }
};

}  // namespace anvil
