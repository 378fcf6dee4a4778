// RateLimiter: per-address token buckets; see RateLimiter.h.
#include "RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace anvil::server {

// A bucket holds at least one token; with a smaller cap no request could ever pass.
RateLimiter::RateLimiter(double perSecond, double burst)
    : m_perSecond(perSecond), m_burst(std::max(1.0, burst)) {}

bool RateLimiter::Take(std::string_view address, Clock::time_point now, int& retryAfter) {
    if (m_perSecond <= 0) return true;
    std::lock_guard lock(m_mutex);
    if (now >= m_nextSweep) Sweep(now);
    auto [it, fresh] = m_buckets.try_emplace(std::string(address), Bucket{m_burst, now});
    Bucket& b = it->second;
    if (!fresh) {
        // At 10 per second, half a second adds 5 tokens, capped at m_burst.
        double seconds = std::chrono::duration<double>(now - b.last).count();
        if (seconds > 0) b.tokens = std::min(m_burst, b.tokens + seconds * m_perSecond);
        b.last = std::max(b.last, now);
    }
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return true;
    }
    // Rounded up so that a whole token is there by then: 0.2 tokens at 0.5 per second need 1.6
    // seconds, giving 2.
    retryAfter = std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / m_perSecond)));
    return false;
}

std::size_t RateLimiter::TrackedAddresses() const {
    std::lock_guard lock(m_mutex);
    return m_buckets.size();
}

void RateLimiter::Sweep(Clock::time_point now) {
    // A refilled bucket equals a new one, so dropping it changes no decision.
    std::erase_if(m_buckets, [&](const auto& entry) {
        double seconds = std::chrono::duration<double>(now - entry.second.last).count();
        return entry.second.tokens + seconds * m_perSecond >= m_burst;
    });
    m_nextSweep = now + std::chrono::seconds(10);
}

}  // namespace anvil::server
