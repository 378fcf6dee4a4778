// GroupCommit: score reports that arrive together share one transaction, and so one commit and
// one sync. The first caller to find no batch under way runs everything queued as one batch; the
// others wait for its outcome, so each is answered only once its batch is committed. (One batch at
// a time: batches side by side would wait on each other's locks of the same count rows anyway.) A caller
// still queued at its deadline leaves the queue with StoreError; a batch runs by the earliest
// deadline among its callers, so no caller waits much past its own.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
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

    explicit GroupCommit(Run run, std::size_t most = 512) : m_run(std::move(run)), m_most(most) {}

    Reply Submit(Request request, Clock::time_point deadline) {
        Waiter w{std::move(request), deadline, State::Queued, Reply{}, nullptr};
        std::unique_lock lock(m_mutex);
        m_queue.push_back(&w);
        while (w.state != State::Done) {
            if (w.state == State::Queued && !m_running) {
                RunBatch(lock);
            } else if (w.state == State::Queued) {
                if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout &&
                    w.state == State::Queued) {
                    m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &w));
                    throw StoreError("the store did not answer in time");
                }
            } else {
                m_wake.wait(lock);
            }
        }
        if (w.error) std::rethrow_exception(w.error);
        return std::move(w.reply);
    }

private:
    enum class State { Queued, Taken, Done };
    struct Waiter {
        Request request;
        Clock::time_point deadline;
        State state = State::Queued;
        Reply reply{};
        std::exception_ptr error;
    };

    // Called with the lock held; returns with it held.
    void RunBatch(std::unique_lock<std::mutex>& lock) {
        m_running = true;
        std::size_t n = std::min(m_queue.size(), m_most);
        std::vector<Waiter*> batch(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
        std::vector<Request> requests;
        requests.reserve(n);
        auto deadline = Clock::time_point::max();
        for (Waiter* w : batch) {
            w->state = State::Taken;
            requests.push_back(w->request);
            deadline = std::min(deadline, w->deadline);
        }
        lock.unlock();
        std::vector<Reply> replies;
        std::exception_ptr error;
        try {
            replies = m_run(requests, deadline);
            if (replies.size() != batch.size()) throw StoreError("a batch of reports lost its replies");
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (error)
                batch[i]->error = error;
            else
                batch[i]->reply = std::move(replies[i]);
            batch[i]->state = State::Done;
        }
        m_running = false;
        m_wake.notify_all();
    }

    Run m_run;
    std::size_t m_most;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Waiter*> m_queue;
    bool m_running = false;
};

}  // namespace anvil::server
