// SqliteStore: the embedded store, one SQLite file in write-ahead-log mode. Writes go through one
// connection in turn (SQLite has one writer at a time anyway, and waiting here is cheaper than
// its busy retries); reads use a pool of connections that never block the writer.
#pragma once

#include <filesystem>
#include <memory>

#include "Store.h"

namespace anvil::server {

std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file);

}  // namespace anvil::server
