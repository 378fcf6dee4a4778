// Metrics: the server's counters in the Prometheus text format (GET /metrics).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace anvil::server {

class Metrics {
public:
    Metrics();
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;
    // One answered request: its route ("other" for none), status and time from its first byte.
    void Request(std::string_view route, int status, double seconds);
    // A request or connection refused before a handler ran, by its cause ("rate", "hash_slots", ...).
    void Refusal(std::string_view cause);
    void StoreError() { ++m_storeErrors; }
    void HashSlotRefused() { ++m_hashSlotRefusals; }

    std::atomic<std::int64_t> openConnections{0};
    std::atomic<std::int64_t> hashSlotsBusy{0};
    int hashSlots = 0;

    std::string Text() const;

private:
    static constexpr std::array<double, 14> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,    0.25,  0.5,    1,     2.5,  5,     10};
    // Each thread counts its requests in a shard of its own, so that threads serving requests at
    // once never wait for each other here; the text adds the shards up.
    struct Shard {
        std::mutex mutex;
        std::map<std::string, std::map<int, std::uint64_t>, std::less<>> requests;
        std::array<std::uint64_t, kBuckets.size() + 1> latency{};
        double latencySum = 0;
        std::uint64_t latencyCount = 0;
    };
    Shard& MyShard();

    const std::uint64_t m_id;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Shard>> m_shards;
    std::map<std::string, std::uint64_t> m_refusals;
    std::atomic<std::uint64_t> m_storeErrors{0};
    std::atomic<std::uint64_t> m_hashSlotRefusals{0};
};

}  // namespace anvil::server
