// The desktop ads SDK's hand-off to the frame thread, built with
// ThreadSanitizer: the initialisation and app-state reports come from the
// SDK's threads while the frame thread empties the next-frame executor, as in
// a window of the Android build. Exits 0 when every hand-off arrived on the
// frame thread in order; ThreadSanitizer fails the run on any data race.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/desktop/threaded_ads.h"
#include "platform/services.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "threaded_ads_tsan: %s\n", what);
    ++failures;
}

// What a game controller does with the SDK's reports: nothing off the frame
// thread but the hand-off; the work (here: counting) runs there.
struct Controller {
    Controller(eng::desktop::ThreadedAds& s, std::thread::id t) : sdk(s), frame_thread(t) {}
    eng::desktop::ThreadedAds& sdk;
    std::thread::id frame_thread;
    int inits = 0;
    std::vector<eng::ads::AppState> states;
    std::atomic<bool> any_off_thread{false};

    void start() {
        sdk.initialize([this] {
            if (std::this_thread::get_id() != frame_thread) any_off_thread = true;
            sdk.run_on_next_frame([this] {
                check(std::this_thread::get_id() == frame_thread,
                      "the init hand-off ran off the frame thread");
                ++inits;
            });
        });
        sdk.subscribe_app_state([this](eng::ads::AppState s) {
            if (std::this_thread::get_id() != frame_thread) any_off_thread = true;
            sdk.run_on_next_frame([this, s] {
                check(std::this_thread::get_id() == frame_thread,
                      "an app-state hand-off ran off the frame thread");
                states.push_back(s);
            });
        });
    }
};

}  // namespace

int main() {
    eng::Log log;
    log.sink = nullptr;
    using eng::ads::AppState;

    // A player's window: the initialisation completes on its own, focus changes
    // are reported without the frame thread waiting.
    {
        eng::desktop::ThreadedAds sdk(log, true, true);
        Controller c(sdk, std::this_thread::get_id());
        c.start();
        const int kChanges = 200;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < kChanges; ++i) {
            sdk.app_state_changed(i % 2 ? AppState::Foreground : AppState::Background);
            sdk.run_next_frame_callbacks();
        }
        while ((c.inits < 1 || int(c.states.size()) < kChanges) &&
               std::chrono::steady_clock::now() < deadline) {
            sdk.run_next_frame_callbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        check(c.inits == 1, "the automatic initialisation did not arrive once");
        check(int(c.states.size()) == kChanges, "not every app-state change arrived");
        for (int i = 0; i < int(c.states.size()); ++i)
            if (c.states[size_t(i)] != (i % 2 ? AppState::Foreground : AppState::Background)) {
                check(false, "the app-state changes arrived out of order");
                break;
            }
        check(c.any_off_thread, "the SDK reported on the frame thread itself");
    }

    // A scripted window: the driver reports, from the SDK's threads, and waits.
    {
        eng::desktop::ThreadedAds sdk(log, true, false);
        Controller c(sdk, std::this_thread::get_id());
        c.start();
        check(sdk.report_init(), "nothing waited for the scripted initialisation");
        check(!sdk.report_init(), "the initialisation was reported twice");
        check(sdk.report_app_state(AppState::Background), "nobody subscribed to the app state");
        check(c.inits == 0 && c.states.empty(), "a report ran before the next frame");
        sdk.run_next_frame_callbacks();
        check(c.inits == 1 && c.states.size() == 1, "the next frame did not run the reports");
        // Detached while the notifier may still be reporting: nothing arrives after.
        sdk.app_state_changed(AppState::Foreground);
        sdk.detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sdk.run_next_frame_callbacks();
        check(c.states.size() == 1, "a report arrived after detach");
    }

    if (failures == 0) std::printf("threaded_ads_tsan: passed\n");
    return failures == 0 ? 0 : 1;
}
