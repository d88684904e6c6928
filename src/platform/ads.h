// The ads-SDK layer: the operations, events and results the game's ad
// controller uses, behind one interface a real SDK can later stand behind.
//
// SimulatedAds is the SDK of the headless and desktop backends. It serves
// advertisements only on the Android build; elsewhere it takes every call and
// nothing ever loads, shows or calls back, as a real SDK on a platform it does
// not serve. What completes is decided by the automation driver (headless and
// scripted window runs: `sdk init`, `sdk load KIND ok|fail`, ...) or, in a
// player's window, by the desktop backend after short delays.
//
// The core is thread-free: SimulatedAds runs everything on the frame thread.
// The desktop's SDK (platform/desktop/threaded_ads.h) reports initialisation
// and app-state changes from other threads, as real SDKs do; the next-frame
// executor hands them to the frame thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log;

namespace ads {

enum class Kind { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
constexpr int kKinds = 5;
const char* kind_name(Kind k);  // "banner", "interstitial", "rewarded", "rewarded-interstitial", "app-open"
bool parse_kind(std::string_view s, Kind& out);
bool full_screen(Kind k);

enum class AppState { Foreground, Background };
const char* app_state_name(AppState s);  // "Foreground", "Background"

enum class ChildDirected { Unspecified, True, False };
struct RequestConfiguration {
    ChildDirected child_directed = ChildDirected::Unspecified;
    std::vector<std::string> test_device_ids;
};

struct Request {
    std::vector<std::string> keywords;
};
Request empty_request();
Request request_with_keyword(const std::string& keyword);

struct AdSize {
    int width = 320, height = 50;
};
enum class AdPosition { Top, Bottom };
enum class Orientation { Portrait, Landscape };

// What an advertisement reports. Each kind uses the events its format has:
//   banner: none observed;
//   interstitial: loaded, failed_to_load, opening, closed;
//   rewarded: loaded, failed_to_load, opening, failed_to_show, earned_reward, closed;
//   rewarded interstitial (after its load callback): failed_to_show (failed to
//     present), opening (presented), closed (dismissed), paid;
//   app-open (after its load callback): closed (dismissed), failed_to_show
//     (failed to present), opening (presented), impression, paid.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failed_to_load;
    std::function<void()> opening;
    std::function<void(const std::string& message)> failed_to_show;
    std::function<void()> earned_reward;
    std::function<void()> closed;
    std::function<void()> impression;
    std::function<void(const std::string& currency, int64_t value)> paid;
};

enum class Status { Created, Loading, Loaded, Showing, Closed, Failed, Destroyed };

// One advertisement. The game owns the handle it was given; a handle it drops
// is gone (its pending load is forgotten).
struct Ad {
    Kind kind = Kind::Banner;
    std::string unit_id;
    Status status = Status::Created;
    AdEvents events;
    Request request;
    AdSize size;                                       // banner
    AdPosition position = AdPosition::Top;             // banner
    Orientation orientation = Orientation::Landscape;  // app-open
    std::function<void()> reward_callback;             // rewarded interstitial: given to show
    double shown_at = 0;                               // SimulatedAds::clock when it was shown
    bool rewarded = false;                             // earned its reward in this showing
    // The text form of the handle, for log lines.
    std::string text() const;
};
using AdHandle = std::shared_ptr<Ad>;
using LoadCallback = std::function<void(AdHandle ad, const std::string& error)>;

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    // --- global ---
    virtual void set_pause_app_during_full_screen(bool pause) = 0;
    virtual void set_request_configuration(const RequestConfiguration& configuration) = 0;
    // The completion callback may come on another thread.
    virtual void initialize(std::function<void()> on_complete) = 0;
    // The app-state notifier; its callback may come on another thread.
    virtual void subscribe_app_state(std::function<void(AppState)> on_change) = 0;
    // Runs the callback on the frame thread at the next frame (callable from any thread).
    virtual void run_on_next_frame(std::function<void()> callback) = 0;
    // The callback receives "" on success or the error.
    virtual void open_ad_inspector(std::function<void(const std::string& error)> on_closed) = 0;
    // Forgets every callback the game gave: after it returns none runs again.
    // The game's controller calls it when it goes away.
    virtual void detach() = 0;

    // --- handles made by the game, then loaded ---
    virtual AdHandle create_banner(const std::string& unit_id, AdSize size, AdPosition position) = 0;
    virtual AdHandle create_interstitial(const std::string& unit_id) = 0;
    virtual AdHandle create_rewarded(const std::string& unit_id) = 0;
    virtual void load(const AdHandle& ad, const Request& request) = 0;

    // --- formats whose load hands over the advertisement ---
    virtual void load_rewarded_interstitial(const std::string& unit_id, const Request& request,
                                            LoadCallback callback) = 0;
    virtual void load_app_open(const std::string& unit_id, Orientation orientation, const Request& request,
                               LoadCallback callback) = 0;

    virtual bool is_loaded(const AdHandle& ad) const = 0;
    // Shows a loaded full-screen advertisement; `on_reward` is the rewarded
    // interstitial's reward callback.
    virtual void show(const AdHandle& ad, std::function<void()> on_reward = {}) = 0;
    virtual void destroy(const AdHandle& ad) = 0;
};

// What `expect ad KIND` reads.
enum class Presence { None, Loading, Loaded, Showing };
const char* presence_name(Presence p);  // "none", "loading", "loaded", "showing"

// The simulated SDK of the headless and desktop backends.
class SimulatedAds : public AdsSdk {
public:
    // `serves`: this build is one the SDK serves (Android); otherwise nothing
    // ever loads, shows or calls back.
    SimulatedAds(Log& log, bool serves) : log_(log), serves_(serves) {}

    void set_pause_app_during_full_screen(bool pause) override { pause_app_ = pause; }
    void set_request_configuration(const RequestConfiguration& c) override { configuration_ = c; }
    void initialize(std::function<void()> on_complete) override;
    void subscribe_app_state(std::function<void(AppState)> on_change) override;
    void run_on_next_frame(std::function<void()> callback) override;
    void open_ad_inspector(std::function<void(const std::string& error)> on_closed) override;
    void detach() override;

    AdHandle create_banner(const std::string& unit_id, AdSize size, AdPosition position) override;
    AdHandle create_interstitial(const std::string& unit_id) override;
    AdHandle create_rewarded(const std::string& unit_id) override;
    void load(const AdHandle& ad, const Request& request) override;
    void load_rewarded_interstitial(const std::string& unit_id, const Request& request,
                                    LoadCallback callback) override;
    void load_app_open(const std::string& unit_id, Orientation orientation, const Request& request,
                       LoadCallback callback) override;
    bool is_loaded(const AdHandle& ad) const override;
    void show(const AdHandle& ad, std::function<void()> on_reward = {}) override;
    void destroy(const AdHandle& ad) override;

    // --- what the driver and the backends do to it (frame thread) ---
    bool serves() const { return serves_; }
    // Reports the initialisation complete; false when nothing waits for it.
    virtual bool report_init();
    // Reports an app-state change to the subscriber; false when there is none.
    virtual bool report_app_state(AppState state);
    // The oldest pending load of the kind completes or fails; false when none is pending.
    bool complete_load(Kind kind, bool ok);
    // The shown advertisement of the kind earns its reward / is closed; false when none is shown.
    bool reward(Kind kind);
    bool close(Kind kind);
    // The next show of the kind fails to present (the advertisement stays loaded).
    void fail_next_show(Kind kind) { fail_next_show_[int(kind)] = true; }
    // Runs the callbacks handed to the next frame (the backend calls it each frame).
    virtual void run_next_frame_callbacks();

    Presence presence(Kind kind) const;
    // The on-screen advertisement of the kind, or null.
    AdHandle showing(Kind kind) const;
    // A full-screen advertisement is on screen and the pause option is on.
    bool pausing() const;
    // A load of the kind started `seconds` ago or earlier is still pending.
    bool load_pending_since(Kind kind, double now, double seconds) const;
    // The clock the desktop's automatic loads are timed with (seconds).
    double clock = 0;
    // Where set, the time a load or show is stamped with: the frame's `clock`
    // can be seconds old when the frame was held up (a native dialog open
    // for a while), and an advertisement shown then would count the wait as
    // time on screen.
    std::function<double()> now;
    double stamp() const { return now ? now() : clock; }

    bool pause_option() const { return pause_app_; }
    const RequestConfiguration& configuration() const { return configuration_; }
    bool initialised() const { return initialised_; }

protected:
    struct Pending {
        Kind kind;
        std::weak_ptr<Ad> ad;  // handles the game made
        std::string unit_id;   // formats whose load hands the ad over
        LoadCallback callback;
        Request request;
        Orientation orientation = Orientation::Landscape;
        double started = 0;
    };
    // The initialisation callback, taken out (once) for reporting.
    std::function<void()> take_init_callback();
    std::function<void(AppState)> app_state_callback() const { return on_app_state_; }

    Log& log_;
    bool serves_;
    bool pause_app_ = false;
    bool initialised_ = false;
    RequestConfiguration configuration_;
    std::function<void()> on_init_;
    std::function<void(AppState)> on_app_state_;
    std::vector<std::function<void()>> next_frame_;
    std::vector<Pending> pending_;
    std::vector<std::weak_ptr<Ad>> held_;  // every advertisement made, for `presence`
    bool fail_next_show_[kKinds] = {};

private:
    AdHandle make(Kind kind, const std::string& unit_id);
    void forget_dropped();
};

}  // namespace ads
}  // namespace eng
