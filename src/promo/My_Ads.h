// House ads: an interstitial-style panel "My_Ita" and a banner-style panel
// "My_Bta" promoting one of the maker's games, filled from the house-ads
// spreadsheet, which also carries the remote switch.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"
#include "state/feeds.h"

class Global;

struct My_Ads_statics {
    feeds::Table myad_jdata_arr = feeds::Table(11);
    int sheet_num = -1;
    std::string sheet_name = "TVR";
    std::string text;  // the spreadsheet response
};

class My_Ads : public eng::Script {
public:
    IconSprite Icon;
    std::vector<std::string> account_arr = feeds::kAccounts;
    std::string Ita_Ad_Link, Bta_Ad_Link;
    ::Global* Global = nullptr;

    void on_start() override;
    eng::Routine GetGames();
    eng::Routine GoogleSheetGamesIcones();
    void my_ita_ad_call();
    void ita_ad_click_fun();
    void ita_ad_close_fun();
    void bta_ad_click_fun();
    static void describe(eng::TypeBuilder<My_Ads>& t);

private:
    void hide_progress_bar();
};

// Where the scene shows the banner: `banner` is shown once both of its
// pictures have been handled (Global.my_Bta_ads_loaded) and hidden until
// then, so the title never shows an empty banner with the scene's pictures
// while the house-ads sheet loads. It sits beside My_Ads, which only fills
// the banner.
class House_Banner_Look : public eng::Script {
public:
    eng::Object* banner = nullptr;

    void on_start() override;
    void on_update() override;
    static void describe(eng::TypeBuilder<House_Banner_Look>& t);

private:
    ::Global* Global = nullptr;
};
