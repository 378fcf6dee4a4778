// GroupCommit: score reports that arrive together share one transaction, and so one commit and
// one sync. Threads of its own (runners) each take everything queued as one batch, run it, and
// come back for more; each caller is answered only once its batch is committed. With one runner
// (SQLite: one writer anyway) batches run one after the other; PostgreSQL runs a few side by side,
// which then overlap their work and wait on each other only for the count rows they share, while
// a report that finds every runner busy joins the next batch. Nobody's thread waits for a batch:
// SubmitAsync answers through a callback, so the threads that serve connections queue a report
// and go on. A caller still queued at its deadline leaves the queue with StoreError (a keeper
// thread watches for that while a batch runs long); a batch runs by the earliest deadline among
// its callers, so no caller waits much past its own.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Store.h"

namespace anvil::server {

template <class Request, class Reply>
class GroupCommit {
public:
    using Clock = std::chrono::steady_clock;
    // Applies the requests in one transaction, one reply each in order, by `deadline`; throws
    // StoreError when the batch was not committed (then every caller in it gets that error).
    using Run = std::function<std::vector<Reply>(const std::vector<Request>&, Clock::time_point deadline)>;
    // The reply, or the error (then the reply is a default one); called on the batch's thread, or
    // on the keeper's for a caller that timed out while queued. It must not block.
    using Done = std::function<void(Reply, std::exception_ptr)>;

    explicit GroupCommit(Run run, int runners = 1, std::size_t most = 512)
        : m_run(std::move(run)), m_most(most), m_keeper([this] { KeepLoop(); }) {
        for (int i = 0; i < std::max(1, runners); ++i) m_runners.emplace_back([this] { RunLoop(); });
    }

    ~GroupCommit() { Close(); }
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Finishes the batch under way and refuses what is still queued; later submits are refused.
    void Close() {
        std::deque<Waiter> left;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) return;
            m_closed = true;
            left.swap(m_queue);
        }
        m_work.notify_all();
        m_keeperWake.notify_all();
        for (auto& runner : m_runners) runner.join();
        m_keeper.join();
        for (Waiter& w : left) Fail(w.done, "the store is closing");
    }

    void SubmitAsync(Request request, Clock::time_point deadline, Done done) {
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) {
                Fail(done, "the store is closing");
                return;
            }
            // A runner is told unless one is free and told already, or none is free.
            wake = m_idle > m_told;
            if (wake) ++m_told;
            m_queue.push_back({std::move(request), deadline, std::move(done)});
        }
        if (wake) m_work.notify_one();
    }

    // The same, waiting for the outcome on the caller's thread.
    Reply Submit(Request request, Clock::time_point deadline) {
        std::promise<Reply> promise;
        auto outcome = promise.get_future();
        SubmitAsync(std::move(request), deadline, [&promise](Reply reply, std::exception_ptr error) {
            if (error)
                promise.set_exception(error);
            else
                promise.set_value(std::move(reply));
        });
        return outcome.get();
    }

private:
    struct Waiter {
        Request request;
        Clock::time_point deadline;
        Done done;
    };

    static void Fail(Done& done, const char* why) { done(Reply{}, std::make_exception_ptr(StoreError(why))); }

    void RunLoop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_work.wait(lock, [&] { return m_closed || !m_queue.empty(); });
            --m_idle;
            if (m_told > 0) --m_told;
            if (m_queue.empty()) return;  // closed
            const std::size_t n = std::min(m_queue.size(), m_most);
            std::vector<Waiter> batch;
            batch.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                batch.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
            ++m_running;
            if (m_keeperIdle) m_keeperWake.notify_one();
            lock.unlock();

            std::vector<Request> requests;
            requests.reserve(n);
            auto deadline = Clock::time_point::max();
            for (Waiter& w : batch) {
                requests.push_back(std::move(w.request));
                deadline = std::min(deadline, w.deadline);
            }
            std::vector<Reply> replies;
            std::exception_ptr error;
            try {
                replies = m_run(requests, deadline);
                if (replies.size() != batch.size()) throw StoreError("a batch of reports lost its replies");
            } catch (...) {
                error = std::current_exception();
            }
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (error)
                    batch[i].done(Reply{}, error);
                else
                    batch[i].done(std::move(replies[i]), nullptr);
            }
            lock.lock();
            --m_running;
        }
    }

    // While a batch runs, the callers queued behind it are looked at every so often, and those
    // past their deadline are answered; with no batch running the runner takes them at once.
    void KeepLoop() {
        std::unique_lock lock(m_mutex);
        while (!m_closed) {
            if (m_running == 0) {
                m_keeperIdle = true;
                m_keeperWake.wait(lock);
                m_keeperIdle = false;
                continue;
            }
            m_keeperWake.wait_for(lock, kKeeperStep);
            const auto now = Clock::now();
            std::vector<Done> late;
            for (auto it = m_queue.begin(); it != m_queue.end();) {
                if (it->deadline <= now) {
                    late.push_back(std::move(it->done));
                    it = m_queue.erase(it);
                } else {
                    ++it;
                }
            }
            if (late.empty()) continue;
            lock.unlock();
            for (Done& done : late) Fail(done, "the store did not answer in time");
            lock.lock();
        }
    }

    static constexpr auto kKeeperStep = std::chrono::milliseconds(100);

    Run m_run;
    std::size_t m_most;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_keeperWake;
    std::deque<Waiter> m_queue;
    int m_running = 0;  // batches under way
    int m_idle = 0;     // runners waiting for work
    int m_told = 0;     // of those, told of work and not yet up
    bool m_keeperIdle = false;
    bool m_closed = false;
    std::thread m_keeper;
    std::vector<std::thread> m_runners;
};

}  // namespace anvil::server
