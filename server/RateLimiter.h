// RateLimiter: a token bucket per client address. Each request takes one token; a bucket refills
// at `perSecond` up to `burst`. Buckets that have refilled completely are forgotten, so the table
// holds only the addresses seen in the last burst / perSecond seconds.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace anvil::server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // perSecond <= 0 turns the limit off.
    RateLimiter(double perSecond, double burst);

    // True when the address may make a request now; `retryAfter` is then untouched, otherwise
    // it is the whole seconds until a token is back (at least 1).
    bool Take(std::string_view address, Clock::time_point now, int& retryAfter);
    bool Take(std::string_view address, int& retryAfter) { return Take(address, Clock::now(), retryAfter); }

    std::size_t TrackedAddresses() const;

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    void Sweep(Clock::time_point now);

    double m_perSecond;
    double m_burst;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
    Clock::time_point m_nextSweep{};
};

}  // namespace anvil::server
