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

// A store that serves holds the file for as long as it lives: the places it keeps in memory are
// right only while nobody else writes scores, so a second one is refused. A store opened for a
// backup reads beside the one serving.
enum class SqliteUse { Serve, Backup };

// Creates the file (readable by its owner only) when it does not exist, and upgrades an older
// schema; throws StoreError when it cannot, when a newer server made the file, or when another
// store serves it already.
std::unique_ptr<SqliteStore> OpenSqliteStore(const std::filesystem::path& file,
                                             SqliteUse use = SqliteUse::Serve);

}  // namespace anvil::server
