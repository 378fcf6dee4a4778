// PgStore: the PostgreSQL store through libpq, with a fixed pool of connections. Writes that
// depend on what is stored (a raise, a cloud revision) lock or compare the very row they
// change, so two requests of one player at once still leave the counts and revisions right.
#pragma once

#include <memory>
#include <string>

#include "Store.h"

namespace anvil::server {

std::unique_ptr<Store> OpenPgStore(const std::string& url, int connections);

}  // namespace anvil::server
