// Metrics: counters and their text form; see Metrics.h.
#include "Metrics.h"

#include <fmt/format.h>

namespace anvil::server {

void Metrics::Request(std::string_view route, int status, double seconds) {
    std::lock_guard lock(m_mutex);
    ++m_requests[{std::string(route), status}];
    std::size_t i = 0;
    while (i < kBuckets.size() && seconds > kBuckets[i]) ++i;
    ++m_latency[i];
    m_latencySum += seconds;
    ++m_latencyCount;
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
    std::lock_guard lock(m_mutex);
    add("# HELP anvil_requests_total Requests answered, by route and status.\n");
    add("# TYPE anvil_requests_total counter\n");
    for (const auto& [key, n] : m_requests)
        add("anvil_requests_total{{route=\"{}\",status=\"{}\"}} {}\n", key.first, key.second, n);
    add("# HELP anvil_request_duration_seconds Time from a request's first byte to its reply.\n");
    add("# TYPE anvil_request_duration_seconds histogram\n");
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        cumulative += m_latency[i];
        add("anvil_request_duration_seconds_bucket{{le=\"{}\"}} {}\n", kBuckets[i], cumulative);
    }
    cumulative += m_latency.back();
    add("anvil_request_duration_seconds_bucket{{le=\"+Inf\"}} {}\n", cumulative);
    add("anvil_request_duration_seconds_sum {}\n", m_latencySum);
    add("anvil_request_duration_seconds_count {}\n", m_latencyCount);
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
