// The desktop's ads SDK: the simulated SDK whose initialisation and app-state
// reports come from threads of its own, as a real SDK's do, and whose
// next-frame executor is a small locked queue the frame thread empties each
// frame. Nothing here uses SDL, so a ThreadSanitizer test can build it alone.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ads.h"

namespace eng::desktop {

// Callbacks handed over from any thread, run on the frame thread.
class NextFrameExecutor {
public:
    void post(std::function<void()> callback);
    // Runs what was handed over before this call (frame thread); returns how many ran.
    size_t run_all();
    void clear();
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

class ThreadedAds : public ads::SimulatedAds {
public:
    // `automatic`: a player's window, where the initialisation completes on
    // its own shortly after it was asked for; otherwise it completes when the
    // driver reports it.
    ThreadedAds(Log& log, bool serves, bool automatic);
    ~ThreadedAds() override;
    ThreadedAds(const ThreadedAds&) = delete;
    ThreadedAds& operator=(const ThreadedAds&) = delete;

    void initialize(std::function<void()> on_complete) override;
    void subscribe_app_state(std::function<void(ads::AppState)> on_change) override;
    void run_on_next_frame(std::function<void()> callback) override;
    void detach() override;

    // Reported from another thread; returns once that thread has reported.
    bool report_init() override;
    bool report_app_state(ads::AppState state) override;
    // The window lost or regained the focus: the notifier thread reports it
    // without the frame thread waiting.
    void app_state_changed(ads::AppState state);
    void run_next_frame_callbacks() override;

    // Seconds after initialize before an automatic initialisation completes.
    static constexpr double kInitDelay = 0.4;

private:
    void notifier_loop();
    void call_init();  // on the reporting thread

    NextFrameExecutor executor_;
    bool automatic_;
    std::mutex callbacks_;  // held while a callback given by the game runs off the frame thread
    std::function<void()> init_callback_;
    std::function<void(ads::AppState)> state_callback_;

    std::mutex mutex_;  // the notifier's queue and the stop flag
    std::condition_variable wake_;
    std::deque<ads::AppState> states_;
    size_t states_reported_ = 0, states_posted_ = 0;
    bool stopping_ = false;
    std::thread notifier_;
    std::thread init_thread_;
};

}  // namespace eng::desktop
