// House ads against the loopback server: the switch words per build, the
// four image steps and the panels' buttons.
#include "feed_support.h"
#include "platform/readable.h"
#include "promo/My_Ads.h"

namespace feedtest {
namespace {

// Builds a two-tab document. "Switch" holds one row with the word and the package list; "TVR ads"
// holds a heading row, then the Ita row (the interstitial) and the Bta row (the banner). With
// bad_banner_icon the first Bta picture points at port 1 on loopback, where the fixture server
// does not listen, so the third of the four image steps fails while the other three can still
// succeed.
json house_sheet(const std::string& word, const std::string& packages, bool bad_banner_icon = false) {
    return spreadsheet(
        {sheet("Switch", {{word, packages}}),
         sheet("TVR ads",
               {{"head"},
                {"-", "Acc Ita", "Game Ita", "@ICON1", "@ICON2", "https://ita.example.org/"},
                {"-", "Acc Bta", "Game Bta", bad_banner_icon ? "https://127.0.0.1:1/x.png" : "@ICON3",
                 "@ICON4", "https://bta.example.org/"}})});
}

const char* kAds = "Canvas/Title/My_Ads";

// Plays one whole game per table row and compares the approval flag, the panel, the log and, for
// approved rows, the filled panels. The same word can end differently by platform: "ShowOnly" with
// this id in its list is approved on Android but refused on the web.
TEST_F(Feeds, SwitchWordsDecideOnEachBuild) {
    using P = eng::PlatformKind;
    struct Case {
        P platform;
        std::string word, packages;
        // ita_shown is compared only when approved is true; in refused rows its value has no
        // effect.
        bool approved, ita_shown;
    };
    // The id contains "TVR", as does the title of the ads tab, and the ShowOnly and StopOnly rows
    // put this same id in their lists.
    const std::string id = "com.example.partner.TVR";
    const std::vector<Case> cases = {
        {P::Desktop, "Start", "", true, false},
        {P::Web, "Start", "", true, true},      // the web title is up
        {P::Android, "Start", "", true, true},  // the loading bar is up
        {P::Desktop, "Stop", "", false, false},
        {P::Android, "ShowOnly", "com.other, " + id, true, true},
        {P::Web, "ShowOnly", "com.other, " + id, false, false},
        {P::Android, "StopOnly", id, false, false},
        {P::Android, "StopOnly", "com.other", true, true},
        {P::Android, "Maybe", "", false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + " on " + eng::platform_name(c.platform));
        // Gives house0, house1 and so on. The name serves as both sheet id and data folder suffix,
        // so no case reads a sheet or saved data left by the one before.
        std::string sheet_id = "house" + std::to_string(n++);
        put_sheet(sheet_id, house_sheet(c.word, c.packages));
        PlayOptions o = options({"Canvas/Feeds:Feed_Settings.myad_sheet_id=" + sheet_id});
        o.platform = c.platform;
        o.app_id = id;
        PlayedGame game(data_dir + sheet_id, o);
        // A failed ASSERT returns from the whole test, so the remaining rows are not played.
        ASSERT_TRUE(game.loaded);
        settle(game);
        Global& g = game.g();
        EXPECT_EQ(g.my_ads_approved, c.approved);
        EXPECT_EQ(game.find(kAds)->active_self(), c.approved);
        EXPECT_TRUE(game.logged(std::string("..ad..status...") + (c.approved ? "True" : "False")));
        EXPECT_TRUE(game.logged("g_packages..." + c.packages));
        if (!c.approved) {
            EXPECT_TRUE(game.logged(c.word + "..hide...ad"));
            continue;
        }
        EXPECT_TRUE(g.my_Ita_ads_loaded);
        EXPECT_TRUE(g.my_Bta_ads_loaded);
        // Loaded and shown are separate: the first Desktop row loads both ads, yet its
        // interstitial stays hidden.
        EXPECT_EQ(game.find(std::string(kAds) + "/My_Ita")->active_self(), c.ita_shown);
        EXPECT_EQ(game.find(std::string(kAds) + "/My_Ita/Game_Name")->text->text, "Game Ita");
        EXPECT_EQ(game.find(std::string(kAds) + "/My_Bta/Acc_Name")->text->text, "Acc Bta");
        game.find(kAds)->get<My_Ads>()->ita_ad_close_fun();  // the interstitial covers the banner
        game.click(std::string(kAds) + "/My_Bta");
        EXPECT_EQ(game.recorded().opened_urls.back(), "https://bta.example.org/");
        // rfind with position 0 can match only at the start, so a result of 0 means the picture's
        // name begins with "download:".
        for (const char* part :
             {"/My_Ita/Game_Icon", "/My_Ita/Game_Image", "/My_Bta/Game_Icon", "/My_Bta/Game_Image"})
            EXPECT_EQ(game.find(std::string(kAds) + part)->image->image.rfind("download:", 0), 0u) << part;
        expect_only_loopback(game);
    }
}

// Uses the sheet with the broken third picture, then follows both panels' clicks through to the
// addresses opened.
TEST_F(Feeds, HouseAdPanelsOpenTheirLinksAndAFailedStepIsSkipped) {
    put_sheet("houseclick", house_sheet("Start", "", true));
    PlayOptions o = options({"Canvas/Feeds:Feed_Settings.myad_sheet_id=houseclick"});
    o.platform = eng::PlatformKind::Android;
    PlayedGame game(data_dir, o);
    settle(game);
    Global& g = game.g();
    // Step 3 failed: the interstitial is not shown and not counted as loaded.
    EXPECT_TRUE(game.logged("error_json_load"));
    EXPECT_FALSE(g.my_Ita_ads_loaded);
    EXPECT_TRUE(g.my_Bta_ads_loaded);
    EXPECT_FALSE(game.active(std::string(kAds) + "/My_Ita"));
    My_Ads* ads = game.find(kAds)->get<My_Ads>();
    ads->my_ita_ad_call();  // not loaded: stays hidden
    EXPECT_FALSE(game.active(std::string(kAds) + "/My_Ita"));
    // Set by hand because the failed step left it false; the same call that did nothing above now
    // shows the panel.
    g.my_Ita_ads_loaded = true;
    ads->my_ita_ad_call();
    ASSERT_TRUE(game.active(std::string(kAds) + "/My_Ita"));
    // One click has to do two things: open the Ita link, which the last check reads, and close the
    // panel.
    game.click(std::string(kAds) + "/My_Ita");
    EXPECT_FALSE(game.active(std::string(kAds) + "/My_Ita"));
    EXPECT_FALSE(game.find("Canvas/Title/ProgressBar")->active_self());
    // Step 3 carried the banner's link: without it the banner opens nothing.
    game.click(std::string(kAds) + "/My_Bta");
    // Comparing the whole list proves that the interstitial opened its link once and the banner
    // click added nothing.
    EXPECT_EQ(game.recorded().opened_urls, std::vector<std::string>{"https://ita.example.org/"});
}

TEST_F(Feeds, HouseAdsHideWhenTheSheetFailsOrNoAccountApplies) {
    {
        PlayedGame game(data_dir + "500", options({"Canvas/Feeds:Feed_Settings.myad_sheet_id=status500"}));
        settle(game);
        EXPECT_FALSE(game.find(kAds)->active_self());
        EXPECT_TRUE(game.logged("HTTP status 500"));
    }
    {
        put_sheet("housenone", house_sheet("Start", ""));
        // Neither web_package nor app_id names an account. "Start" approves every build in the
        // table above, so the refusal here comes from the account lookup and not from the switch
        // word.
        PlayOptions o =
            options({"Canvas/Feeds:Feed_Settings.myad_sheet_id=housenone", "Canvas:Global.web_package=x"});
        o.app_id = "com.example.none";
        PlayedGame game(data_dir + "none", o);
        settle(game);
        EXPECT_TRUE(game.logged("Package Id Wrong Please Check....Ad.."));
        EXPECT_FALSE(game.g().my_ads_approved);
    }
    {
        // The progress bar already gone on Android at step 3: loaded, not shown.
        put_sheet("housebar", house_sheet("Start", ""));
        PlayOptions o = options({"Canvas/Feeds:Feed_Settings.myad_sheet_id=housebar"});
        o.platform = eng::PlatformKind::Android;
        PlayedGame game(data_dir + "bar", o);
        game.frames(3);
        // This has to come before settle(), which lets the remaining image steps run; afterwards
        // the interstitial would already have been shown.
        game.find("Canvas/Title/ProgressBar")->set_active(false);
        settle(game);
        EXPECT_TRUE(game.g().my_Ita_ads_loaded);
        EXPECT_FALSE(game.active(std::string(kAds) + "/My_Ita"));
    }
}

TEST_F(Feeds, TheBannerShowsOnlyOnceItsSheetHasFilledIt) {
    const std::string bta = std::string(kAds) + "/My_Bta";
    {
        // While the sheet loads the title shows no banner, not an empty one.
        PlayedGame game(data_dir + "hang", options({"Canvas/Feeds:Feed_Settings.myad_sheet_id=hang",
                                                    "Canvas/Feeds:Feed_Settings.request_timeout=30"}));
        // The 30 s timeout keeps the request pending during this wait. With a short one the load
        // could fail first, and a failed sheet hides the whole My_Ads object, which the next check
        // expects to be active.
        game.wait(1);
        EXPECT_TRUE(game.active(kAds));
        EXPECT_FALSE(game.active(bta));
    }
    put_sheet("housefill", house_sheet("Start", ""));
    PlayedGame game(data_dir, options({"Canvas/Feeds:Feed_Settings.myad_sheet_id=housefill"}));
    game.frames(2);
    // Two frames in, the sheet has not yet filled the banner; the same check turns true once
    // settle() has let the loading finish.
    EXPECT_FALSE(game.active(bta));
    settle(game);
    ASSERT_TRUE(game.active(bta));
    EXPECT_EQ(game.find(bta + "/Game_Name")->text->text, "Game Bta");
    EXPECT_TRUE(game.find(bta + "/Game_Image")->image->fit);  // a downloaded picture keeps its shape
    std::string error;
    EXPECT_TRUE(eng::expect_readable(*game.world, game::readable_roles, error)) << error;
}

}  // namespace
}  // namespace feedtest
