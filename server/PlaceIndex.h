// PlaceIndex: every ranked player's standing, held in memory by the SQLite store, which is the only
// writer of its file. A place is found in O(log n) however many players stand at one grade, the
// top of the board is read off the front, and a raise writes nothing but its own score row. An
// order-statistics tree of (grade, reach_seq, player): the higher grade first, and on a tie the
// one who reached it first (the lower reach_seq). Readers share it; the writer moves a batch of
// raises in at once, after they are committed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <tuple>
#include <vector>

namespace anvil::server {

class PlaceIndex {
public:
    struct Standing {
        std::int64_t player = 0;
        std::int64_t grade = 0;
        std::int64_t seq = 0;
    };
    // A player's standing before a raise (none for a first score) and after it.
    struct Move {
        std::optional<Standing> from;
        Standing to;
    };
    // What a board shows, read at one moment.
    struct View {
        std::vector<Standing> top;
        std::int64_t place = 0;  // of the standing asked about (0 when none was)
        std::int64_t ranked = 0;
    };

    // The first places whose changes TopVersion() follows.
    static constexpr int kTopTracked = 100;

    void Add(const Standing& s) {
        std::unique_lock lock(m_mutex);
        m_tree.insert(KeyOf(s));
        ++m_topVersion;
    }

    void Apply(const std::vector<Move>& moves) {
        std::unique_lock lock(m_mutex);
        bool top = false;
        for (const Move& m : moves) {
            if (m.from) {
                top = top || m_tree.order_of_key(KeyOf(*m.from)) < kTopTracked;
                m_tree.erase(KeyOf(*m.from));
            }
            m_tree.insert(KeyOf(m.to));
            top = top || m_tree.order_of_key(KeyOf(m.to)) < kTopTracked;
        }
        if (top) ++m_topVersion;
    }

    // Changes whenever a standing among the first kTopTracked places moves (read it before the
    // places, so that what is read with it is never newer than it says).
    std::uint64_t TopVersion() const {
        std::shared_lock lock(m_mutex);
        return m_topVersion;
    }

    // Places 1 to `count`, and the place `own` has among the others (one more than those ahead of
    // it, whether or not it is in the index yet).
    View Read(int count, const std::optional<Standing>& own = std::nullopt) const {
        std::shared_lock lock(m_mutex);
        View v;
        v.ranked = static_cast<std::int64_t>(m_tree.size());
        if (own) v.place = 1 + static_cast<std::int64_t>(m_tree.order_of_key(KeyOf(*own)));
        v.top.reserve(static_cast<std::size_t>(std::max(0, count)));
        for (auto it = m_tree.begin(); it != m_tree.end() && static_cast<int>(v.top.size()) < count; ++it)
            v.top.push_back({std::get<2>(*it), -std::get<0>(*it), std::get<1>(*it)});
        return v;
    }

private:
    using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // (-grade, seq, player)
    static Key KeyOf(const Standing& s) { return {-s.grade, s.seq, s.player}; }
    using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;

    mutable std::shared_mutex m_mutex;
    Tree m_tree;
    std::uint64_t m_topVersion = 0;
};

}  // namespace anvil::server
