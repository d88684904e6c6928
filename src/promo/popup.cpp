// The more-games popup: the feed chain, the two icon routines, closing and
// pressing a page.
#include "promo/popup.h"

#include "state/Property.h"
#include "state/scene_util.h"
#include "state/Global.h"

namespace {

// An empty part is found in every text, so it counts as contained.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

void Android_Game_Popup::describe(eng::TypeBuilder<Android_Game_Popup>& t) {
    t.field("Game_Container", &Android_Game_Popup::Game_Container);
    t.field("account_arr", &Android_Game_Popup::account_arr);
    t.method("popup_close_fun", &Android_Game_Popup::popup_close_fun);
}

void Android_Game_Popup::on_start() {
    // The member named Global hides the class of the same name inside this class, hence the
    // leading :: to reach the class.
    Global = ::Global::of(object());
    if (!Global) {
        world().log().error("Android_Game_Popup: no Global script on the root of " + object()->path());
        return;
    }
    // Each page's button passes its page.
    if (eng::alive(Game_Container))
        for (int n = 1; n <= 5; ++n)
            if (eng::Object* page = Game_Container->find("game" + std::to_string(n)))
                ButtonExtension::AddEventListener(page, page, [this](eng::Object* p) { ItemClicked(p); });
    start_routine(GetGames(1));
}

// One link of the feed chain. Each call fetches a single feed, and a failure of feeds 1 to 3
// starts the next number, while a failure of 4 or 5 ends the chain. Feed 1 continues in
// GoogleSheetGamesIcones, the others in GetGamesIcones.
eng::Routine Android_Game_Popup::GetGames(int val) {
    eng::World& w = world();
    Popup_statics& st = w.statics<Popup_statics>();
    std::string url;
    switch (val) {
        case 1:
            url = feeds::address(w, feeds::Feed::PopupSheet);
            break;
        case 2:
            url = feeds::address(w, feeds::Feed::PopupPortal);
            break;
        case 3:
            url = feeds::address(w, feeds::Feed::PopupMaker);
            break;
        case 4:
            w.log().info("json..load..faileddddddddd");
            // Still holds the address that the preceding call stored below, so coming from feed 3
            // this asks for the same address once more.
            url = Global->popup_json_url;
            break;
        default:
            // Row 0, column 6 of the sheet table, so feed 1 must have filled popup_jdata_arr
            // before this case is useful.
            url = feeds::cell(st.popup_jdata_arr, 0, 6);
            break;
    }
    // Stored before the request is made, because feed 4 repeats this address and GetGamesIcones
    // names it in its log.
    Global->popup_json_url = url;
    auto req = feeds::fetch(w, url);
    co_await feeds::until_done(req);
    if (!req->ok) {
        // The service has logged the failure with its reason; an unset feed is only noted.
        w.log().write(url.empty() ? eng::LogLevel::Info : eng::LogLevel::Warning,
                      "popup feed " + std::to_string(val) + ": " +
                          (url.empty() ? std::string("no address") : req->hidden_url) + " failed" +
                          (req->error.empty() ? std::string() : ": " + req->error));
        if (val <= 3) start_routine(GetGames(val + 1));
        co_return;
    }
    std::string problem;
    // Runs for the spreadsheet answer too, which replaces the list as well; the parse problem is
    // reported only for the feeds that are meant to be game lists.
    Global->Popup_allGames = JsonHelper::GetArray<Popup_Game>(req->body, &problem);
    if (val != 1) {
        if (!problem.empty()) w.log().warning("popup feed: " + req->hidden_url + ": " + problem);
        start_routine(GetGamesIcones());
        co_return;
    }
    st.text = req->body;
    w.log().info("identy.." + w.services().app_id);
    nlohmann::json doc = feeds::parse(st.text);
    if (!doc.is_object() || !doc.contains("sheets") || !doc["sheets"].is_array()) {
        w.log().warning("popup feed: " + req->hidden_url + ": the answer is not a spreadsheet with sheets");
        co_return;
    }
    int account = feeds::popup_account(w.services().app_id, Global->web_package);
    // The account number indexes account_arr below, so a negative or too large one has to stop
    // here.
    if (account < 0 || size_t(account) >= account_arr.size()) {
        w.log().error("Package Id Wrong Please Check....Popup...");
        co_return;
    }
    st.sheet_num = account;
    st.sheet_name = feeds::sheet_title(doc, account);
    // The sheet's title must contain the account's name. Otherwise the routine ends before the
    // table is replaced, and no icon routine starts.
    if (!contains(st.sheet_name, account_arr[size_t(account)])) co_return;
    st.popup_jdata_arr = feeds::sheet_walk(doc, account);
    start_routine(GoogleSheetGamesIcones());
}

// Fills one page, numbered from 1. The pro value is kept in the page's Property, where ItemClicked
// later reads it as a row of the sheet table. Only the badge that matches the game is switched on;
// the other is left as it is.
void Android_Game_Popup::show_page(int page, const IconSprite& sprite, int pro, bool store_game) {
    if (!eng::alive(Game_Container)) return;
    eng::Object* p = Game_Container->find("game" + std::to_string(page));
    if (!p) {
        world().log().warning("Android_Game_Popup: no page game" + std::to_string(page) + " under " +
                              Game_Container->path());
        return;
    }
    feeds::put_sprite(p->find("game_icon"), sprite);
    if (Property* prop = p->get<Property>()) prop->pro = pro;
    eng::Object* badge = p->find(store_game ? "playstore" : "play_web");
    if (badge) badge->set_active(true);
}

eng::Routine Android_Game_Popup::GoogleSheetGamesIcones() {
    eng::World& w = world();
    Popup_statics& st = w.statics<Popup_statics>();
    // The mode in the stored answer decides where the games come from: CustomJson leads to feed 5,
    // GdJson to feed 2, TVRJson to feed 3, and GoogleJson uses the sheet's own rows. Any other
    // text hides the popup.
    std::string mode = feeds::sheet_cell(feeds::parse(st.text), 0, 0, 1);
    if (mode == "CustomJson") {
        start_routine(GetGames(5));
        co_return;
    }
    if (mode == "GdJson") {
        start_routine(GetGames(2));
        co_return;
    }
    if (mode == "TVRJson") {
        start_routine(GetGames(3));
        co_return;
    }
    if (mode != "GoogleJson") {
        w.log().info(mode + "..hide...popup");
        Global->popup_loaded = false;
        object()->set_active(false);
        co_return;
    }
    // Page i takes table row i; row 0 holds the custom address instead of a game. Column 5 is the
    // icon address, column 2 the title, column 0 the platform, and column 4 the address
    // ItemClicked opens.
    for (int i = 1; i <= 5; ++i) {
        const std::vector<std::string>& row = st.popup_jdata_arr[size_t(i)];
        auto req = feeds::fetch(w, feeds::cell(st.popup_jdata_arr, size_t(i), 5), true);
        co_await feeds::until_done(req);
        if (!req->ok) {
            w.log().error("error_json_load");
            continue;
        }
        // Reached only when the fifth icon has arrived. An earlier icon may fail without
        // preventing this, since the loop just goes on to the next page.
        if (i > 4) Global->popup_loaded = true;
        // Pages count from 1 but game_type from 0, so page 3 writes entry 2, which the carousel
        // shows for its third position.
        if (size_t(i - 1) < Global->game_type.size())
            Global->game_type[size_t(i - 1)] = feeds::cell(st.popup_jdata_arr, size_t(i), 2);
        Icon = feeds::make_sprite(w, *req);
        show_page(i, Icon, i, !row.empty() && row[0] == "Android");
    }
}

eng::Routine Android_Game_Popup::GetGamesIcones() {
    eng::World& w = world();
    std::vector<Popup_Game>& games = Global->Popup_allGames;
    // Entry 0 is a control entry, not a game: the name "Stop" hides the whole popup, and the loop
    // below begins at entry 1.
    if (!games.empty() && games[0].Name == "Stop") {
        Global->popup_loaded = false;
        object()->set_active(false);
        co_return;
    }
    const std::string& id = w.services().app_id;
    for (int i = 1; i <= 5; ++i) {
        int index = i;
        // On Android the app id chooses a block of five entries: 1 to 5, 6 to 10 or 11 to 15. For
        // page 2, an id containing "Lomu" gives entry 7 and one containing "WSD" gives entry 12.
        // The first match wins, and an id with none of these parts uses the first block.
        if (Global->android_build()) {
            if (contains(id, "Q7B"))
                index = i;
            else if (contains(id, "Lomu"))
                index = i + 5;
            else if (contains(id, "WSD"))
                index = i + 10;
        }
        // Entries are taken in rising order, so once one is missing the later pages would be
        // missing too and the routine ends.
        if (size_t(index) >= games.size()) {
            w.log().warning("popup list: " + feeds::shown(w, Global->popup_json_url) + " has no entry " +
                            std::to_string(index) + " (" + std::to_string(games.size()) + " entries)");
            co_return;
        }
        w.log().info(games[size_t(index)].Name);
        if (size_t(i - 1) < Global->game_type.size())
            Global->game_type[size_t(i - 1)] = games[size_t(index)].Name;
        auto req = feeds::fetch(w, games[size_t(index)].IconUrl, true);
        co_await feeds::until_done(req);
        if (!req->ok) {
            w.log().error("error_json_load");
            continue;
        }
        w.log().error("loading...");
        // The fifth icon completes the popup. It then opens at once, except on Android when
        // Bg_Entered is already set.
        if (i > 4) {
            Global->popup_loaded = true;
            if (!Global->android_build() || !Global->Bg_Entered) Global->popup_open();
        }
        // The list may have been replaced meanwhile; look the game up again.
        if (size_t(index) >= games.size()) co_return;
        Popup_Game& game = games[size_t(index)];
        game.Icon = Icon = feeds::make_sprite(w, *req);
        w.log().info(std::to_string(index) + "...image_changed.." + game.Name);
        show_page(i, Icon, index, game.Play_Type == "Android");
    }
}

void Android_Game_Popup::popup_close_fun() {
    if (!Global) return;
    if (Global->Bg_Entered) {
        scene::show(scene::canvas_child(*Global, "black"), true);
        eng::Object* gc = scene::canvas_child(*Global, "GameComplete");
        eng::Object* ac = scene::canvas_child(*Global, "AndroidComplete");
        // With either completion page showing, the room background and inventory stay as they are;
        // otherwise both are shown again.
        bool complete = (gc && gc->active_in_hierarchy()) || (ac && ac->active_in_hierarchy());
        if (!complete) {
            scene::show(scene::canvas_child(*Global, "Bg" + std::to_string(Global->current_bg)), true);
            scene::show(scene::canvas_child(*Global, "inventory"), true);
        }
    } else {
        scene::show(scene::canvas_child(*Global, "Title"), true);
    }
    if (eng::Object* popup = scene::canvas_child(*Global, "Game_Popup")) {
        // The tweens go first, since one still running could move the popup away from the position
        // set next.
        world().tweens().kill_target(popup);
        // Above the height of 100 past which swipe::on_update does nothing, so the carousel rests
        // while the popup is closed.
        popup->local_position.y = 800;
    }
}

void Android_Game_Popup::ItemClicked(eng::Object* click_mc) {
    if (!Global || !eng::alive(click_mc)) return;
    Property* prop = click_mc->get<Property>();
    int val = prop ? prop->val : 0;
    // A press that dragged the carousel is a swipe, not a press of the page.
    swipe* carousel = eng::alive(Game_Container) ? Game_Container->get<swipe>() : nullptr;
    // drag_moved is a fraction of the carousel's full travel. With five pages spaced 4 apart at
    // scale 1 the travel is 16 units, so anything beyond 0.08 units counts as a drag.
    bool dragged = carousel && carousel->drag_moved() > 0.005f;
    // Only the centred page reacts. popup_current_level counts from 0 and val is compared one
    // higher, so level 2 accepts the page whose val is 3.
    if (prop && val == Global->popup_current_level + 1 && !dragged) {
        // The Property's pro is the table row set by show_page. An empty cell opens nothing.
        std::string url = feeds::cell(world().statics<Popup_statics>().popup_jdata_arr, size_t(prop->pro), 4);
        if (!url.empty()) Global->open_address(url);
    }
    world().log().info(std::to_string(Global->popup_current_level) + "index..." + std::to_string(val));
}
