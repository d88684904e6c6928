// The advertising controller and its native dialogs.
#include "ZED_Script.h"

#include <utility>

#include "platform/world.h"
#include "state/Global.h"

namespace ads = eng::ads;

namespace {

// A host name of letters, digits, dots and hyphens, as a store host setting must be.
bool host_name(const std::string& s) {
    // 253 characters is the longest a DNS name may be. The empty string is refused here, which
    // also makes the calls to front() valid.
    if (s.empty() || s.size() > 253 || s.front() == '.' || s.front() == '-') return false;
    // Anything that would end or alter the host part of an address is refused, such as a slash, a
    // colon, an @ or a space: "shop:80" fails at the colon. The plain ranges do not depend on the
    // locale.
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-'))
            return false;
    return true;
}

}  // namespace

// The flags and unit ids belong to the world, not to this object, so the read-outs in describe can
// get at them without a controller.
ZED_statics& ZED_Script::statics() const { return world().statics<ZED_statics>(); }

ZED_Script::~ZED_Script() {
    // No callback of the SDK may reach this controller once it is gone.
    if (sdk_) sdk_->detach();
}

// The leading :: is needed because the member Global hides the class of the same name in here.
void ZED_Script::on_create() { Global = ::Global::of(object()); }

void ZED_Script::on_start() {
    Global = ::Global::of(object());
    sdk_ = world().services().ads;
    // Without an SDK the controller stays usable for its dialogs, which is why the methods below
    // test sdk_ for themselves.
    if (!sdk_) {
        world().log().warning("ZED_Script: this platform has no ads SDK; no advertisement is requested");
        return;
    }
    sdk_->set_pause_app_during_full_screen(true);
    ads::RequestConfiguration configuration;
    configuration.child_directed = ads::ChildDirected::Unspecified;
    configuration.test_device_ids = {"SIMULATOR", test_device_id};
    // Set before initialize, because the completion callback starts the first requests and they
    // should already fall under this configuration.
    sdk_->set_request_configuration(configuration);
    sdk_->initialize([this] { HandleInitCompleteAction(); });
    sdk_->subscribe_app_state([this](ads::AppState state) { OnAppStateChanged(state); });
}

// The SDK may call this on a thread of its own: everything, the log line too,
// is handed to the frame thread, where the scene and the log live.
void ZED_Script::HandleInitCompleteAction() {
    sdk_->run_on_next_frame([this] {
        eng::Log& log = world().log();
        log.info("Initialization complete.");
        log.info("Ad_load Started.");
        // The four kinds load independently of each other. The banner is not among them; it is
        // requested when ShowBannerAds is called.
        RequestInterstitial();
        RequestAndLoadAppOpenAd();
        Request_RV_Ad();
        Request_RV_Ita_Ad();
    });
}

void ZED_Script::OnAppStateChanged(ads::AppState state) {
    // The state is captured by value, since this call has returned by the time the lambda runs.
    // Coming to the foreground shows an app-open ad only if one is loaded, unexpired and not
    // already showing.
    sdk_->run_on_next_frame([this, state] {
        world().log().info(std::string("App State is ") + ads::app_state_name(state));
        if (state == ads::AppState::Foreground) ShowAppOpenAd();
    });
}

// The request is taken by value and moved on. Without a dialog service it is dropped, and none of
// its button callbacks is run from here.
void ZED_Script::ask(eng::DialogRequest request) {
    eng::Dialogs* dialogs = world().services().dialogs;
    if (!dialogs) {
        world().log().warning("dialog \"" + request.title + "\": this platform has no dialogs to ask with");
        return;
    }
    dialogs->show(std::move(request));
}

// ---- banner -----------------------------------------------------------------------

void ZED_Script::ShowBannerAds() {
    // The old banner has to go first: RequestBanner overwrites the handle, and the previous view
    // could then no longer be destroyed through it.
    Hide_Banner_Ad();
    RequestBanner();
}

void ZED_Script::Hide_Banner_Ad() {
    // Makes a repeated call harmless, and lets ShowBannerAds call this when no banner exists yet.
    if (!bannerView) return;
    if (sdk_) sdk_->destroy(bannerView);
    bannerView.reset();
}

void ZED_Script::RequestBanner() {
    // The id is recorded before the SDK test, so the banner_id read-out is filled even where no ad
    // can be requested. The other request methods follow the same order.
    statics().banner_id = android_bta_ad;
    if (!sdk_) return;
    bannerView = sdk_->create_banner(statics().banner_id, ads::AdSize{320, 50}, ads::AdPosition::Top);
    sdk_->load(bannerView, ads::empty_request());
    world().log().info("showing...banner");
}

// ---- interstitial -----------------------------------------------------------------

void ZED_Script::RequestInterstitial() {
    statics().interestial_id = android_ita_ad;
    if (!sdk_) return;
    // Replaces the held handle at once, before the new ad has loaded; ShowInterestialAds therefore
    // asks is_loaded and does not rely on the handle alone.
    interstitial = sdk_->create_interstitial(statics().interestial_id);
    eng::Log& log = world().log();
    interstitial->events.loaded = [&log] { log.info("HandleAdLoaded event received"); };
    interstitial->events.failed_to_load = [this](const std::string&) { RequestInterstitial(); };
    interstitial->events.opening = [&log] { log.info("HandleAdOpening event received"); };
    // A fresh one is loading after every showing.
    interstitial->events.closed = [this] { RequestInterstitial(); };
    // Loading starts only after the handlers are set, so that no event can arrive before there is
    // something to receive it.
    sdk_->load(interstitial, ads::empty_request());
    log.info("load....itaaaa");
}

void ZED_Script::ShowInterestialAds() {
    if (!sdk_) return;
    // Of the three outcomes only a loaded ad is shown. The other two just start a request, and a
    // later call has to do the showing.
    if (!interstitial) {
        world().log().info("req...ita...1111");
        RequestInterstitial();
        return;
    }
    if (sdk_->is_loaded(interstitial)) {
        sdk_->show(interstitial);
        return;
    }
    // The unloaded one is replaced, not shown.
    world().log().info("request...ita...0000" + interstitial->text());
    RequestInterstitial();
}

void ZED_Script::Destroy_Interstitial_Ad() {
    // With nothing held, this does not start a request either. Otherwise the old ad is destroyed
    // and its replacement begins loading straight away.
    if (!interstitial) return;
    if (sdk_) sdk_->destroy(interstitial);
    interstitial.reset();
    RequestInterstitial();
}

// ---- mid-game interstitial --------------------------------------------------------

void ZED_Script::ita_mid_call() {
    // ad_value is the gate that spaces these ads out. A call at time 0 closes it, final_app_ita
    // follows at 3, final_ita_Ad shows the interstitial at 6, and ad_value_fun opens the gate
    // again at 240. Calls in between return here without effect.
    if (!statics().ad_value || world().services().platform != eng::PlatformKind::Android) return;
    if (Global) Global->show("Ad_Loader", true);
    // The method is named by a string that matches its registration in describe; rename the two
    // together.
    invoke("final_app_ita", 3);
    statics().ad_value = false;
    // On the game clock: the pause runs while the game runs.
    invoke("ad_value_fun", 240);
}

void ZED_Script::final_app_ita() {
    // The loader is already up when ita_mid_call leads here, but this method is also registered by
    // itself and so has to show it too.
    if (Global) Global->show("Ad_Loader", true);
    invoke("final_ita_Ad", 3);
}

void ZED_Script::final_ita_Ad() {
    // Hidden before the ad is tried, so the loader does not stay on screen when no interstitial is
    // ready.
    if (Global) Global->show("Ad_Loader", false);
    ShowInterestialAds();
}

void ZED_Script::ad_value_fun() { statics().ad_value = true; }

// ---- app-open -----------------------------------------------------------------------

ads::Request ZED_Script::CreateAdRequest() const { return ads::request_with_keyword(targeting_keyword); }

void ZED_Script::RequestAndLoadAppOpenAd() {
    statics().app_open_id = android_app_open_ad;
    if (!sdk_) return;
    // No handle exists until the load ends; OnAppOpenAdLoad then receives either the ad or an
    // error text.
    sdk_->load_app_open(statics().app_open_id, ads::Orientation::Landscape, CreateAdRequest(),
                        [this](ads::AdHandle ad, const std::string& error) { OnAppOpenAdLoad(ad, error); });
}

void ZED_Script::OnAppOpenAdLoad(const ads::AdHandle& ad, const std::string& error) {
    eng::Log& log = world().log();
    // Either sign of failure is enough. The function returns before touching appOpenAd, so an ad
    // that is already held stays in place.
    if (!ad || !error.empty()) {
        log.info("App Open ad failed to load with error: " + error);
        return;
    }
    log.info("App Open ad loaded. Please background the app and return.");
    appOpenAd = ad;
    // The expiry is measured on the world's clock from the moment of loading: with a timeout of
    // 100, an ad loaded at 20 can be shown until just before 120.
    appOpenExpireTime = world().time() + double(APPOPEN_TIMEOUT);
    // Tries to show the ad as soon as it arrives, without waiting for the next return to the
    // foreground.
    ShowAppOpenAd();
}

bool ZED_Script::IsAppOpenAdAvailable() const {
    // All three must hold. The time test is strict, so an ad counts as expired at the exact moment
    // of appOpenExpireTime.
    return !isShowingAppOpenAd && appOpenAd && world().time() < appOpenExpireTime;
}

void ZED_Script::ShowAppOpenAd() {
    if (!IsAppOpenAdAvailable() || !sdk_) return;
    eng::Log& log = world().log();
    // Shared by dismissal and failure to show, since both end the ad's single use: the flag is
    // lowered, the ad destroyed and the handle released. Another showing then needs a new load.
    auto clean_up = [this] {
        isShowingAppOpenAd = false;
        if (appOpenAd && sdk_) sdk_->destroy(appOpenAd);
        appOpenAd.reset();
    };
    ads::AdEvents& e = appOpenAd->events;
    e.closed = [&log, clean_up] {
        log.info("App Open ad dismissed.");
        clean_up();
    };
    e.failed_to_show = [&log, clean_up](const std::string& message) {
        log.info("App Open ad failed to present with error: " + message);
        clean_up();
    };
    e.opening = [&log] { log.info("App Open ad opened."); };
    e.impression = [&log] { log.info("App Open ad recorded an impression."); };
    e.paid = [&log](const std::string& currency, int64_t value) {
        log.info(std::string("App Open ad received a paid event.") + " (currency: " + currency +
                 ", value: " + std::to_string(value));
    };
    // Raised before show, so that a foreground event during the showing cannot start a second one.
    // It also keeps the order right if show fails at once: clean_up then lowers the flag after it
    // was raised, not before.
    isShowingAppOpenAd = true;
    sdk_->show(appOpenAd);
}

// ---- rewarded advertisements ----------------------------------------------------------

void ZED_Script::Request_RV_Ad() {
    statics().Rewarded_video_id = android_RV_ad;
    if (!sdk_) return;
    rewardedAd = sdk_->create_rewarded(statics().Rewarded_video_id);
    eng::Log& log = world().log();
    ads::AdEvents& e = rewardedAd->events;
    e.loaded = [&log] { log.info("HandleRewardedAdLoaded event received"); };
    // A failed load is not retried here, unlike the interstitial. The next request comes from the
    // closed event, from Show_Walkthrough_RewardedAds or from RV_Closed.
    e.failed_to_load = [](const std::string&) {};
    e.opening = [&log] { log.info("HandleRewardedAdOpening event received"); };
    e.failed_to_show = [&log](const std::string& message) {
        log.info("HandleRewardedAdFailedToShow event received with message: " + message);
    };
    // The reward hangs on this event and not on closing, so an ad that is closed early unlocks
    // nothing.
    e.earned_reward = [this] { Reward_climed(); };
    // Closing starts the next load whether or not the reward was earned.
    e.closed = [this, &log] {
        log.info("HandleRewardedAdClosed event received");
        Request_RV_Ad();
    };
    sdk_->load(rewardedAd, ads::empty_request());
    log.info("Request..RV");
}

void ZED_Script::Request_RV_Ita_Ad() {
    statics().interestial_RV_id = android_ita_RV_ad;
    if (!sdk_) return;
    sdk_->load_rewarded_interstitial(
        statics().interestial_RV_id, ads::empty_request(),
        [this](ads::AdHandle ad, const std::string& error) { adLoadCallback(ad, error); });
}

void ZED_Script::adLoadCallback(const ads::AdHandle& ad, const std::string& error) {
    // On an error the held one, if any, stays.
    if (!ad || !error.empty()) return;
    // The handle is set only after a successful load, so holding one means that it is loaded; the
    // callers test the handle and nothing more.
    rewardedInterstitialAd = ad;
    ads::AdEvents& e = ad->events;
    e.failed_to_show = [](const std::string&) {};
    e.opening = [] {};
    e.closed = [] {};
    e.paid = [](const std::string&, int64_t) {};
}

void ZED_Script::ShowRewardedInterstitialAd() {
    // With none held, this only requests one; it is not shown when it arrives, and the caller has
    // to ask again.
    if (!rewardedInterstitialAd) {
        Request_RV_Ita_Ad();
        return;
    }
    // The reward comes through the callback passed to show, not through the ad's events as it does
    // for rewardedAd.
    if (sdk_) sdk_->show(rewardedInterstitialAd, [this] { userEarnedRewardCallback(); });
}

void ZED_Script::userEarnedRewardCallback() {
    world().log().info("RV_ita_Ad..come1111");
    // The used ad stays in rewardedInterstitialAd until this new load succeeds and adLoadCallback
    // replaces it.
    Request_RV_Ita_Ad();
    Reward_climed();
}

void ZED_Script::Show_Walkthrough_RewardedAds() {
    // The rewarded ad is preferred. If it is not loaded, the rewarded interstitial takes its place
    // and a fresh rewarded ad is requested for next time.
    if (rewardedAd && sdk_ && sdk_->is_loaded(rewardedAd)) {
        sdk_->show(rewardedAd);
        return;
    }
    ShowRewardedInterstitialAd();
    Request_RV_Ad();
}

void ZED_Script::Reward_climed() {
    // Nothing in these methods clears the flag again. From here on ShowRewardedAds offers the
    // video without an ad, and Walkthrough_Ad_Ready and RV_Closed do nothing.
    statics().walkthrough_enabled = true;
    open_video();
}

void ZED_Script::open_video() {
    if (!Global) return;
    // The address goes through the platform's http/https check like every other.
    Global->open_address("https://" + Global->youtube);
}

void ZED_Script::Walkthrough_Ad_Ready() {
    // The flag is spelled Walthrough_Ad_Ready, without the k, and so differs from this method's
    // name. It is set only while the walkthrough is still locked.
    if (!statics().walkthrough_enabled) statics().Walthrough_Ad_Ready = true;
}

void ZED_Script::RV_Closed() {
    // Once the reward has been earned, closing the ad needs no apology. Otherwise a new ad is
    // requested and the player is told why no video opened.
    if (statics().walkthrough_enabled) return;
    Request_RV_Ad();
    statics().Walthrough_Ad_Ready = false;
    eng::Log& log = world().log();
    ask(eng::one_button_dialog("Sorry", "Watch a ad complete to see walkthrough", "Ok",
                               [&log] { log.info("OK Button pressed"); }));
}

// ---- the walkthrough dialog ----------------------------------------------------------

void ZED_Script::ShowRewardedAds() {
    if (world().services().platform != eng::PlatformKind::Android) return;
    eng::Log& log = world().log();
    // The rewarded ad has to be asked whether it is loaded, because its handle exists from the
    // request on. The rewarded interstitial is held only once loaded.
    bool ready = (rewardedAd && sdk_ && sdk_->is_loaded(rewardedAd)) || rewardedInterstitialAd;
    auto neutral = [&log] { log.info("Empty Button pressed"); };
    auto decline = [&log] { log.info("No Button pressed"); };
    // The ad is put before the video only if one can be shown and the walkthrough is still locked.
    // In every other case, also when no ad is ready, the second dialog opens the video directly.
    if (ready && !statics().walkthrough_enabled) {
        ask(eng::three_button_dialog(
            "Watch Walkthrough", "Are you ready to watch an ad completely to see a video?", "Watch", "",
            "No, thanks",
            [this, &log] {
                Show_Walkthrough_RewardedAds();
                log.info("Watch Button pressed");
            },
            neutral, decline));
        return;
    }
    ask(eng::three_button_dialog(
        "Need Help", "Watch our Walkthrough for this Game", "Watch", "", "No, thanks",
        [this, &log] {
            open_video();
            log.info("Watch Button pressed");
        },
        neutral, decline));
}

// ---- ad inspector -----------------------------------------------------------------------

void ZED_Script::OpenAdInspector() {
    eng::Log& log = world().log();
    log.info("Open ad Inspector.");
    if (!sdk_) return;
    // The callback reports both outcomes; an empty error text means that the inspector opened.
    sdk_->open_ad_inspector([&log](const std::string& error) {
        if (!error.empty())
            log.info("ad Inspector failed to open with error: " + error);
        else
            log.info("Ad Inspector opened successfully.");
    });
}

// ---- rating and quit --------------------------------------------------------------

void ZED_Script::Rating_Game() {
    eng::Log& log = world().log();
    ask(eng::three_button_dialog(
        "Like this game?", "Please rate to support future updates!", "Rate app", "later", "No, thanks",
        [this, &log] {
            // The setting is checked when the button is pressed, not when the dialog opens, so the
            // value in force at that moment counts.
            if (!host_name(store_host)) {
                // The quoted setting is cut to 80 characters to keep a long value from flooding
                // the log.
                log.warning("ZED_Script: the store host setting \"" + store_host.substr(0, 80) +
                            "\" is not a host name; no store page opens");
            } else {
                std::string url =
                    "https://" + store_host + "/store/apps/details?id=" + world().services().app_id;
                // Global is preferred because its open_address is the route the other addresses
                // take. The platform's opener is used only without a Global, and with neither the
                // press is just logged.
                if (Global)
                    Global->open_address(url);
                else if (world().services().open_url)
                    world().services().open_url(url);
            }
            // Logged for each press, also when the host was refused and no page opened.
            log.info("Rate Button pressed");
        },
        [&log] { log.info("Later Button pressed"); }, [&log] { log.info("No Button pressed"); }));
}

void ZED_Script::Quit_fun() {
    // The button callbacks capture the services and not this, so they do not need the controller
    // to be alive when the player answers.
    eng::Services& services = world().services();
    ask(eng::three_button_dialog(
        "Exit Game", "Do you really want to exit?", "Yes", "", "No",
        [&services] {
            // Nothing to save: the game saves as it goes.
            if (services.quit)
                services.quit();
            else
                services.quit_requested = true;
            services.log.info("Yes Button pressed");
        },
        [&services] { services.log.info("Later Button pressed"); },
        [&services] { services.log.info("No Button pressed"); }));
}

void ZED_Script::describe(eng::TypeBuilder<ZED_Script>& t) {
    // The names registered here are what scenes and by-name calls use, so changing one breaks
    // every scene or string that mentions it.
    t.field("android_app_open_ad", &ZED_Script::android_app_open_ad);
    t.field("android_bta_ad", &ZED_Script::android_bta_ad);
    t.field("android_ita_ad", &ZED_Script::android_ita_ad);
    t.field("android_RV_ad", &ZED_Script::android_RV_ad);
    t.field("android_ita_RV_ad", &ZED_Script::android_ita_RV_ad);
    t.field("test_device_id", &ZED_Script::test_device_id);
    t.field("targeting_keyword", &ZED_Script::targeting_keyword);
    t.field("store_host", &ZED_Script::store_host);
    t.field("APPOPEN_TIMEOUT", &ZED_Script::APPOPEN_TIMEOUT);
    t.field("isShowingAppOpenAd", &ZED_Script::isShowingAppOpenAd);
    t.method("ShowBannerAds", &ZED_Script::ShowBannerAds);
    t.method("Hide_Banner_Ad", &ZED_Script::Hide_Banner_Ad);
    t.method("ita_mid_call", &ZED_Script::ita_mid_call);
    t.method("ShowRewardedAds", &ZED_Script::ShowRewardedAds);
    t.method("Rating_Game", &ZED_Script::Rating_Game);
    t.method("Quit_fun", &ZED_Script::Quit_fun);
    t.method("Share_Game", &ZED_Script::Share_Game);
    t.method("Destroy_Interstitial_Ad", &ZED_Script::Destroy_Interstitial_Ad);
    t.method("OpenAdInspector", &ZED_Script::OpenAdInspector);
    t.method("Walkthrough_Ad_Ready", &ZED_Script::Walkthrough_Ad_Ready);
    t.method("RV_Closed", &ZED_Script::RV_Closed);
    // These three are registered because ita_mid_call and final_app_ita schedule them by name.
    t.method("final_app_ita", &ZED_Script::final_app_ita);
    t.method("final_ita_Ad", &ZED_Script::final_ita_Ad);
    t.method("ad_value_fun", &ZED_Script::ad_value_fun);
    // The shared read-outs take the world instead of a controller and fetch the value at each
    // call, so they give the current state and cannot change it.
    t.shared_read_out("walkthrough_enabled",
                      [](eng::World& w) { return w.statics<ZED_statics>().walkthrough_enabled; });
    t.shared_read_out("ad_value", [](eng::World& w) { return w.statics<ZED_statics>().ad_value; });
    t.shared_read_out("banner_id", [](eng::World& w) { return w.statics<ZED_statics>().banner_id; });
    t.shared_read_out("interestial_id",
                      [](eng::World& w) { return w.statics<ZED_statics>().interestial_id; });
}
