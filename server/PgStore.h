// PgStore: the PostgreSQL store through libpq, with a fixed pool of connections. Per-player
// writes lock the player's row first, so two requests of one player never interleave.
#pragma once

#include <memory>
#include <string>

#include "Store.h"

namespace anvil::server {

std::unique_ptr<Store> OpenPgStore(const std::string& url, int connections);

}  // namespace anvil::server
