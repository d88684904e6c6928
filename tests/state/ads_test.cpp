// The ad controller's dialogs and the mid-game loader overlay. No ads SDK is
// part of this build, so no advertisement is ever ready: the walkthrough
// opens directly and the overlay is followed by a new request.
#include "ads/ZED_Script.h"
#include "game_fixture.h"

namespace {

struct AdsTest : ::testing::Test {
    DataFolder dir;
    std::unique_ptr<Game> game;
    void start(eng::PlatformKind platform) {
        game = std::make_unique<Game>(dir.path, platform);
        game->frames(2);
    }
    ZED_Script& zed() { return *game->g().ZED_Script; }
    void answer(const char* label) { game->services.dialogs->scripted_answers.push_back(label); }
};

TEST_F(AdsTest, WalkthroughOnAndroidOffersTheVideoDirectly) {
    start(eng::PlatformKind::Android);
    answer("Watch");
    zed().ShowRewardedAds();
    game->frames(2);
    EXPECT_TRUE(game->logged("Watch Button pressed"));
    ASSERT_EQ(game->services.opened_urls.size(), 1u);
    EXPECT_EQ(game->services.opened_urls[0], "https://" + game->g().youtube);
    answer("No, thanks");
    zed().ShowRewardedAds();
    game->frames(2);
    EXPECT_TRUE(game->logged("No Button pressed"));
    EXPECT_EQ(game->services.opened_urls.size(), 1u);
}

TEST_F(AdsTest, WalkthroughElsewhereAsksNothing) {
    start(eng::PlatformKind::Desktop);
    answer("Watch");
    zed().ShowRewardedAds();
    game->frames(2);
    EXPECT_FALSE(game->logged("Watch Button pressed"));
    EXPECT_TRUE(game->services.opened_urls.empty());
}

TEST_F(AdsTest, RatingOpensTheStorePageOfThisGame) {
    start(eng::PlatformKind::Android);
    answer("Rate app");
    zed().Rating_Game();
    game->frames(2);
    EXPECT_TRUE(game->logged("Rate Button pressed"));
    ASSERT_EQ(game->services.opened_urls.size(), 1u);
    EXPECT_EQ(game->services.opened_urls[0],
              "https://play.google.com/store/apps/details?id=" + game->services.app_id);
    answer("later");
    zed().Rating_Game();
    game->frames(2);
    EXPECT_TRUE(game->logged("Later Button pressed"));
}

TEST_F(AdsTest, TheMidGameOverlayShowsSixSecondsAtMostOncePer240Seconds) {
    start(eng::PlatformKind::Android);
    zed().ita_mid_call();
    EXPECT_TRUE(game->active("Canvas/Ad_Loader"));
    game->wait(5.9);
    EXPECT_TRUE(game->active("Canvas/Ad_Loader"));
    game->wait(0.2);
    EXPECT_FALSE(game->active("Canvas/Ad_Loader"));
    EXPECT_TRUE(game->logged("req...ita...1111"));
    zed().ita_mid_call();  // within 240 s: nothing
    EXPECT_FALSE(game->active("Canvas/Ad_Loader"));
    game->wait(240);
    zed().ita_mid_call();
    EXPECT_TRUE(game->active("Canvas/Ad_Loader"));
}

TEST_F(AdsTest, TheMidGameOverlayIsAndroidOnly) {
    start(eng::PlatformKind::Web);
    zed().ita_mid_call();
    EXPECT_FALSE(game->active("Canvas/Ad_Loader"));
}

TEST_F(AdsTest, APortalAdvertisementWithoutTheNetworkListFallsBackToThePortals) {
    start(eng::PlatformKind::Web);
    Global& g = game->g();
    EXPECT_FALSE(g.ad_json);
    g.play_web_ad();
    EXPECT_TRUE(game->logged("web_name..." + g.website_name));
    EXPECT_TRUE(game->logged("json_fail_run_gd_ad"));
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
        game->services.log.clear();
        g.play_web_ad();
        ASSERT_GE(game->services.log.lines().size(), 2u);
        EXPECT_EQ(game->services.log.lines()[1].text, c.logged);
    }
}

TEST_F(AdsTest, RepeatedPortalRequestsKeepOneRepeatingSchedule) {
    start(eng::PlatformKind::Web);
    Global& g = game->g();
    g.ad_json = true;
    g.web_names = {{"x", "x", "x", "x", "gd_websites"}};
    g.website_name = "portal.example";
    for (int i = 0; i < 3; ++i) g.play_web_ad();  // Play, Resume, Walkthrough
    EXPECT_EQ(game->log_count("other_gd_ad"), 3);
    game->wait(20.1);
    EXPECT_EQ(game->log_count("gd...playing"), 1);
    game->wait(300);
    EXPECT_EQ(game->log_count("gd...playing"), 2);
}

}  // namespace
