// Metrics: counters and their text form; see Metrics.h.
#include "Metrics.h"

#include <fmt/format.h>

#include <atomic>

namespace anvil::server {

namespace {
// Numbers are handed out once and not reused, unlike the address of a Metrics.
std::atomic<std::uint64_t> g_nextMetrics{1};
}

Metrics::Metrics() : m_id(g_nextMetrics++) {}

// Returns the calling thread's own shard, creating it on first use. The lookup needs no lock
// because the map belongs to the thread; m_mutex is taken only to add to m_shards.
Metrics::Shard& Metrics::MyShard() {
    // One shard per thread and Metrics, found by the Metrics' number (a process has one; tests
    // make several in turn, and a new one may take a gone one's address).
    thread_local std::map<std::uint64_t, Shard*> mine;
    auto it = mine.find(m_id);
    if (it != mine.end()) return *it->second;
    std::lock_guard lock(m_mutex);
    // The vector owns the shard through a pointer, so its address stays valid as the vector grows,
    // and its counts outlive the thread that made them.
    Shard* shard = m_shards.emplace_back(std::make_unique<Shard>()).get();
    mine[m_id] = shard;
    return *shard;
}

void Metrics::Request(std::string_view route, int status, double seconds) {
    Shard& shard = MyShard();
    // Only Text() competes for this lock, since no other thread counts in this shard.
    std::lock_guard lock(shard.mutex);
    auto it = shard.requests.find(route);
    if (it == shard.requests.end())
        it = shard.requests.emplace(std::string(route), std::map<int, std::uint64_t>{}).first;
    ++it->second[status];
    // Finds the first bound that is not below the time: 0.003 s passes 0.0005, 0.001 and 0.0025
    // and lands in slot 3 (0.005). Anything over 10 s ends in slot 14, the extra one past the
    // bounds.
    std::size_t i = 0;
    while (i < kBuckets.size() && seconds > kBuckets[i]) ++i;
    ++shard.latency[i];
    shard.latencySum += seconds;
    ++shard.latencyCount;
}

void Metrics::Refusal(std::string_view cause) {
    std::lock_guard lock(m_mutex);
    ++m_refusals[std::string(cause)];
}

std::string Metrics::Text() const {
    std::string out;
    auto add = [&out]<typename... Args>(fmt::format_string<Args...> f, Args&&... args) {
        fmt::format_to(std::back_inserter(out), f, std::forward<Args>(args)...);
    };
    // Held throughout, with each shard's lock taken inside it. Request() cannot deadlock with this
    // order, as MyShard() has let go of m_mutex before the shard is locked.
    std::lock_guard lock(m_mutex);
    std::map<std::pair<std::string, int>, std::uint64_t> requests;
    std::array<std::uint64_t, kBuckets.size() + 1> latency{};
    double latencySum = 0;
    std::uint64_t latencyCount = 0;
    // Shards are copied one after another, so the sums are exact for each shard but not of a
    // single instant across threads.
    for (const auto& shard : m_shards) {
        std::lock_guard counting(shard->mutex);
        for (const auto& [route, statuses] : shard->requests)
            for (const auto& [status, n] : statuses) requests[{route, status}] += n;
        for (std::size_t i = 0; i < latency.size(); ++i) latency[i] += shard->latency[i];
        latencySum += shard->latencySum;
        latencyCount += shard->latencyCount;
    }
    add("# HELP anvil_requests_total Requests answered, by route and status.\n");
    add("# TYPE anvil_requests_total counter\n");
    for (const auto& [key, n] : requests)
        add("anvil_requests_total{{route=\"{}\",status=\"{}\"}} {}\n", key.first, key.second, n);
    add("# HELP anvil_request_duration_seconds Time from a request's first byte to its reply.\n");
    add("# TYPE anvil_request_duration_seconds histogram\n");
    // Prometheus buckets are cumulative, while the shards count each request in one slot: slots 2,
    // 1, 0 are written as 2, 3, 3.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        cumulative += latency[i];
        add("anvil_request_duration_seconds_bucket{{le=\"{}\"}} {}\n", kBuckets[i], cumulative);
    }
    // Adds the slot past the last bound, so +Inf equals the count written below.
    cumulative += latency.back();
    add("anvil_request_duration_seconds_bucket{{le=\"+Inf\"}} {}\n", cumulative);
    add("anvil_request_duration_seconds_sum {}\n", latencySum);
    add("anvil_request_duration_seconds_count {}\n", latencyCount);
    add("# HELP anvil_open_connections Connections open now.\n# TYPE anvil_open_connections gauge\n");
    add("anvil_open_connections {}\n", openConnections.load());
    add("# HELP anvil_refusals_total Requests and connections refused before a handler, by cause.\n");
    add("# TYPE anvil_refusals_total counter\n");
    for (const auto& [cause, n] : m_refusals) add("anvil_refusals_total{{cause=\"{}\"}} {}\n", cause, n);
    add("# HELP anvil_store_errors_total Store calls that failed.\n# TYPE anvil_store_errors_total "
        "counter\n");
    add("anvil_store_errors_total {}\n", m_storeErrors.load());
    add("# HELP anvil_hash_slots Password hash slots.\n# TYPE anvil_hash_slots gauge\n");
    add("anvil_hash_slots {}\n", hashSlots);
    add("# HELP anvil_hash_slots_busy Password hash slots in use now.\n# TYPE anvil_hash_slots_busy gauge\n");
    add("anvil_hash_slots_busy {}\n", hashSlotsBusy.load());
    add("# HELP anvil_hash_slot_refusals_total Sign-ins refused because every hash slot was busy.\n");
    add("# TYPE anvil_hash_slot_refusals_total counter\n");
    add("anvil_hash_slot_refusals_total {}\n", m_hashSlotRefusals.load());
    return out;
}

}  // namespace anvil::server
