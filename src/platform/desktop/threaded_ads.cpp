/*
 * Worker threads call the game's callbacks: a notifier that lives as long as the object and takes
 * app states from a queue in order, and short-lived threads for initialisation. One mutex guards
 * the queue and stop flag, another the callbacks, and no code here takes one while holding the
 * other. Callbacks run with the second held, so they must not call initialize, subscribe_app_state
 * or detach themselves. They can use run_on_next_frame, whose executor has its own lock, to pass
 * work to the frame thread.
 */
#include "threaded_ads.h"

#include <chrono>
#include <utility>

namespace eng::desktop {

void NextFrameExecutor::post(std::function<void()> callback) {
    if (!callback) return;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(callback));
}

size_t NextFrameExecutor::run_all() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        now.swap(queue_);
    }
    // Run outside the lock: a callback may hand over the next one.
    for (auto& f : now) f();
    return now.size();
}

void NextFrameExecutor::clear() {
    // Declared before the lock and so destroyed after its release: whatever the callbacks captured
    // is torn down with the mutex free.
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(queue_);
}

size_t NextFrameExecutor::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

ThreadedAds::ThreadedAds(Log& log, bool serves, bool automatic)
    : SimulatedAds(log, serves), automatic_(automatic) {
    notifier_ = std::thread([this] { notifier_loop(); });
}

ThreadedAds::~ThreadedAds() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a waiting thread cannot check the flag, miss the notify and
        // then sleep on.
        stopping_ = true;
    }
    wake_.notify_all();
    if (init_thread_.joinable()) init_thread_.join();
    notifier_.join();
}

void ThreadedAds::initialize(std::function<void()> on_complete) {
    if (!serves_ || !on_complete) return;
    {
        std::lock_guard<std::mutex> lock(callbacks_);
        init_callback_ = std::move(on_complete);
    }
    // A later call replaces the callback but starts no second timer thread.
    if (!automatic_ || init_thread_.joinable()) return;
    init_thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        // Woken early only to stop.
        if (wake_.wait_for(lock, std::chrono::duration<double>(kInitDelay), [this] { return stopping_; }))
            return;
        lock.unlock();
        call_init();
    });
}

void ThreadedAds::call_init() {
    std::lock_guard<std::mutex> lock(callbacks_);
    // Taken out before the call, so each callback given to initialize runs at most once.
    std::function<void()> f = std::move(init_callback_);
    init_callback_ = nullptr;
    if (f) f();
}

bool ThreadedAds::report_init() {
    {
        std::lock_guard<std::mutex> lock(callbacks_);
        if (!init_callback_) return false;
    }
    std::thread reporter([this] { call_init(); });
    reporter.join();
    return true;
}

void ThreadedAds::subscribe_app_state(std::function<void(ads::AppState)> on_change) {
    if (!serves_) return;
    std::lock_guard<std::mutex> lock(callbacks_);
    state_callback_ = std::move(on_change);
}

void ThreadedAds::run_on_next_frame(std::function<void()> callback) { executor_.post(std::move(callback)); }

void ThreadedAds::run_next_frame_callbacks() { executor_.run_all(); }

void ThreadedAds::detach() {
    {
        // Waits for a callback running on another thread to return.
        std::lock_guard<std::mutex> lock(callbacks_);
        init_callback_ = nullptr;
        state_callback_ = nullptr;
    }
    // Comes after the callbacks are cleared, since one still running until then could have queued
    // more work.
    executor_.clear();
    SimulatedAds::detach();
}

void ThreadedAds::app_state_changed(ads::AppState state) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        states_.push_back(state);
        ++states_posted_;
    }
    wake_.notify_all();
}

bool ThreadedAds::report_app_state(ads::AppState state) {
    {
        std::lock_guard<std::mutex> lock(callbacks_);
        if (!state_callback_) return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    states_.push_back(state);
    // A ticket number: with 3 states posted before, this one is 4, and the wait ends once 4 are
    // reported, earlier ones included.
    size_t mine = ++states_posted_;
    wake_.notify_all();
    wake_.wait(lock, [&] { return states_reported_ >= mine || stopping_; });
    return true;
}

void ThreadedAds::notifier_loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !states_.empty(); });
        if (stopping_) return;
        ads::AppState state = states_.front();
        states_.pop_front();
        // Released so that other threads can queue states while the callback runs.
        lock.unlock();
        {
            std::lock_guard<std::mutex> callbacks(callbacks_);
            if (state_callback_) state_callback_(state);
        }
        lock.lock();
        // Counts even when nobody is subscribed, so a waiting report_app_state is let go in that
        // case too.
        ++states_reported_;
        wake_.notify_all();
    }
}

}  // namespace eng::desktop
