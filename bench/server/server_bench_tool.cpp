// server_bench_tool: the store's side of the server benchmarks (bench/server/run.sh).
//   seed     adds players p<i> with the user key "%032x" of i (so load scripts can sign as them)
//   upserts  score raises straight into the store from many threads, each the call a score report
//            makes (by user key): the store's own rate
//   places   top ten and one player's own place (the call a leaderboard request makes): latency percentiles
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "Crypto.h"
#include "Store.h"

namespace {

using namespace anvil::server;
using Clock = std::chrono::steady_clock;

std::string BenchToken(std::int64_t i) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%032llx", static_cast<unsigned long long>(i));
    return buf;
}

// The grade a seeded player starts at: spread evenly over 0..3000 and known to the load scripts
// (bench/server/*.lua), so their raises are raises, spread over many grades as real ones are.
int StartGrade(std::int64_t i) { return static_cast<int>((i * 7919) % 3001); }

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Players [from, to) exist afterwards, each at its StartGrade.
void Seed(Store& store, std::int64_t from, std::int64_t to, int threads) {
    std::atomic<std::int64_t> next{from};
    auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::int64_t i = next++; i < to; i = next++) {
                std::string userId = "p" + std::to_string(i);
                auto id = store.Register(userId, "bench", "Bench" + std::to_string(i),
                                         TokenHash(BenchToken(i)), NowMs());
                if (!id) {
                    auto account = store.FindAccount(userId);
                    if (!account) continue;
                    id = account->id;
                }
                store.ReportScore(*id, StartGrade(i), NowMs());
            }
        });
    }
    for (auto& w : workers) w.join();
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("seeded players %lld..%lld in %.1f s\n", static_cast<long long>(from),
                static_cast<long long>(to - 1), s);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"server_bench_tool: store-side figures for the server benchmarks"};
    cli.require_subcommand(1);
    std::string database;
    cli.add_option("--database", database, "sqlite:PATH or postgresql://...")->required();
    int connections = 32;
    cli.add_option("--db-connections", connections, "PostgreSQL connections");

    auto* seed = cli.add_subcommand("seed", "add players with known user keys");
    std::int64_t from = 0, to = 0;
    int seedThreads = 8;
    seed->add_option("--from", from);
    seed->add_option("--to", to)->required();
    seed->add_option("--threads", seedThreads);

    auto* upserts = cli.add_subcommand("upserts", "score raises per second straight into the store");
    std::int64_t first = 0, count = 10000;
    int threads = 32;
    double seconds = 10;
    upserts->add_option("--first", first, "first player index");
    upserts->add_option("--players", count);
    upserts->add_option("--threads", threads);
    upserts->add_option("--seconds", seconds);

    auto* places = cli.add_subcommand("places", "latency of top ten plus one own place");
    std::int64_t players = 1000000;
    int samples = 2000;
    places->add_option("--players", players);
    places->add_option("--samples", samples);
    CLI11_PARSE(cli, argc, argv);

    CryptoInit();
    auto store = OpenStore(database, ".", StoreOptions{connections});

    if (*seed) Seed(*store, from, to, seedThreads);

    if (*upserts) {
        // The range's user key hashes and grades now, looked up once.
        std::vector<std::string> ids;
        std::vector<int> grades;
        for (std::int64_t i = first; i < first + count; ++i) {
            auto account = store->FindAccount("p" + std::to_string(i));
            if (!account) continue;
            ids.push_back(TokenHash(BenchToken(i)));
            auto place = store->PlaceOf(account->id);
            grades.push_back(place ? static_cast<int>(place->value) : 0);
        }
        std::atomic<bool> stop{false};
        std::atomic<std::int64_t> done{0};
        std::vector<std::thread> workers;
        auto start = Clock::now();
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                std::int64_t n = 0;
                // Each thread raises its own players by one grade a round, so every report is a raise.
                for (int round = 0; round < 3900 && !stop; ++round) {
                    for (std::size_t i = static_cast<std::size_t>(t); i < ids.size() && !stop; i += threads) {
                        if (grades[i] >= 3900) continue;
                        store->ReportScoreByToken(ids[i], ++grades[i], NowMs());
                        ++n;
                    }
                }
                done += n;
            });
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        stop = true;
        for (auto& w : workers) w.join();
        double s = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("store %s: %lld score raises in %.1f s with %d threads = %.0f/s\n",
                    std::string(store->Kind()).c_str(), static_cast<long long>(done.load()), s, threads,
                    static_cast<double>(done.load()) / s);
    }

    if (*places) {
        std::mt19937 rng(42);
        std::uniform_int_distribution<std::int64_t> pick(0, players - 1);
        // The store call of one leaderboard request, for seeded players picked at random.
        std::vector<std::string> keys;
        while (static_cast<int>(keys.size()) < samples) keys.push_back(TokenHash(BenchToken(pick(rng))));
        std::vector<double> ms;
        for (const std::string& key : keys) {
            auto start = Clock::now();
            Board board = store->Leaderboard(10, key);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (board.top.size() != 10 || !board.own) {
                std::fprintf(stderr, "places: the store has too few players\n");
                return 1;
            }
        }
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) {
            return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
        };
        std::printf(
            "store %s: top ten + own place over %lld ranked players: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
            std::string(store->Kind()).c_str(), static_cast<long long>(store->RankedCount()), at(0.5),
            at(0.99), ms.back());
    }
    return 0;
}
