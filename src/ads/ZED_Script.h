// The advertising controller of the Android build and the native dialogs
// that go with it: the walkthrough offer, the rating question and the quit
// question. It keeps one advertisement of each kind loaded through the ads
// SDK of the platform (platform/ads.h), shows the interstitial at a limited
// rate after solved puzzles, one app-open advertisement a run, and puts the
// walkthrough video behind a rewarded advertisement.
//
// The start-up and the banner requests run on every build; the SDK serves
// only the Android build, so elsewhere nothing loads and nothing is shown.
#pragma once

#include <string>

#include "platform/ads.h"
#include "platform/script.h"
#include "platform/services.h"
#include "state/interfaces.h"

class Global;

// What the controller keeps for the whole run (one set per World).
struct ZED_statics {
    std::string app_open_id, banner_id, interestial_id, interestial_RV_id, Rewarded_video_id;
    bool walkthrough_enabled = false;
    bool Walthrough_Ad_Ready = false;
    bool ad_value = true;
};

class ZED_Script : public Ad_Controller {
public:
    ~ZED_Script() override;

    // Ad-unit ids (scene settings; the defaults are the SDK vendor's published test units).
    std::string android_app_open_ad = "ca-app-pub-3940256099942544/9257395921";
    std::string android_bta_ad = "ca-app-pub-3940256099942544/6300978111";
    std::string android_ita_ad = "ca-app-pub-3940256099942544/1033173712";
    std::string android_RV_ad = "ca-app-pub-3940256099942544/5224354917";
    std::string android_ita_RV_ad = "ca-app-pub-3940256099942544/5354046379";
    // The test device besides the simulator (32 upper-case hexadecimal digits).
    std::string test_device_id = "33BE2250B43518CCDA7DE426D04EE231";
    // The one targeting keyword of the app-open request.
    std::string targeting_keyword = "escape room game";
    // Host of the store whose app-details page the rating opens.
    std::string store_host = "play.google.com";
    // Seconds a loaded app-open advertisement may still be shown (4 hours), on the game clock.
    float APPOPEN_TIMEOUT = 4 * 3600;

    // Run-time state.
    eng::ads::AdHandle appOpenAd;
    double appOpenExpireTime = 0;  // game clock, seconds
    bool isShowingAppOpenAd = false;
    eng::ads::AdHandle bannerView;
    eng::ads::AdHandle interstitial;
    eng::ads::AdHandle rewardedAd;
    eng::ads::AdHandle rewardedInterstitialAd;

    ::Global* Global = nullptr;

    ZED_statics& statics() const;

    void on_create() override;
    void on_start() override;

    // Entry points used by the other scripts and the scene.
    void ShowBannerAds() override;
    void Hide_Banner_Ad();
    void ita_mid_call() override;
    void ShowRewardedAds() override;
    void Rating_Game() override;
    void Quit_fun() override;
    void Share_Game() {}
    void Destroy_Interstitial_Ad();
    void OpenAdInspector();
    void Walkthrough_Ad_Ready();
    void RV_Closed();

    // Delayed calls of the mid-game interstitial sequence.
    void final_app_ita();
    void final_ita_Ad();
    void ad_value_fun();

    // SDK callbacks (the first two may come on another thread).
    void HandleInitCompleteAction();
    void OnAppStateChanged(eng::ads::AppState state);

    bool IsAppOpenAdAvailable() const;
    void ShowAppOpenAd();
    void Reward_climed();

    static void describe(eng::TypeBuilder<ZED_Script>& t);

private:
    eng::ads::AdsSdk* sdk() const { return sdk_; }
    void RequestBanner();
    void RequestInterstitial();
    void ShowInterestialAds();
    void RequestAndLoadAppOpenAd();
    eng::ads::Request CreateAdRequest() const;
    void OnAppOpenAdLoad(const eng::ads::AdHandle& ad, const std::string& error);
    void Request_RV_Ad();
    void Request_RV_Ita_Ad();
    void adLoadCallback(const eng::ads::AdHandle& ad, const std::string& error);
    void ShowRewardedInterstitialAd();
    void userEarnedRewardCallback();
    void Show_Walkthrough_RewardedAds();
    void open_video();
    // Opens a native dialog; logs when the platform has none.
    void ask(eng::DialogRequest request);

    eng::ads::AdsSdk* sdk_ = nullptr;  // the platform's SDK, taken on the first frame
};
