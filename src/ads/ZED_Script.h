// The advertising controller of the Android build and the native dialogs
// that go with it: the walkthrough offer, the rating question and the quit
// question. This build carries no ads SDK, so no advertisement ever loads:
// the paths taken are the ones the game takes when none is ready (the
// walkthrough opens without an advertisement, the mid-game sequence shows
// only its loader overlay and requests a new interstitial).
#pragma once

#include <string>

#include "platform/script.h"
#include "platform/services.h"

class Global;

// What the controller keeps for the whole run (one set per World).
struct ZED_statics {
    std::string app_open_id, banner_id, interestial_id, interestial_RV_id, Rewarded_video_id;
    bool walkthrough_enabled = false;
    bool Walthrough_Ad_Ready = false;
    bool ad_value = true;
};

class ZED_Script : public eng::Script {
public:
    // Ad-unit ids (scene settings; the defaults are the SDK vendor's published test units).
    std::string android_app_open_ad = "ca-app-pub-3940256099942544/9257395921";
    std::string android_bta_ad = "ca-app-pub-3940256099942544/6300978111";
    std::string android_ita_ad = "ca-app-pub-3940256099942544/1033173712";
    std::string android_RV_ad = "ca-app-pub-3940256099942544/5224354917";
    std::string android_ita_RV_ad = "ca-app-pub-3940256099942544/5354046379";
    // Host of the store whose app-details page the rating opens.
    std::string store_host = "play.google.com";

    ::Global* Global = nullptr;

    ZED_statics& statics() const;

    void on_create() override;
    void on_start() override;

    // Entry points used by the other scripts.
    void ShowBannerAds();
    void Hide_Banner_Ad();
    void ita_mid_call();
    void ShowRewardedAds();
    void Rating_Game();
    void Quit_fun();
    void Share_Game() {}
    void Walkthrough_Ad_Ready();

    // Delayed calls of the mid-game interstitial sequence.
    void final_app_ita();
    void final_ita_Ad();
    void ad_value_fun();

    static void describe(eng::TypeBuilder<ZED_Script>& t);

private:
    void RequestBanner();
    void RequestInterstitial();
    void ShowInterestialAds();
    // A rewarded advertisement or rewarded interstitial is loaded (never, without an SDK).
    bool rewarded_ready() const { return false; }
    void open_video();
    // Opens a native dialog; logs when the platform has none.
    void ask(eng::DialogRequest request);
    bool banner_shown_ = false;
    bool interstitial_loading_ = false;
};
