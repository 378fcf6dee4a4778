// SqliteStore: the embedded store, one SQLite file in write-ahead-log mode. Writes go through one
// connection in turn (SQLite has one writer at a time anyway, and waiting here is cheaper than
// its busy retries), score reports that arrive together in one transaction; reads use a pool of
// connections that never block the writer.
#pragma once

#include <filesystem>
#include <memory>

#include "Store.h"

namespace anvil::server {

class SqliteStore : public Store {
public:
    // A whole, consistent copy of the database to `dest` while the store serves (SQLite's online
    // backup): written beside it, synced, then renamed over it, readable by its owner only.
    virtual void Backup(const std::filesystem::path& dest) = 0;
};

// Creates the file (readable by its owner only) when it does not exist, and upgrades an older
// schema; throws StoreError when it cannot, or when a newer server made the file.
std::unique_ptr<SqliteStore> OpenSqliteStore(const std::filesystem::path& file);

}  // namespace anvil::server
