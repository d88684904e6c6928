// The advertising controller and its native dialogs.
#include "ZED_Script.h"

#include <utility>

#include "platform/world.h"
#include "state/Global.h"

ZED_statics& ZED_Script::statics() const { return world().statics<ZED_statics>(); }

void ZED_Script::on_create() { Global = ::Global::of(object()); }

void ZED_Script::on_start() {
    Global = ::Global::of(object());
    // The ads SDK would be initialised here; this build has none, so the
    // advertisements it would request never load.
}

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
    Hide_Banner_Ad();
    RequestBanner();
}

void ZED_Script::Hide_Banner_Ad() { banner_shown_ = false; }

void ZED_Script::RequestBanner() {
    statics().banner_id = android_bta_ad;
    banner_shown_ = true;
    world().log().info("showing...banner");
}

// ---- mid-game interstitial --------------------------------------------------------

void ZED_Script::ita_mid_call() {
    if (!statics().ad_value || world().services().platform != eng::PlatformKind::Android) return;
    if (Global) Global->show("Ad_Loader", true);
    invoke("final_app_ita", 3);
    statics().ad_value = false;
    invoke("ad_value_fun", 240);
}

void ZED_Script::final_app_ita() {
    if (Global) Global->show("Ad_Loader", true);
    invoke("final_ita_Ad", 3);
}

void ZED_Script::final_ita_Ad() {
    if (Global) Global->show("Ad_Loader", false);
    ShowInterestialAds();
}

void ZED_Script::ad_value_fun() { statics().ad_value = true; }

void ZED_Script::RequestInterstitial() {
    statics().interestial_id = android_ita_ad;
    interstitial_loading_ = true;
    world().log().info("load....itaaaa");
}

void ZED_Script::ShowInterestialAds() {
    // Without an SDK no interstitial ever exists: request one, as the game does
    // whenever it finds none.
    world().log().info("req...ita...1111");
    RequestInterstitial();
}

// ---- walkthrough ------------------------------------------------------------------

void ZED_Script::open_video() {
    if (Global) Global->open_address("https://" + Global->youtube);
}

void ZED_Script::Walkthrough_Ad_Ready() {
    if (!statics().walkthrough_enabled) statics().Walthrough_Ad_Ready = true;
}

void ZED_Script::ShowRewardedAds() {
    if (world().services().platform != eng::PlatformKind::Android) return;
    eng::Log& log = world().log();
    eng::DialogRequest request;
    if (rewarded_ready() && !statics().walkthrough_enabled) {
        request.title = "Watch Walkthrough";
        request.message = "Are you ready to watch an ad completely to see a video?";
    } else {
        request.title = "Need Help";
        request.message = "Watch our Walkthrough for this Game";
    }
    request.buttons = {"Watch", "", "No, thanks"};
    request.on_button = [this, &log](int button) {
        if (button == 0) {
            // No advertisement is ever ready here, so "Watch" opens the video directly.
            open_video();
            log.info("Watch Button pressed");
        } else if (button == 1) {
            log.info("Empty Button pressed");
        } else {
            log.info("No Button pressed");
        }
    };
    ask(std::move(request));
}

// ---- rating and quit --------------------------------------------------------------

void ZED_Script::Rating_Game() {
    eng::Log& log = world().log();
    eng::DialogRequest request;
    request.title = "Like this game?";
    request.message = "Please rate to support future updates!";
    request.buttons = {"Rate app", "later", "No, thanks"};
    request.on_button = [this, &log](int button) {
        if (button == 0) {
            std::string url = "https://" + store_host + "/store/apps/details?id=" + world().services().app_id;
            if (Global)
                Global->open_address(url);
            else if (world().services().open_url)
                world().services().open_url(url);
            log.info("Rate Button pressed");
        } else if (button == 1) {
            log.info("Later Button pressed");
        } else {
            log.info("No Button pressed");
        }
    };
    ask(std::move(request));
}

void ZED_Script::Quit_fun() {
    eng::Services& services = world().services();
    eng::DialogRequest request;
    request.title = "Exit Game";
    request.message = "Do you really want to exit?";
    request.buttons = {"Yes", "", "No"};
    request.on_button = [&services](int button) {
        if (button == 0) {
            // Nothing to save: the game saves as it goes.
            if (services.quit)
                services.quit();
            else
                services.quit_requested = true;
            services.log.info("Yes Button pressed");
        } else if (button == 1) {
            services.log.info("Later Button pressed");
        } else {
            services.log.info("No Button pressed");
        }
    };
    ask(std::move(request));
}

void ZED_Script::describe(eng::TypeBuilder<ZED_Script>& t) {
    t.field("android_app_open_ad", &ZED_Script::android_app_open_ad);
    t.field("android_bta_ad", &ZED_Script::android_bta_ad);
    t.field("android_ita_ad", &ZED_Script::android_ita_ad);
    t.field("android_RV_ad", &ZED_Script::android_RV_ad);
    t.field("android_ita_RV_ad", &ZED_Script::android_ita_RV_ad);
    t.field("store_host", &ZED_Script::store_host);
    t.method("ShowBannerAds", &ZED_Script::ShowBannerAds);
    t.method("Hide_Banner_Ad", &ZED_Script::Hide_Banner_Ad);
    t.method("ita_mid_call", &ZED_Script::ita_mid_call);
    t.method("ShowRewardedAds", &ZED_Script::ShowRewardedAds);
    t.method("Rating_Game", &ZED_Script::Rating_Game);
    t.method("Quit_fun", &ZED_Script::Quit_fun);
    t.method("Share_Game", &ZED_Script::Share_Game);
    t.method("Walkthrough_Ad_Ready", &ZED_Script::Walkthrough_Ad_Ready);
    t.method("final_app_ita", &ZED_Script::final_app_ita);
    t.method("final_ita_Ad", &ZED_Script::final_ita_Ad);
    t.method("ad_value_fun", &ZED_Script::ad_value_fun);
}
