// House ads: the house-ads feed, the remote switch, the four image steps and
// the panels' buttons.
#include "promo/My_Ads.h"

#include "state/Global.h"
#include "state/scene_util.h"

// Button listeners find a script method by its name string (World::send_click), so a name changed
// here must change in the scene's listeners too.
void My_Ads::describe(eng::TypeBuilder<My_Ads>& t) {
    t.field("account_arr", &My_Ads::account_arr);
    t.field("Ita_Ad_Link", &My_Ads::Ita_Ad_Link);
    t.field("Bta_Ad_Link", &My_Ads::Bta_Ad_Link);
    t.method("my_ita_ad_call", &My_Ads::my_ita_ad_call);
    t.method("ita_ad_click_fun", &My_Ads::ita_ad_click_fun);
    t.method("ita_ad_close_fun", &My_Ads::ita_ad_close_fun);
    t.method("bta_ad_click_fun", &My_Ads::bta_ad_click_fun);
}

// Without a Global script on the root the feed is never started, and the member stays null, which
// the button handlers test for. The first My_Ads to start registers itself in Global; a later one
// leaves that entry alone but still runs its own GetGames.
void My_Ads::on_start() {
    Global = ::Global::of(object());
    if (!Global) {
        world().log().error("My_Ads: no Global script on the root of " + object()->path());
        return;
    }
    if (!Global->My_Ads) Global->My_Ads = this;
    start_routine(GetGames());
}

// Uses Global unchecked, so it may start only after on_start has found it. It waits for the
// spreadsheet, picks this app's sheet and hands over to GoogleSheetGamesIcones through the world's
// statics.
eng::Routine My_Ads::GetGames() {
    eng::World& w = world();
    My_Ads_statics& st = w.statics<My_Ads_statics>();
    std::string url = feeds::address(w, feeds::Feed::MyAdSheet);
    Global->myad_json_url = url;
    auto req = feeds::fetch(w, url);
    co_await feeds::until_done(req);
    if (!req->ok) {
        // An empty address is logged as information only; a real address that fails gives a
        // warning. Both hide the whole object.
        w.log().write(url.empty() ? eng::LogLevel::Info : eng::LogLevel::Warning,
                      "house ads: " + (url.empty() ? std::string("no address") : req->hidden_url) +
                          " failed, so the house ads stay hidden");
        object()->set_active(false);
        co_return;
    }
    st.text = req->body;
    w.log().info("identy.." + w.services().app_id);
    nlohmann::json doc = feeds::parse(st.text);
    // Only a warning: the sheet index below comes from the app id and web package, not from the
    // document.
    if (!doc.is_object() || !doc.contains("sheets") || !doc["sheets"].is_array())
        w.log().warning("house ads: " + req->hidden_url + ": the answer is not a spreadsheet with sheets");
    int s = feeds::myad_sheet(w.services().app_id, Global->web_package);
    if (s < 0) {
        w.log().error("Package Id Wrong Please Check....Ad..");
        co_return;
    }
    st.sheet_num = s;
    st.sheet_name = feeds::sheet_title(doc, s);
    st.myad_jdata_arr = feeds::sheet_walk(doc, s);
    start_routine(GoogleSheetGamesIcones());
}

eng::Routine My_Ads::GoogleSheetGamesIcones() {
    eng::World& w = world();
    My_Ads_statics& st = w.statics<My_Ads_statics>();
    nlohmann::json doc = feeds::parse(st.text);
    const std::string word = feeds::sheet_cell(doc, 0, 0, 0);
    const std::string packages = feeds::sheet_cell(doc, 0, 0, 1);
    w.log().info("g_packages..." + packages);
    const std::string& id = w.services().app_id;
    // The empty id is ruled out first because find("") returns 0, which would count as listed.
    bool listed = !id.empty() && packages.find(id) != std::string::npos;
    // Any other word leaves the flag as it was. The two list words count on Android builds only:
    // with a listed id, "ShowOnly" gives true and "StopOnly" gives false.
    if (word == "Start") Global->my_ads_approved = true;
    if (word == "Stop") Global->my_ads_approved = false;
    if (Global->android_build()) {
        if (word == "ShowOnly") Global->my_ads_approved = listed;
        if (word == "StopOnly") Global->my_ads_approved = !listed;
    }
    auto status = [&] { return std::string(Global->my_ads_approved ? "True" : "False"); };
    // Returning before the picture steps leaves both loaded flags untouched, so this run never
    // makes House_Banner_Look show its banner.
    if (!Global->my_ads_approved) {
        w.log().info(word + "..hide...ad");
        object()->set_active(false);
        w.log().info("..ad..status..." + status());
        co_return;
    }
    struct Step {
        size_t row, col;
        const char* panel;
        const char* image;
    };
    // Table row 1 fills My_Ita and row 2 fills My_Bta; column 3 is the icon and column 4 the large
    // image.
    const Step steps[] = {{1, 3, "My_Ita", "Game_Icon"},
                          {1, 4, "My_Ita", "Game_Image"},
                          {2, 3, "My_Bta", "Game_Icon"},
                          {2, 4, "My_Bta", "Game_Image"}};
    // Each download is awaited before the next begins, so by step 3 both My_Ita pictures have been
    // tried.
    for (int i = 1; i <= 4; ++i) {
        const Step& step = steps[i - 1];
        const std::string game_name = feeds::cell(st.myad_jdata_arr, step.row, 2);
        const std::string account_name = feeds::cell(st.myad_jdata_arr, step.row, 1);
        const std::string link = feeds::cell(st.myad_jdata_arr, step.row, 5);
        auto req = feeds::fetch(w, feeds::cell(st.myad_jdata_arr, step.row, step.col), true);
        co_await feeds::until_done(req);
        // The continue also skips the loaded flags below, so a flag is set only when the download
        // of its own step succeeds.
        if (!req->ok) {
            w.log().error("error_json_load");
            continue;
        }
        // No await lies between this flag and put_sprite, so a per-frame reader cannot run between
        // the two.
        if (i == 4) Global->my_Bta_ads_loaded = true;
        // My_Ita opens by itself only while the progress bar is up, or the title on a web build;
        // otherwise it waits for my_ita_ad_call.
        if (i == 3) {
            eng::Object* bar = scene::canvas_child(*Global, "Title/ProgressBar");
            eng::Object* title = scene::canvas_child(*Global, "Title");
            bool bar_up = bar && bar->active_in_hierarchy();
            bool web_title = Global->web_build() && title && title->active_in_hierarchy();
            if (bar_up || web_title)
                if (eng::Object* ita = object()->find("My_Ita")) ita->set_active(true);
            Global->my_Ita_ads_loaded = true;
        }
        Icon = feeds::make_sprite(w, *req);
        eng::Object* panel = object()->find(step.panel);
        if (!panel) {
            w.log().warning("My_Ads: no panel " + std::string(step.panel) + " under " + object()->path());
            continue;
        }
        feeds::put_sprite(panel->find(step.image), Icon);
        // Texts and link are set once per panel, with its icon; if that step fails, the link keeps
        // its earlier value.
        if (i == 1 || i == 3) {
            if (eng::Object* t = panel->find("Game_Name"); t && t->text) t->text->text = game_name;
            if (eng::Object* t = panel->find("Acc_Name"); t && t->text) t->text->text = account_name;
            (i == 1 ? Ita_Ad_Link : Bta_Ad_Link) = link;
        }
    }
    w.log().info("..ad..status..." + status());
}

// A call made too early is dropped, not remembered: the caller must ask again once the flags are
// set.
void My_Ads::my_ita_ad_call() {
    if (!Global || !Global->my_ads_approved || !Global->my_Ita_ads_loaded) return;
    if (eng::Object* ita = object()->find("My_Ita")) ita->set_active(true);
}

void My_Ads::hide_progress_bar() {
    eng::Object* bar = Global ? scene::canvas_child(*Global, "Title/ProgressBar") : nullptr;
    if (bar && bar->active_self()) bar->set_active(false);
}

// An empty link still closes the panel; only the opening of the address is skipped.
void My_Ads::ita_ad_click_fun() {
    if (!Global) return;
    if (!Ita_Ad_Link.empty()) Global->open_address(Ita_Ad_Link);
    hide_progress_bar();
    if (eng::Object* ita = object()->find("My_Ita")) ita->set_active(false);
}

void My_Ads::ita_ad_close_fun() {
    hide_progress_bar();
    if (eng::Object* ita = object()->find("My_Ita")) ita->set_active(false);
}

void My_Ads::bta_ad_click_fun() {
    if (Global && !Bta_Ad_Link.empty()) Global->open_address(Bta_Ad_Link);
}

void House_Banner_Look::describe(eng::TypeBuilder<House_Banner_Look>& t) {
    t.field("banner", &House_Banner_Look::banner);
}

void House_Banner_Look::on_start() {
    Global = ::Global::of(object());
    if (!eng::alive(banner))
        world().log().warning("House_Banner_Look on " + object()->path() + ": no banner set");
    // Applies the flag at once, so the banner does not keep the scene's own state until the first
    // update.
    on_update();
}

// Polls the flag that step 4 of My_Ads sets, and calls set_active only when the banner's state
// differs from it.
void House_Banner_Look::on_update() {
    if (!Global || !eng::alive(banner)) return;
    const bool shown = Global->my_Bta_ads_loaded;
    if (banner->active_self() != shown) banner->set_active(shown);
}
