// Store: choosing a backend from the --database text; see Store.h.
#include "Store.h"

#include "PgStore.h"
#include "SqliteStore.h"

namespace anvil::server {

namespace {

bool IsPostgresUrl(std::string_view database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

}  // namespace

std::string NewerSchemaError(std::string_view kind, std::int64_t version, int known) {
    return std::string(kind) + ": the database has schema version " + std::to_string(version) +
           ", newer than this server's " + std::to_string(known) + ": run a newer anvil-server";
}

std::string ReleasedName(std::int64_t playerId) { return "released\t" + std::to_string(playerId); }

std::optional<ScoreUpdate> Store::ReportScoreByToken(std::string_view tokenHash, int grade,
                                                     std::int64_t nowMs) {
    auto player = PlayerByToken(tokenHash);
    if (!player) return std::nullopt;
    return ReportScore(*player, grade, nowMs);
}

void Store::ReportScoreByToken(std::string_view tokenHash, int grade, std::int64_t nowMs, ReportDone done) {
    const ReportDone answer = std::move(done);
    std::optional<ScoreUpdate> update;
    try {
        update = ReportScoreByToken(tokenHash, grade, nowMs);
    } catch (...) {
        answer(std::nullopt, std::current_exception());
        return;
    }
    answer(update, nullptr);
}

Board Store::Leaderboard(int count, std::string_view tokenHash) {
    Board board;
    std::optional<std::int64_t> player;
    if (!tokenHash.empty()) player = PlayerByToken(tokenHash);
    board.keyKnown = player.has_value();
    board.top = Top(count);
    if (player) board.own = PlaceOf(*player);
    board.ranked = RankedCount();
    return board;
}

std::unique_ptr<Store> OpenStore(std::string_view database, const std::filesystem::path& dataDir,
                                 const StoreOptions& options) {
    if (IsPostgresUrl(database)) return OpenPgStore(std::string(database), options.connections);
    std::filesystem::path file;
    if (database.empty()) {
        file = dataDir / "leaderboard.db";
    } else if (database.starts_with("sqlite:")) {
        file = std::string(database.substr(7));
        if (file.empty()) throw StoreError("sqlite: the database path is empty");
    } else {
        throw StoreError("the database must be sqlite:PATH or postgresql://...");
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return OpenSqliteStore(file, options.forBackup ? SqliteUse::Backup : SqliteUse::Serve);
}

std::string DescribeDatabase(std::string_view database) {
    if (!IsPostgresUrl(database)) return std::string(database);
    // postgresql://user:password@host/db -> postgresql://user:***@host/db
    std::string text(database);
    std::size_t scheme = text.find("://") + 3;
    std::size_t at = text.find('@', scheme);
    std::size_t slash = text.find('/', scheme);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        std::size_t colon = text.find(':', scheme);
        if (colon != std::string::npos && colon < at) text.replace(colon + 1, at - colon - 1, "***");
    }
    // A password may also come as a query parameter.
    std::size_t query = text.find("password=");
    if (query != std::string::npos) {
        std::size_t end = text.find('&', query);
        text.replace(query + 9, (end == std::string::npos ? text.size() : end) - query - 9, "***");
    }
    return text;
}

}  // namespace anvil::server
