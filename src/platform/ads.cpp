// The simulated ads SDK: handles, pending loads and what is on screen, all on
// the frame thread.
#include "ads.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "services.h"

namespace eng::ads {

namespace {

constexpr const char* kNoFill = "No fill.";
constexpr const char* kNotReady = "The ad is not ready to be shown.";

}  // namespace

const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Banner:
            return "banner";
        case Kind::Interstitial:
            return "interstitial";
        case Kind::Rewarded:
            return "rewarded";
        case Kind::RewardedInterstitial:
            return "rewarded-interstitial";
        case Kind::AppOpen:
            return "app-open";
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return "banner";
}

// Tries the indices 0 to kKinds - 1, so the enumerators must stay contiguous from 0 and kKinds
// must match them. The match is exact and case-sensitive; on failure `out` is left untouched.
bool parse_kind(std::string_view s, Kind& out) {
    for (int i = 0; i < kKinds; ++i)
        if (s == kind_name(Kind(i))) {
            out = Kind(i);
            return true;
        }
    return false;
}

bool full_screen(Kind k) { return k != Kind::Banner; }

const char* app_state_name(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

const char* presence_name(Presence p) {
    switch (p) {
        case Presence::None:
            return "none";
        case Presence::Loading:
            return "loading";
        case Presence::Loaded:
            return "loaded";
        case Presence::Showing:
            return "showing";
    }
    return "none";
}

Request empty_request() { return {}; }
Request request_with_keyword(const std::string& keyword) { return Request{{keyword}}; }

// The address tells apart two advertisements made with the same unit id.
std::string Ad::text() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
    return std::string(kind_name(kind)) + " ad " + buf + " (" + unit_id + ")";
}

// --- global --------------------------------------------------------------------------

void SimulatedAds::initialize(std::function<void()> on_complete) {
    // Where no advertisement is served the initialisation never completes.
    if (serves_) on_init_ = std::move(on_complete);
}

void SimulatedAds::subscribe_app_state(std::function<void(AppState)> on_change) {
    if (serves_) on_app_state_ = std::move(on_change);
}

// An empty callback is dropped here because calling an empty std::function in
// run_next_frame_callbacks would throw.
void SimulatedAds::run_on_next_frame(std::function<void()> callback) {
    if (callback) next_frame_.push_back(std::move(callback));
}

void SimulatedAds::open_ad_inspector(std::function<void(const std::string& error)> on_closed) {
    if (!serves_ || !on_closed) return;
    log_.info("ads: the ad inspector of the simulated SDK lists no ad sources");
    // Reported through the next-frame queue, so on_closed does not run inside the caller's own
    // call; the empty string means success.
    run_on_next_frame([on_closed] { on_closed(""); });
}

void SimulatedAds::detach() {
    on_init_ = nullptr;
    on_app_state_ = nullptr;
    next_frame_.clear();
    // Pending loads go too, since they can hold the game's load callbacks.
    pending_.clear();
}

std::function<void()> SimulatedAds::take_init_callback() {
    std::function<void()> f = std::move(on_init_);
    // A moved-from std::function has an unspecified value; the reset makes a second take return an
    // empty one.
    on_init_ = nullptr;
    return f;
}

bool SimulatedAds::report_init() {
    std::function<void()> f = take_init_callback();
    if (!f) return false;
    // Set before the callback runs, so code called from it already sees initialised() as true.
    initialised_ = true;
    f();
    return true;
}

bool SimulatedAds::report_app_state(AppState state) {
    if (!on_app_state_) return false;
    // A copy is called, so the subscriber may replace or clear on_app_state_ without destroying
    // the function that is running.
    auto f = on_app_state_;
    f(state);
    return true;
}

void SimulatedAds::run_next_frame_callbacks() {
    if (next_frame_.empty()) return;
    // Callbacks handed over while these run wait for the next frame.
    std::vector<std::function<void()>> now = std::move(next_frame_);
    // A moved-from vector is only guaranteed to be valid, not empty, so it is cleared before
    // callbacks can queue new ones.
    next_frame_.clear();
    for (auto& f : now) f();
}

// --- handles ---------------------------------------------------------------------------

AdHandle SimulatedAds::make(Kind kind, const std::string& unit_id) {
    // Pruning on each creation keeps held_ from growing with every advertisement ever made.
    forget_dropped();
    auto ad = std::make_shared<Ad>();
    ad->kind = kind;
    ad->unit_id = unit_id;
    // held_ stores a weak reference: presence and showing can find the advertisement, but the
    // game's handle alone decides how long it lives.
    held_.push_back(ad);
    return ad;
}

void SimulatedAds::forget_dropped() {
    held_.erase(
        std::remove_if(held_.begin(), held_.end(), [](const std::weak_ptr<Ad>& w) { return w.expired(); }),
        held_.end());
}

AdHandle SimulatedAds::create_banner(const std::string& unit_id, AdSize size, AdPosition position) {
    AdHandle ad = make(Kind::Banner, unit_id);
    ad->size = size;
    ad->position = position;
    return ad;
}

AdHandle SimulatedAds::create_interstitial(const std::string& unit_id) {
    return make(Kind::Interstitial, unit_id);
}

AdHandle SimulatedAds::create_rewarded(const std::string& unit_id) { return make(Kind::Rewarded, unit_id); }

// Where nothing is served the request is still recorded, but the status does not change and
// nothing is queued. Loading one handle twice queues two entries, each finished by its own
// complete_load.
void SimulatedAds::load(const AdHandle& ad, const Request& request) {
    if (!ad || ad->status == Status::Destroyed) return;
    ad->request = request;
    if (!serves_) return;
    ad->status = Status::Loading;
    // The empty callback marks this entry as belonging to a handle; complete_load and destroy tell
    // the two sorts of load apart by it.
    Pending p{ad->kind, ad, "", nullptr, request, ad->orientation, stamp()};
    pending_.push_back(std::move(p));
}

// No Ad exists until complete_load succeeds, so the entry carries the unit id and the callback in
// place of a handle.
void SimulatedAds::load_rewarded_interstitial(const std::string& unit_id, const Request& request,
                                              LoadCallback callback) {
    if (!serves_ || !callback) return;
    pending_.push_back({Kind::RewardedInterstitial,
                        {},
                        unit_id,
                        std::move(callback),
                        request,
                        Orientation::Landscape,
                        stamp()});
}

void SimulatedAds::load_app_open(const std::string& unit_id, Orientation orientation, const Request& request,
                                 LoadCallback callback) {
    if (!serves_ || !callback) return;
    pending_.push_back({Kind::AppOpen, {}, unit_id, std::move(callback), request, orientation, stamp()});
}

bool SimulatedAds::complete_load(Kind kind, bool ok) {
    // Loads whose handle the game dropped are forgotten on the way.
    for (size_t i = 0; i < pending_.size(); ++i) {
        Pending& p = pending_[i];
        if (p.kind != kind) continue;
        if (!p.callback && p.ad.expired()) {
            // Stepping back makes the loop visit the entry that moved into this slot. At i = 0 the
            // unsigned index wraps to its maximum and the loop's ++i brings it back to 0.
            pending_.erase(pending_.begin() + std::ptrdiff_t(i--));
            continue;
        }
        // Moved out first because the erase below leaves `p` referring to another entry or to
        // none.
        Pending done = std::move(p);
        pending_.erase(pending_.begin() + std::ptrdiff_t(i));
        // The handlers may start new loads: they see the list without this one.
        if (done.callback) {
            if (!ok) {
                done.callback(nullptr, kNoFill);
                return true;
            }
            AdHandle ad = make(kind, done.unit_id);
            ad->request = done.request;
            ad->orientation = done.orientation;
            ad->status = Status::Loaded;
            // The local handle keeps the advertisement alive during the callback; if the callback
            // stores no copy, it is gone afterwards.
            done.callback(ad, "");
            return true;
        }
        // The lock succeeds because expired handles were skipped above, and it keeps the
        // advertisement alive while its handlers run.
        AdHandle ad = done.ad.lock();
        if (ok) {
            // A banner is on screen as soon as it has loaded.
            ad->status = kind == Kind::Banner ? Status::Showing : Status::Loaded;
            if (ad->events.loaded) ad->events.loaded();
        } else {
            // Set before the handler, so a retry that calls load from inside it keeps its Loading
            // status.
            ad->status = Status::Failed;
            if (ad->events.failed_to_load) ad->events.failed_to_load(kNoFill);
        }
        return true;
    }
    return false;
}

bool SimulatedAds::is_loaded(const AdHandle& ad) const { return ad && ad->status == Status::Loaded; }

void SimulatedAds::show(const AdHandle& given, std::function<void()> on_reward) {
    // Kept alive while its handlers run, even if they drop the game's handle.
    AdHandle ad = given;
    if (!serves_ || !ad || !full_screen(ad->kind)) return;
    if (ad->status != Status::Loaded) {
        // Covers an advertisement that is still loading, already showing, closed or destroyed; its
        // status stays as it was.
        if (ad->events.failed_to_show) ad->events.failed_to_show(kNotReady);
        return;
    }
    if (fail_next_show_[int(ad->kind)]) {
        // The flag works once and is used up only by a loaded advertisement. The status stays
        // Loaded, so the next show of the same handle can succeed.
        fail_next_show_[int(ad->kind)] = false;
        if (ad->events.failed_to_show) ad->events.failed_to_show("The ad failed to present.");
        return;
    }
    ad->status = Status::Showing;
    ad->shown_at = stamp();
    // Cleared for each showing, because a rewarded interstitial closed without its reward can be
    // shown again.
    ad->rewarded = false;
    ad->reward_callback = std::move(on_reward);
    if (ad->events.opening) ad->events.opening();
    if (ad->events.impression) ad->events.impression();
    if (ad->events.paid && (ad->kind == Kind::AppOpen || ad->kind == Kind::RewardedInterstitial))
        ad->events.paid("USD", 0);
}

void SimulatedAds::destroy(const AdHandle& given) {
    AdHandle ad = given;
    if (!ad) return;
    ad->status = Status::Destroyed;
    // Only loads tied to this handle are removed; those with a load callback belong to no handle
    // and stay pending. An expired entry locks to null and so never equals `ad`.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return !p.callback && p.ad.lock() == ad; }),
                   pending_.end());
}

// held_ keeps creation order, so the oldest one wins if two of a kind are showing.
AdHandle SimulatedAds::showing(Kind kind) const {
    for (const auto& w : held_)
        if (AdHandle ad = w.lock(); ad && ad->kind == kind && ad->status == Status::Showing) return ad;
    return nullptr;
}

bool SimulatedAds::reward(Kind kind) {
    if (kind != Kind::Rewarded && kind != Kind::RewardedInterstitial) return false;
    AdHandle ad = showing(kind);
    if (!ad || ad->rewarded) return false;
    // Set before the callbacks: a second reward in the same showing is refused, and a close made
    // from inside them already counts the reward as earned.
    ad->rewarded = true;
    if (kind == Kind::Rewarded && ad->events.earned_reward) ad->events.earned_reward();
    if (kind == Kind::RewardedInterstitial && ad->reward_callback) ad->reward_callback();
    return true;
}

bool SimulatedAds::close(Kind kind) {
    AdHandle ad = showing(kind);
    if (!ad || kind == Kind::Banner) return false;
    // A rewarded interstitial dismissed before its reward may be shown again.
    ad->status = kind == Kind::RewardedInterstitial && !ad->rewarded ? Status::Loaded : Status::Closed;
    // Runs after the status change, so a handler that loads or shows the same handle again does
    // not have its new status overwritten.
    if (ad->events.closed) ad->events.closed();
    return true;
}

Presence SimulatedAds::presence(Kind kind) const {
    Presence best = Presence::None;
    // Relies on Presence being declared from None up to Showing: with one interstitial loading and
    // another loaded, the result is Loaded.
    auto raise = [&best](Presence p) { best = std::max(best, p); };
    for (const auto& w : held_) {
        AdHandle ad = w.lock();
        if (!ad || ad->kind != kind) continue;
        if (ad->status == Status::Showing) raise(Presence::Showing);
        if (ad->status == Status::Loaded) raise(Presence::Loaded);
        if (ad->status == Status::Loading) raise(Presence::Loading);
    }
    // Loads with a callback have no Ad in held_ yet, so they are counted here; handle loads were
    // already seen through their Loading status.
    for (const auto& p : pending_)
        if (p.kind == kind && p.callback) raise(Presence::Loading);
    return best;
}

bool SimulatedAds::pausing() const {
    if (!pause_app_) return false;
    // Starts at 1 to skip Banner, the kind that is not full-screen.
    for (int k = 1; k < kKinds; ++k)
        if (showing(Kind(k))) return true;
    return false;
}

// `now` must come from the same clock as stamp(). The limit is inclusive: a load started at 10
// with `seconds` 2 counts from 12 on. Loads whose handle was dropped are ignored even while still
// queued.
bool SimulatedAds::load_pending_since(Kind kind, double now, double seconds) const {
    for (const auto& p : pending_)
        if (p.kind == kind && (p.callback || !p.ad.expired()) && now - p.started >= seconds) return true;
    return false;
}

}  // namespace eng::ads
