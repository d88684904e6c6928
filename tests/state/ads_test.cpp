// The ad controller on the simulated ads SDK, its dialogs and the mid-game
// loader overlay; the Android game-complete page, the dialog test panel, the
// screen capture's scale and the push start-up. Where a test drives the SDK it
// does so with the automation driver's commands, as the scripts in tests/ads do.
#include "ads/ZED_Script.h"
#include "device/device_scripts.h"
#include "game_fixture.h"
#include "platform/driver.h"
#include "platform/push.h"
#include "platform/screenshot.h"
#include "scene/MyScreenShot.h"

namespace {

// Tests call start(), or build game themselves when they need PlayOptions, then act through zed()
// or drive(). dir belongs to the fixture and not to the game, so a second Game made in the same
// test starts from the folder the first one used.
struct AdsTest : ::testing::Test {
    DataFolder dir;
    std::unique_ptr<Game> game;
    // make_unique builds the new Game before the assignment destroys the old one. A test that
    // starts twice therefore calls game.reset() first, so that two games are never alive on the
    // same folder.
    void start(eng::PlatformKind platform) {
        game = std::make_unique<Game>(dir.path, platform);
        game->frames(2);
    }
    ZED_Script& zed() { return static_cast<ZED_Script&>(*game->g().ZED_Script); }
    // Queues the label that a later dialog will press. It has to be queued before the frames in
    // which the dialog is answered; a dialog that finds the queue empty logs "no scripted answer".
    void answer(const char* label) { game->services.dialogs->scripted_answers.push_back(label); }
    // Plays driver commands against the running game.
    void drive(const std::string& script) {
        // Made on first use, because the world exists only once a game has been started. The
        // driver is bound to the world of that moment, while the lambda looks up game at every
        // frame, so a test that replaces its game after drive() must reset the driver too.
        if (!driver)
            driver =
                std::make_unique<eng::Driver>(*game->world, hooks, [this] { return game->engine.frame(); });
        eng::DriverResult r = driver->run_text(script);
        // A failed script is reported with the driver's message but does not end the test, so the
        // checks after it still run on whatever state the script left.
        EXPECT_TRUE(r.ok) << r.message;
    }
    // Drops the driver while the game it refers to is still alive.
    void TearDown() override { driver.reset(); }
    eng::GameHooks hooks = game::hooks(ESCAPE_ASSET_DIR);
    std::unique_ptr<eng::Driver> driver;
};

// The number lock and the all-in-one puzzle call ita_mid_call when they open;
// the tests call it where a solve would.
TEST_F(AdsTest, TwoSolvesWithin240SecondsShowOneInterstitial) {
    start(eng::PlatformKind::Android);
    // The load is completed by hand: an interstitial stays in the loading state until the script
    // says how its request ended.
    drive("sdk init\nframes 1\nsdk load interstitial ok\nexpect ad interstitial loaded");
    zed().ita_mid_call();
    // The waits of 5.9 s and then 0.2 s bracket the overlay's 6 s: it is still up at 5.9 with the
    // advertisement held back, and at 6.1 it has gone and the advertisement is showing.
    drive(R"(expect active Canvas/Ad_Loader
wait 5.9
expect active Canvas/Ad_Loader
expect ad interstitial loaded
wait 0.2
expect inactive Canvas/Ad_Loader
expect ad interstitial showing
expect log HandleAdOpening event received
wait 10
sdk close interstitial
expect ad interstitial loading)");
    // While the advertisement was up the game stood still: 6.1 s of the 240 have run.
    zed().ita_mid_call();
    // 6.1 + 233.8 = 239.9 s since the first call, just short of the pause. The new interstitial is
    // loaded first, so the refusal that follows can only come from the time and not from a missing
    // advertisement.
    drive("expect inactive Canvas/Ad_Loader\nsdk load interstitial ok\nwait 233.8");
    zed().ita_mid_call();
    // Brings the sum to 240.1 s, so the next call is the first one allowed again.
    drive("expect inactive Canvas/Ad_Loader\nwait 0.2");
    zed().ita_mid_call();
    drive("expect active Canvas/Ad_Loader\nwait 6.1\nexpect ad interstitial showing");
}

TEST_F(AdsTest, ASolveWithNoInterstitialLoadedShowsOnlyTheOverlayAndRequestsAnew) {
    start(eng::PlatformKind::Android);
    // The request is deliberately left pending, so the overlay runs its 6 s with nothing to show
    // at the end.
    drive("sdk init\nframes 1\nexpect ad interstitial loading");
    zed().ita_mid_call();
    drive(R"(wait 6.1
expect inactive Canvas/Ad_Loader
expect log request...ita...0000
expect log load....itaaaa
expect ad interstitial loading
sdk load interstitial ok)");
    // The first, unloaded request was replaced: only one load was pending.
    drive("expect ad interstitial loaded");
    // complete_load returns false when no request of that kind is waiting. Had the replaced
    // request been left alive, this call would have found it and returned true.
    EXPECT_FALSE(game->services.simulated_ads->complete_load(eng::ads::Kind::Interstitial, true));
    zed().ita_mid_call();  // the 240 s pause still runs
    // The pause counts from the first call even though that call showed no advertisement. Waiting
    // 7 s outlasts a 6 s overlay, so a show started by mistake would have taken the interstitial
    // out of the loaded state.
    drive("expect inactive Canvas/Ad_Loader\nwait 7\nexpect ad interstitial loaded");
}

TEST_F(AdsTest, AFailedInterstitialIsRequestedAgainAtOnce) {
    start(eng::PlatformKind::Android);
    drive(
        "sdk init\nframes 1\nsdk load interstitial fail\nexpect ad interstitial loading\nsdk load "
        "interstitial fail\n"
        "sdk load interstitial ok\nexpect ad interstitial loaded");
    // One request at the start and one after each of the two failures make three; the load that
    // succeeds adds none. No frame runs between the script's commands, so a retry put off to a
    // later frame would fail here.
    EXPECT_EQ(game->log_count("load....itaaaa"), 3);
}

TEST_F(AdsTest, ARewardedAdvertisementClosedBeforeItsRewardGrantsNothingAndLeavesTheGamePlayable) {
    start(eng::PlatformKind::Android);
    game->start_new_game();
    // The rewarded interstitial is made to fail so that the plain rewarded advertisement is the
    // one ready to be offered.
    drive("sdk init\nframes 1\nsdk load rewarded ok\nsdk load rewarded-interstitial fail");
    answer("Watch");
    zed().ShowRewardedAds();
    // Closing without a reward must request the next advertisement, open no video and give the
    // mouse back to the game.
    drive(R"(frames 1
expect log dialog: Watch Walkthrough: pressed Watch
expect ad rewarded showing
sdk close rewarded
expect ad rewarded loading
frames 1
expect no-log open url:
expect state mouse_enabled true)");
    EXPECT_FALSE(zed().statics().walkthrough_enabled);
    // Nothing ready now: the next press offers the video directly.
    answer("Watch");
    // The rewarded advertisement is loading again after the close, so this press gets the "Need
    // Help" dialog instead of "Watch Walkthrough", and its Watch answer opens the address with no
    // advertisement in between.
    zed().ShowRewardedAds();
    drive("frames 1\nexpect log dialog: Need Help: pressed Watch\nexpect log open url:");
}

TEST_F(AdsTest, TheBannerPlaceholdersFollowTheBuild) {
    for (auto platform : {eng::PlatformKind::Android, eng::PlatformKind::Desktop, eng::PlatformKind::Web}) {
        SCOPED_TRACE(eng::platform_name(platform));
        // The old game goes first, since start() would otherwise build the next one while this one
        // still runs.
        game.reset();
        start(platform);
        bool android = platform == eng::PlatformKind::Android;
        EXPECT_EQ(game->active("Canvas/Title/title_banner"), !android);
        // Switched on or off itself: the bar is hidden while the title is up.
        EXPECT_EQ(game->find("Canvas/inventory/Android_banner")->active_self(), !android);
        // The Android build shows no placeholder, so there is no close button to click.
        if (android) continue;
        game->click("Canvas/Title/title_banner/close");
        EXPECT_FALSE(game->active("Canvas/Title/title_banner"));
        // Closing the title's bar must leave the inventory's bar switched on; the two are closed
        // separately.
        EXPECT_TRUE(game->find("Canvas/inventory/Android_banner")->active_self());
    }
}

TEST_F(AdsTest, AnAppOpenAdvertisementThatFailsToPresentEndsTheCycleAndLeavesTheGamePlayable) {
    start(eng::PlatformKind::Android);
    drive("sdk init\nframes 1");
    // Armed before the load, because an app-open advertisement is presented as soon as its load
    // succeeds. Set afterwards, the failure would come too late for this show.
    game->services.simulated_ads->fail_next_show(eng::ads::Kind::AppOpen);
    // Sending the app to the background and back would be the next occasion to present an
    // advertisement; none may open there, and the clicks then prove that a new game can still be
    // started.
    drive(R"(sdk load app-open ok
expect log App Open ad failed to present with error: The ad failed to present.
expect ad app-open none
sdk app background
sdk app foreground
frames 1
expect no-log App Open ad opened.
expect state mouse_enabled true
click Canvas/Title/Play_Page/Play
click Canvas/Title/inst/Start
wait 0.5
expect active Canvas/Bg1)");
    // Both the flag and the handle must be cleared. A flag left set would claim that an
    // advertisement is still up after it failed to appear.
    EXPECT_FALSE(zed().isShowingAppOpenAd);
    EXPECT_FALSE(zed().appOpenAd);
}

// The entry points that only the scene or a later caller uses.
TEST_F(AdsTest, TheControllersOtherEntryPointsActOnTheirAdvertisements) {
    start(eng::PlatformKind::Android);
    game->start_new_game();
    // The banner can show here because start_new_game has already left the title for a room.
    drive("sdk init\nframes 1\nsdk load banner ok\nexpect ad banner showing\nsdk load interstitial ok");
    zed().Hide_Banner_Ad();
    drive("expect ad banner none");
    // A handle of the test's own, because the controller requests a new interstitial straight
    // after the destroy and its member no longer leads to the old one.
    eng::ads::AdHandle old = zed().interstitial;
    zed().Destroy_Interstitial_Ad();
    EXPECT_EQ(old->status, eng::ads::Status::Destroyed);
    drive("expect ad interstitial loading");
    // Sets the flag so that the later check shows RV_Closed clearing it; without this step that
    // check could pass on a flag that was never set.
    zed().Walkthrough_Ad_Ready();
    EXPECT_TRUE(zed().statics().Walthrough_Ad_Ready);
    answer("Ok");
    zed().RV_Closed();
    drive(
        "frames 1\nexpect log dialog: Sorry: pressed Ok\nexpect log OK Button pressed\nexpect ad rewarded "
        "loading");
    EXPECT_FALSE(zed().statics().Walthrough_Ad_Ready);
    // Once a reward was earned RV_Closed asks nothing.
    zed().Reward_climed();
    zed().RV_Closed();
    // No answer is queued here, so a dialog opened by mistake would leave exactly this line in the
    // log. Its absence is the proof that none was opened.
    drive("frames 1\nexpect no-log dialog: Sorry: no scripted answer");
}

TEST_F(AdsTest, TheSdkIsStartedWithTheScenesSettings) {
    start(eng::PlatformKind::Android);
    eng::ads::SimulatedAds& sdk = *game->services.simulated_ads;
    // The settings are read before "sdk init" is driven: they must already be in place when the
    // SDK finishes starting.
    EXPECT_TRUE(sdk.pause_option());
    EXPECT_EQ(sdk.configuration().child_directed, eng::ads::ChildDirected::Unspecified);
    EXPECT_EQ(sdk.configuration().test_device_ids,
              (std::vector<std::string>{"SIMULATOR", zed().test_device_id}));
    drive("sdk init\nframes 1");
    // The general identifiers in statics() are filled from the Android fields on this platform.
    EXPECT_EQ(zed().statics().app_open_id, zed().android_app_open_ad);
    EXPECT_EQ(zed().statics().interestial_RV_id, zed().android_ita_RV_ad);
    // The app-open request carries the targeting keyword; the banner waits for a room.
    drive("sdk load app-open ok\nexpect ad app-open showing\nexpect ad banner none");
    // Stops the test when there is no advertisement, since the next lines go through the handle.
    ASSERT_TRUE(zed().appOpenAd);
    EXPECT_EQ(zed().appOpenAd->request.keywords, std::vector<std::string>{zed().targeting_keyword});
    EXPECT_EQ(zed().appOpenAd->orientation, eng::ads::Orientation::Landscape);
}

TEST_F(AdsTest, TheAdInspectorReportsItsOutcome) {
    start(eng::PlatformKind::Android);
    zed().OpenAdInspector();
    game->frames(1);
    EXPECT_TRUE(game->logged("Open ad Inspector."));
    EXPECT_TRUE(game->logged("Ad Inspector opened successfully."));
}

TEST_F(AdsTest, AStoreHostThatIsNoHostNameOpensNothing) {
    start(eng::PlatformKind::Android);
    // The slash and the question mark cannot be part of a host name; put into an address they
    // would begin its path and its query.
    zed().store_host = "evil.example/x?";
    answer("Rate app");
    zed().Rating_Game();
    game->frames(2);
    EXPECT_TRUE(game->logged("is not a host name; no store page opens"));
    // The dialog itself still works and reports the press; the host is what keeps the page from
    // opening.
    EXPECT_TRUE(game->logged("Rate Button pressed"));
    EXPECT_TRUE(game->recorded().opened_urls.empty());
}

TEST_F(AdsTest, TheAndroidCompletePageShowsTheScoreClearsResumeAndOpensThePopup) {
    start(eng::PlatformKind::Android);
    game->start_new_game();
    Global& g = game->g();
    ASSERT_TRUE(g.resume);
    // The popup's own retries from the title are not this page's call.
    g.cancel_invoke("popup_open");
    g.popup_loaded = true;
    game->find("Canvas/AndroidComplete")->set_active(true);
    game->frames(1);
    EXPECT_EQ(game->find("Canvas/AndroidComplete/Score")->text->text, std::to_string(g.Score));
    EXPECT_FALSE(g.resume);
    EXPECT_FALSE(game->active("Canvas/inventory"));
    // The popup is called 2 s later; with its content loaded it opens then and
    // asks for no retry.
    EXPECT_TRUE(g.is_invoking("popup_open"));
    // 1.9 s and then 0.2 s bracket the 2 s delay: the call is still waiting before it and has run
    // after it.
    game->wait(1.9);
    EXPECT_TRUE(g.is_invoking("popup_open"));
    game->wait(0.2);
    // A popup whose content was not loaded would have scheduled itself again and still be pending
    // here.
    EXPECT_FALSE(g.is_invoking("popup_open"));
    // The rate button: the store page of this build's identifier.
    answer("Rate app");
    game->click("Canvas/AndroidComplete/rate");
    game->frames(1);
    // Must hold before the first element is read below, and also shows that one click opens one
    // page.
    ASSERT_EQ(game->recorded().opened_urls.size(), 1u);
    EXPECT_EQ(game->recorded().opened_urls[0],
              "https://play.google.com/store/apps/details?id=" + game->services.app_id);
    // A new run of the app offers no "Resume".
    game.reset();
    // The new game reads the same folder, so the missing button shows that finishing cleared the
    // stored progress and not just the flag in memory.
    start(eng::PlatformKind::Android);
    EXPECT_FALSE(game->active("Canvas/Title/Play_Page/Resume"));
}

TEST_F(AdsTest, TheDialogTestPanelOpensEveryKindOfDialog) {
    // Built by hand because start() takes a platform and nothing else, while this test also needs
    // test mode.
    PlayOptions o = PlayOptions{}.with_test_mode();
    o.platform = eng::PlatformKind::Android;
    game = std::make_unique<Game>(dir.path, o);
    game->frames(2);
    game->click("Canvas/Title/Dialogs_Btn");
    ASSERT_TRUE(game->active("Canvas/Popup_Test"));
    struct Case {
        const char* button;
        const char* answer;
        const char* logged;
    };
    // The variants with a 1 in their name have their own labels but must end in the same log line:
    // "No1" on OnDialogConfirm1 reports "No Button pressed" just as "No" does on OnDialogConfirm.
    const Case cases[] = {
        {"OnDialogInfo", "Ok", "OK Button pressed"},
        {"OnDialogConfirm", "No", "No Button pressed"},
        {"OnDialogConfirm1", "No1", "No Button pressed"},
        {"OnDialogConfirm", "Yes", "Yes Button pressed"},
        {"OnDialogNeutral", "later", "Later Button pressed"},
        {"OnDialogNeutral1", "", "Later Button pressed"},
        {"OnDialogNeutral", "Rate app", "Rate Button pressed"},
        {"OnDatePicker", "2024-02-29", "2024-02-29"},
        {"OnTimePicker", "07:05", "07:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Several cases share a log line, so a plain search would be satisfied by an earlier case.
        // Counting from here ties the result to this click.
        int before = game->log_count(c.logged);
        answer(c.answer);
        game->click(std::string("Canvas/Popup_Test/") + c.button);
        game->frames(1);
        EXPECT_EQ(game->find("Canvas/Popup_Test/log")->text->text, c.logged);
        // A picker reports the change and the close.
        bool picker = c.answer[0] >= '0' && c.answer[0] <= '9';
        // For example "07:05" adds two lines, one for the change and one for the close, while "Ok"
        // adds one.
        EXPECT_EQ(game->log_count(c.logged), before + (picker ? 2 : 1));
    }
    // A date that is not in the calendar answers no picker.
    answer("2023-02-29");
    // 2023 is not a leap year, whereas 2024-02-29 in the table above is a real day and is
    // accepted.
    game->click("Canvas/Popup_Test/OnDatePicker");
    game->frames(1);
    EXPECT_FALSE(game->logged("2023-02-29"));
    game->click("Canvas/Popup_Test/Close");
    EXPECT_FALSE(game->active("Canvas/Popup_Test"));
}

TEST_F(AdsTest, ACaptureTwiceTheContainersHeightGivesHalfScale) {
    PlayOptions o;
    o.platform = eng::PlatformKind::Android;
    // The resolution is replaced in before_begin so that it is in place before the scene starts
    // capturing.
    o.before_begin = [](eng::World& w) { w.services().screenshots->resolutions = {{0, 1440, true}}; };
    game = std::make_unique<Game>(dir.path, o);
    game->frames(2);
    EXPECT_FLOAT_EQ(game->g().ss_scale, 1.0f);  // no capture has ended yet
    game->start_new_game();
    game->frames(30);
    // The scale is the container's height over the capture's: 720 / 1440 = 0.5. The picture is
    // shrunk by it to fit the container again.
    EXPECT_FLOAT_EQ(game->g().ss_scale, 0.5f);
    EXPECT_FLOAT_EQ(game->find("Canvas/ScreenShot/picture")->local_scale.y, 0.5f);
    // A capture every frame: each running capture holds one subscription.
    MyScreenShot& shot = static_cast<MyScreenShot&>(*game->g().MyScreenShot);
    // Captures under way and subscriptions held must match. A handler not removed when its capture
    // ended would push the count above the number still running.
    EXPECT_EQ(size_t(game->services.screenshots->running()),
              shot.m_ScreenshotManager->capture_end.count(&shot));
    EXPECT_LE(shot.subscriptions, 1);
    // Shows that many captures really did end, without which the limit on subscriptions would
    // prove little.
    EXPECT_GE(shot.captures_ended, 30);
}

TEST_F(AdsTest, ThePushSdkStartsWithTheScenesApplicationId) {
    struct Case {
        const char* id;
        bool started;
    };
    // The last identifier has the right groups but its final one has 11 digits where a UUID has
    // 12, so a check that looks only at the general shape would let it through.
    for (const Case& c :
         {Case{"", true}, Case{"not-an-id", false}, Case{"3f6b2c1e-8d4a-4b7e-9a52-c0e1d7f4a96", false}}) {
        SCOPED_TRACE(c.id);
        PlayOptions o;
        std::string id = c.id;
        // The component's identifier is changed before the scene begins, since it is used at
        // start-up. A case that names no identifier leaves the scene's own in place.
        o.before_begin = [id](eng::World& w) {
            if (!id.empty()) w.find("Canvas/Push")->get<VoDod>()->appId = id;
        };
        game = std::make_unique<Game>(dir.path, o);
        game->frames(2);
        auto& push = static_cast<eng::push::RecordingPush&>(*game->services.push);
        // A default-built VoDod supplies the identifier the scene starts with, so the test holds
        // no second copy of it.
        std::string expected = id.empty() ? VoDod{}.appId : id;
        EXPECT_TRUE(game->logged("Initializing with appId <b>" + expected + "</b>"));
        EXPECT_EQ(push.started, c.started);
        // The levels are checked in every case: they must be set even when the identifier is
        // refused.
        EXPECT_EQ(push.log_level, eng::push::LogLevel::Info);
        EXPECT_EQ(push.alert_level, eng::push::LogLevel::Fatal);
        // The refusal is logged exactly when the SDK was not started.
        EXPECT_EQ(game->logged("is not an application id"), !c.started);
    }
}

TEST_F(AdsTest, WalkthroughOnAndroidOffersTheVideoDirectly) {
    // The SDK is never initialised in this test, so no advertisement is ready and the dialog leads
    // straight to the video.
    start(eng::PlatformKind::Android);
    answer("Watch");
    zed().ShowRewardedAds();
    game->frames(2);
    EXPECT_TRUE(game->logged("Watch Button pressed"));
    ASSERT_EQ(game->recorded().opened_urls.size(), 1u);
    EXPECT_EQ(game->recorded().opened_urls[0], "https://" + game->g().youtube);
    answer("No, thanks");
    zed().ShowRewardedAds();
    game->frames(2);
    EXPECT_TRUE(game->logged("No Button pressed"));
    // The list keeps the address from the first press, so a count still at one means the refusal
    // opened nothing.
    EXPECT_EQ(game->recorded().opened_urls.size(), 1u);
}

TEST_F(AdsTest, WalkthroughElsewhereAsksNothing) {
    start(eng::PlatformKind::Desktop);
    // The answer is queued although no dialog is expected: if one did open it would be pressed and
    // open an address, and both checks below would notice.
    answer("Watch");
    zed().ShowRewardedAds();
    game->frames(2);
    EXPECT_FALSE(game->logged("Watch Button pressed"));
    EXPECT_TRUE(game->recorded().opened_urls.empty());
}

TEST_F(AdsTest, RatingOpensTheStorePageOfThisGame) {
    start(eng::PlatformKind::Android);
    answer("Rate app");
    zed().Rating_Game();
    game->frames(2);
    EXPECT_TRUE(game->logged("Rate Button pressed"));
    ASSERT_EQ(game->recorded().opened_urls.size(), 1u);
    EXPECT_EQ(game->recorded().opened_urls[0],
              "https://play.google.com/store/apps/details?id=" + game->services.app_id);
    answer("later");
    zed().Rating_Game();
    game->frames(2);
    EXPECT_TRUE(game->logged("Later Button pressed"));
}

TEST_F(AdsTest, TheMidGameOverlayIsAndroidOnly) {
    start(eng::PlatformKind::Web);
    zed().ita_mid_call();
    // Checked without a wait, because on Android the overlay is already up when ita_mid_call
    // returns.
    EXPECT_FALSE(game->active("Canvas/Ad_Loader"));
}

TEST_F(AdsTest, APortalAdvertisementWithoutTheNetworkListFallsBackToThePortals) {
    start(eng::PlatformKind::Web);
    Global& g = game->g();
    // The list of networks has not been read in, which is the condition that sends play_web_ad to
    // its fallback.
    EXPECT_FALSE(g.ad_json);
    g.play_web_ad();
    EXPECT_TRUE(game->logged("web_name..." + g.website_name));
    EXPECT_TRUE(game->logged("json_fail_run_gd_ad"));
    // 9.9 s and then 0.2 s bracket a delay of 10 s before the portal's advertisement plays.
    game->wait(9.9);
    EXPECT_FALSE(game->logged("gd...playing"));
    game->wait(0.2);
    EXPECT_TRUE(game->logged("gd...playing"));
}

TEST_F(AdsTest, ThePortalRulesGoInOrder) {
    start(eng::PlatformKind::Web);
    Global& g = game->g();
    struct Case {
        WebNames names;
        const char* site;
        const char* logged;
    };
    // The first four strings list the sites of gd, a4g, adinplay and cpm in that order; the fifth
    // picks the network for a site found in none of them. So "f.com" with "x" in the first four
    // falls through to the fifth, and "cpm_websites" there gives other_run_cpm.
    const Case cases[] = {
        {{"a.com,b.com", "", "", "b.com", ""}, "b.com", "run_gd_ad"},  // listed twice: the portal's own first
        {{"", "", "", "c.org", ""}, "c.org", "run_cpm"},
        {{"", "d.net", "", "", ""}, "d.net", "run_a4g_ad"},
        {{"", "", "e.io", "", ""}, "e.io", "run_adinplay_ad"},
        {{"x", "x", "x", "x", "cpm_websites"}, "f.com", "other_run_cpm"},
        {{"x", "x", "x", "x", "none"}, "f.com", "other_run_error_a4g_ad"},
        {{"x", "x", "x", "x", "y"}, "", "run_gd_ad"},  // an empty domain is in every list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        g.ad_json = true;
        g.web_names = {c.names};
        g.website_name = c.site;
        // Emptied for each case so that the index below counts from this call's first line.
        game->services.log.clear();
        g.play_web_ad();
        // Guards the index: the rule that was chosen is logged as the second line of the call.
        ASSERT_GE(game->services.log.lines().size(), 2u);
        EXPECT_EQ(game->services.log.lines()[1].text, c.logged);
    }
}

TEST_F(AdsTest, RepeatedPortalRequestsKeepOneRepeatingSchedule) {
    start(eng::PlatformKind::Web);
    Global& g = game->g();
    g.ad_json = true;
    // The site is in none of the first four lists, so the fifth string sends it to the gd network.
    g.web_names = {{"x", "x", "x", "x", "gd_websites"}};
    g.website_name = "portal.example";
    for (int i = 0; i < 3; ++i) g.play_web_ad();  // Play, Resume, Walkthrough
    EXPECT_EQ(game->log_count("other_gd_ad"), 3);
    // All three requests were logged, yet one play has happened. Schedules piled up by the three
    // calls would have given three.
    game->wait(20.1);
    EXPECT_EQ(game->log_count("gd...playing"), 1);
    // The schedule repeats: one more play falls within these 300 s, making two in 320.1 s.
    game->wait(300);
    EXPECT_EQ(game->log_count("gd...playing"), 2);
}

}  // namespace
