// The more-games popup against the loopback server: the spreadsheet modes,
// the fallback chain, list mode, accounts, faults, opening and the carousel.
#include "promo/popup.h"
#include "feed_support.h"
#include "state/Property.h"

namespace feedtest {
namespace {

const char* kPages = "Canvas/Game_Popup/Scroll View/Viewport/Content/game";

Property* page_property(PlayedGame& game, int n) {
    eng::Object* o = game.find(kPages + std::to_string(n));
    return o ? o->get<Property>() : nullptr;
}
bool page_part(PlayedGame& game, int n, const char* part) {
    return game.active(kPages + std::to_string(n) + "/" + part);
}

TEST_F(Feeds, GoogleJsonOnTheTitleLoadsEveryPageButDoesNotOpen) {
    put_sheet(kPopupId, popup_sheet("GoogleJson"));
    PlayedGame game(data_dir, options());
    ASSERT_TRUE(game.loaded);
    settle(game);
    Global& g = game.g();
    EXPECT_TRUE(g.popup_loaded);
    EXPECT_EQ(popup_y(game), 800);  // not opened by itself in this mode
    EXPECT_EQ(g.popup_json_url, std::string("https://") + server->host() + "/v4/spreadsheets/" + kPopupId +
                                    "?includeGridData=true&key=" + kKey);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.game_type[size_t(i - 1)], "Sheet game " + std::to_string(i));
        ASSERT_NE(page_property(game, i), nullptr);
        EXPECT_EQ(page_property(game, i)->pro, i);
        EXPECT_EQ(page_part(game, i, "playstore"), i % 2 == 1);
        EXPECT_EQ(page_part(game, i, "play_web"), i % 2 == 0);
        eng::Object* icon = game.find(kPages + std::to_string(i) + "/game_icon");
        EXPECT_EQ(icon->image->image.rfind("download:", 0), 0u) << icon->image->image;
    }
    // The dump and the state read-out hide the key too.
    EXPECT_EQ(game::dump_global_state(*game.world).find(kKey), std::string::npos);
    EXPECT_EQ(game.read_state("popup_json_url").find(kKey), std::string::npos);
    expect_only_loopback(game);
    // Asked for later, it opens.
    g.popup_open();
    game.wait(1);
    EXPECT_EQ(popup_y(game), 0);
    EXPECT_FALSE(game.active("Canvas/Title"));
}

TEST_F(Feeds, ModeWordsStartTheirListOrHideThePopup) {
    put("portal/TVR_Popup.json", game_list(6, server->url("")));
    put("games/Zelmo3D/Game_Popup/TVR_Popup.json", game_list(6, server->url("")));
    put("custom/list.json", game_list(6, server->url("")));
    struct Case {
        std::string mode, expect_url;
        bool loaded;
    };
    std::vector<Case> cases = {
        {"GdJson", server->url("/portal/TVR_Popup.json"), true},
        {"TVRJson", server->url("//games/Zelmo3D/Game_Popup/TVR_Popup.json"), true},
        {"CustomJson", server->url("/custom/list.json"), true},
        {"Nothing", "", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mode);
        put_sheet(kPopupId, popup_sheet(c.mode, server->url("/custom/list.json")));
        PlayedGame game(data_dir + c.mode, options());
        ASSERT_TRUE(game.loaded);
        settle(game);
        EXPECT_EQ(game.g().popup_loaded, c.loaded);
        if (c.loaded) {
            EXPECT_EQ(game.g().popup_json_url, c.expect_url);
            // List mode on the title: it opens by itself.
            game.wait(1);
            EXPECT_EQ(popup_y(game), 0);
            EXPECT_EQ(game.g().game_type[0], "List game 1");
        } else {
            EXPECT_TRUE(game.logged("Nothing..hide...popup"));
            EXPECT_FALSE(game.find("Canvas/Game_Popup")->active_self());
            game.g().popup_open();
            game.wait(4);
            EXPECT_EQ(popup_y(game), 800);
        }
        expect_only_loopback(game);
    }
}

TEST_F(Feeds, AnUnreachableSpreadsheetWalksTheChainToTheLists) {
    put("portal/TVR_Popup.json", game_list(6, server->url("")));
    // The spreadsheet host refuses connections; the portal copy answers.
    PlayedGame game(data_dir, options({"Canvas/Feeds:Feed_Settings.sheets_host=127.0.0.1:1"}));
    ASSERT_TRUE(game.loaded);
    settle(game);
    EXPECT_TRUE(game.g().popup_loaded);
    EXPECT_EQ(game.g().popup_json_url, server->url("/portal/TVR_Popup.json"));
    EXPECT_EQ(game.g().Popup_allGames.size(), 6u);
    // The list's extra key is ignored.
    EXPECT_EQ(game.g().Popup_allGames[2].Name, "List game 2");
    expect_only_loopback(game);
}

TEST_F(Feeds, EachFaultMovesTheChainOnAndTheGameStaysPlayable) {
    // The spreadsheet, the portal copy and the maker copy each fail their own way.
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"hang", "timed out"}, {"drip", "timed out"},   {"status500", "HTTP status 500"},
        {"reset", "reset"},    {"huge", "longer than"},
    };
    for (const auto& [fault, reason] : faults) {
        SCOPED_TRACE(fault);
        // A server that holds the request for 30 s is given up on after 2;
        // the faults that answer keep the time to spare.
        const bool holds = reason == "timed out";
        PlayedGame game(
            data_dir + fault,
            options(
                {"Canvas/Feeds:Feed_Settings.popup_sheet_id=" + fault,
                 "Canvas/Feeds:Feed_Settings.popup_folder=" + fault,
                 "Canvas/Feeds:Feed_Settings.max_document_bytes=100000",
                 "Canvas/Feeds:Feed_Settings.maker_host=127.0.0.1:" + std::to_string(server->untrusted_port),
                 std::string("Canvas/Feeds:Feed_Settings.request_timeout=") + (holds ? "2" : "20")}));
        ASSERT_TRUE(game.loaded);
        settle(game);
        EXPECT_FALSE(game.g().popup_loaded);
        // Spreadsheet, portal copy, maker copy and the maker copy again.
        int popup_requests = 0;
        for (const auto& u : game.services.http->requested)
            popup_requests += u.find("/spreadsheets/" + fault + "?") != std::string::npos ||
                              u.find("_Popup.json") != std::string::npos;
        EXPECT_EQ(popup_requests, 4);
        EXPECT_TRUE(game.logged("json..load..faileddddddddd"));
        int named = 0;
        for (auto& l : game.services.log.lines())
            if (l.text.find("/" + fault + "/") != std::string::npos ||
                l.text.find("/spreadsheets/" + fault) != std::string::npos)
                named += l.text.find(reason) != std::string::npos;
        EXPECT_GE(named, 1) << "no line names the address and \"" << reason << "\"";
        EXPECT_TRUE(game.logged("certificate")) << "the maker's untrusted certificate is refused";
        expect_only_loopback(game);
        // Still playable: the gate is open and a new game starts.
        EXPECT_TRUE(game.g().mouse_enabled);
        game.start_new_game();
        EXPECT_TRUE(game.active("Canvas/Bg1"));
        EXPECT_TRUE(game.g().mouse_enabled);
    }
}

TEST_F(Feeds, DocumentsOfTheWrongShapeGiveNothingAndAWarning) {
    put("portal/TVR_Popup.json", json{{"not", "a list"}});
    put("short/TVR_Popup.json", game_list(3, server->url("")));
    const std::string unreachable = "127.0.0.1:1";
    // A spreadsheet answer that is not one ends the feed; a list that is
    // wrong gives no games.
    for (auto [sheets_host, folder, warning] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {server->host(), "portal", "the answer is not a spreadsheet with sheets"},
             {unreachable, "portal", "the document is not a list"},
             {unreachable, "garbage", "the document is not JSON"},
             {unreachable, "short", "has no entry 3 (3 entries)"}}) {
        SCOPED_TRACE(sheets_host + " " + folder);
        PlayedGame game(data_dir + folder + sheets_host.substr(10),
                        options({"Canvas/Feeds:Feed_Settings.popup_sheet_id=garbage",
                                 "Canvas/Feeds:Feed_Settings.sheets_host=" + sheets_host,
                                 "Canvas/Feeds:Feed_Settings.popup_folder=" + folder}));
        ASSERT_TRUE(game.loaded);
        settle(game);
        EXPECT_FALSE(game.g().popup_loaded);
        EXPECT_TRUE(game.logged(warning));
    }
}

TEST_F(Feeds, AccountSheetsAndTheirErrors) {
    put("portal/TVR_Popup.json", game_list(6, server->url("")));
    json doc = popup_sheet("GoogleJson");
    // Sheet 2 is the Q7B account's, with its own games.
    json q7b = sheet("Q7B games", {{"m"}, {"Android", "-", "Q7B game", "-", "https://q/1", "@ICON1"}});
    doc["sheets"].push_back(sheet("Morwen", {{"m"}}));
    doc["sheets"].push_back(q7b);
    put_sheet("accounts", doc);
    // A package that names no account: the error, and the popup stays unloaded.
    {
        PlayOptions o = options(
            {"Canvas/Feeds:Feed_Settings.popup_sheet_id=accounts", "Canvas:Global.web_package=plain"});
        o.app_id = "com.example.plain";
        PlayedGame game(data_dir + "none", o);
        settle(game);
        EXPECT_TRUE(game.logged("Package Id Wrong Please Check....Popup..."));
        EXPECT_FALSE(game.g().popup_loaded);
        EXPECT_TRUE(game.logged("identy..com.example.plain"));
    }
    // Q7B and TVR both: Q7B's sheet.
    {
        PlayOptions o = options({"Canvas/Feeds:Feed_Settings.popup_sheet_id=accounts"});
        o.app_id = "com.TVR.Q7B.game";
        PlayedGame game(data_dir + "q7b", o);
        settle(game);
        EXPECT_EQ(game.world->statics<Popup_statics>().sheet_num, 2);
        EXPECT_EQ(game.world->statics<Popup_statics>().sheet_name, "Q7B games");
        EXPECT_EQ(feeds::cell(game.world->statics<Popup_statics>().popup_jdata_arr, 1, 2), "Q7B game");
    }
    // A sheet whose title lacks the account's code: silently nothing.
    {
        PlayOptions o =
            options({"Canvas/Feeds:Feed_Settings.popup_sheet_id=accounts", "Canvas:Global.web_package=x"});
        o.app_id = "com.example.morwen";  // account 1: its sheet is titled "Morwen"
        PlayedGame game(data_dir + "morwen", o);
        settle(game);
        EXPECT_EQ(game.world->statics<Popup_statics>().sheet_num, 1);
    }
}

TEST_F(Feeds, ListModeOnAndroidAfterARoomDoesNotOpenAndLomuShowsEntriesSixToTen) {
    put("portal/Android_Popup.json", game_list(16, server->url("")));
    PlayOptions o = options({"Canvas/Feeds:Feed_Settings.sheets_host=127.0.0.1:1"});
    o.platform = eng::PlatformKind::Android;
    o.app_id = "com.example.Lomu.game";
    o.before_begin = [](eng::World& w) { w.find_script<Global>()->Bg_Entered = true; };
    PlayedGame game(data_dir, o);
    settle(game);
    EXPECT_TRUE(game.g().popup_loaded);
    game.wait(1);
    EXPECT_EQ(popup_y(game), 800);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(game.g().game_type[size_t(i - 1)], "List game " + std::to_string(i + 5));
        EXPECT_EQ(page_property(game, i)->pro, i + 5);
    }
    EXPECT_TRUE(game.logged("6...image_changed..List game 6"));
}

TEST_F(Feeds, OpeningWaitsForTheZoomViewAndOnlyTheCentredPageOpens) {
    json doc = popup_sheet("GoogleJson");
    // Row 2 has an empty cell in column 3: its address and icon are not read.
    doc["sheets"][0]["data"][0]["rowData"][2]["values"][3] = empty_cell();
    put_sheet(kPopupId, doc);
    PlayedGame game(data_dir, options());
    settle(game);
    Global& g = game.g();
    EXPECT_EQ(feeds::cell(game.world->statics<Popup_statics>().popup_jdata_arr, 2, 4), "");
    EXPECT_TRUE(game.logged("error_json_load"));
    EXPECT_TRUE(g.popup_loaded);
    g.zoom = true;
    g.popup_open();
    game.wait(3.5);
    EXPECT_EQ(popup_y(game), 800);
    g.zoom = false;
    game.wait(3.5);
    EXPECT_EQ(popup_y(game), 0);
    game.wait(2);  // the glide to page 2
    EXPECT_EQ(g.popup_current_level, 2);
    EXPECT_EQ(game.find("Canvas/Game_Popup/Game_Type")->text->text, "Sheet game 3");
    // A page that is not centred: only the log line.
    game.click(std::string(kPages) + "2");
    EXPECT_TRUE(game.recorded().opened_urls.empty());
    EXPECT_TRUE(game.logged("2index...2"));
    game.click(std::string(kPages) + "3");
    ASSERT_EQ(game.recorded().opened_urls.size(), 1u);
    EXPECT_EQ(game.recorded().opened_urls[0], "https://games.example.org/sheet3");
    // Closing before any room: back to the title.
    game.find("Canvas/Game_Popup")->get<Android_Game_Popup>()->popup_close_fun();
    EXPECT_EQ(popup_y(game), 800);
    EXPECT_TRUE(game.active("Canvas/Title"));
}

TEST_F(Feeds, ShortDragsGlideBackOrStepToTheNeighbour) {
    put_sheet(kPopupId, popup_sheet("GoogleJson"));
    PlayedGame game(data_dir, options());
    settle(game);
    game.g().popup_open();
    game.wait(3);
    swipe* s = game.find("Canvas/Game_Popup/Scroll View/Viewport/Content")->get<swipe>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->current_level, 2);
    // Moves the carousel's value by `amount` with the pointer (a finger moving
    // right lowers the value), lets go and waits for the glide.
    auto drag = [&](float amount) {
        eng::Object* content = game.find("Canvas/Game_Popup/Scroll View/Viewport/Content");
        float travel = s->page_spacing * 4 * content->lossy_scale().x;
        eng::Vec2 a = game.world->camera().world_to_screen({0, 0});
        eng::Vec2 b = game.world->camera().world_to_screen({amount * travel, 0});
        game.world->set_pointer(a, true);
        game.frames(1);
        for (int i = 1; i <= 4; ++i) {
            game.world->set_pointer({a.x + (b.x - a.x) * float(i) / 4, a.y}, true);
            game.frames(1);
        }
        game.world->set_pointer(b, false);
        game.frames(1);
        game.wait(2.5);
    };
    drag(0.01f);
    EXPECT_EQ(s->current_level, 2);
    EXPECT_NEAR(game.find("Canvas/Game_Popup/Scroll View/Scrollbar Horizontal")->scroll_bar->value, 0.5f,
                0.01f);
    drag(0.02f);
    EXPECT_EQ(s->current_level, 1);
    EXPECT_TRUE(game.logged("need_swipe_left"));
    drag(-0.02f);
    EXPECT_EQ(s->current_level, 2);
    EXPECT_TRUE(game.logged("need_swipe_right"));
    // To page 0 with a dot, then a drag past its edge selects nothing.
    game.click("Canvas/Game_Popup/Dots/dot1");
    game.wait(2.5);
    EXPECT_EQ(s->current_level, 0);
    drag(0.02f);
    EXPECT_EQ(s->current_level, 0);
    // No press during these drags opened a game.
    EXPECT_TRUE(game.recorded().opened_urls.empty());
}

// A key and the frames it plays (a press takes two).
void key(PlayedGame& game, eng::Key k) {
    game.world->press_key(k);
    game.frames(1);
    for (int i = 0; i < 30 && game.world->focus_busy(); ++i) game.frames(1);
}

TEST_F(Feeds, LeftAndRightPageTheCarouselAndTheFocusOnAPageGoesAlong) {
    put_sheet(kPopupId, popup_sheet("GoogleJson"));
    PlayedGame game(data_dir, options());
    settle(game);
    // The focus on the title's first button, then the popup over it.
    key(game, eng::Key::Tab);
    eng::Object* on_title = game.world->focused();
    ASSERT_NE(on_title, nullptr);
    game.g().popup_open();
    game.wait(3);
    const std::string content = "Canvas/Game_Popup/Scroll View/Viewport/Content";
    auto page = [&](int n) { return game.find(content + "/game" + std::to_string(n)); };
    swipe* s = game.find(content)->get<swipe>();
    ASSERT_EQ(s->current_level, 2);
    // It opens with the focus on the page in the centre.
    EXPECT_EQ(game.world->focused(), page(3));
    // Presses in a row step on from the page being glided to; the ends hold;
    // the focus goes along with the page (one still off the screen takes it
    // as it glides in).
    struct Step {
        eng::Key key;
        int presses, level;
    } steps[] = {{eng::Key::Right, 2, 4},
                 {eng::Key::Right, 1, 4},
                 {eng::Key::Left, 3, 1},
                 {eng::Key::Left, 3, 0},
                 {eng::Key::Right, 1, 1}};
    for (const Step& st : steps) {
        SCOPED_TRACE(std::to_string(st.presses) + " to " + std::to_string(st.level));
        for (int i = 0; i < st.presses; ++i) key(game, st.key);
        game.wait(2);
        EXPECT_EQ(game.world->focused(), page(st.level + 1));
        EXPECT_EQ(s->current_level, st.level);
        EXPECT_EQ(game.g().popup_current_level, st.level);
    }
    EXPECT_EQ(game.find("Canvas/Game_Popup/Game_Type")->text->text, "Sheet game 2");
    EXPECT_TRUE(game.recorded().opened_urls.empty());
    // Enter opens the game that came to the centre.
    key(game, eng::Key::Enter);
    ASSERT_EQ(game.recorded().opened_urls.size(), 1u);
    EXPECT_EQ(game.recorded().opened_urls[0], "https://games.example.org/sheet2");

    // With the focus elsewhere (the close button) the arrows still page, and leave it there.
    eng::Object* close = game.find("Canvas/Game_Popup/close");
    for (int i = 0; i < 20 && game.world->focused() != close; ++i) key(game, eng::Key::Tab);
    ASSERT_EQ(game.world->focused(), close);
    key(game, eng::Key::Right);
    game.wait(2);
    EXPECT_EQ(s->current_level, 2);
    EXPECT_EQ(game.world->focused(), close);

    // Backspace closes it, and the title's button has the focus back.
    key(game, eng::Key::Backspace);
    EXPECT_EQ(popup_y(game), 800);
    EXPECT_TRUE(game.active("Canvas/Title"));
    game.frames(1);
    EXPECT_EQ(game.world->focused(), on_title);
}

// The popup opens over a game-complete page, which stays under it: presses
// reach the popup's pages, and nothing of the page hidden under its panel.
TEST_F(Feeds, OverTheGameCompletePageThePopupTakesEveryPress) {
    put_sheet(kPopupId, popup_sheet("GoogleJson"));
    PlayedGame game(data_dir, options());
    settle(game);
    game.find("Canvas/GameComplete")->set_active(true);
    game.frames(1);
    game.g().popup_open();
    game.wait(3);
    ASSERT_EQ(popup_y(game), 0);
    // The page's own buttons lie under the panel; its sharing button would open an address.
    for (const char* hidden : {"fb", "more_game"}) {
        SCOPED_TRACE(hidden);
        game.click(std::string("Canvas/GameComplete/") + hidden);
        EXPECT_TRUE(game.recorded().opened_urls.empty());
    }
    game.wait(2);
    game.click(std::string(kPages) + "3");
    ASSERT_EQ(game.recorded().opened_urls.size(), 1u);
    EXPECT_EQ(game.recorded().opened_urls[0], "https://games.example.org/sheet3");
    // Keys see only the popup's pieces there.
    for (const eng::Object* t : game.world->focus_targets())
        EXPECT_EQ(t->path().rfind("Canvas/Game_Popup/", 0), 0u) << t->path();
}

TEST_F(Feeds, APortraitWindowScalesAndFadesTheSidePagesAsALandscapeOne) {
    put("portal/TVR_Popup.json", game_list(6, server->url("")));
    put_sheet(kPopupId, popup_sheet("GdJson"));
    // Each page's scale and its picture's alpha, once the list opened the popup.
    auto looks = [&](int width, int height) {
        PlayOptions o = options();
        o.backend.width = width;
        o.backend.height = height;
        PlayedGame game(data_dir + std::to_string(width), o);
        settle(game);
        game.wait(2);
        EXPECT_EQ(popup_y(game), 0);
        std::vector<std::pair<float, float>> out;
        for (int n = 1; n <= 5; ++n) {
            eng::Object* page = game.find(kPages + std::to_string(n));
            out.emplace_back(page->local_scale.x,
                             game.find(kPages + std::to_string(n) + "/bg")->image->color.a);
        }
        return out;
    };
    const auto landscape = looks(1280, 720), portrait = looks(720, 1280);
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_NEAR(portrait[size_t(n)].first, landscape[size_t(n)].first, 0.01f);
        EXPECT_NEAR(portrait[size_t(n)].second, landscape[size_t(n)].second, 0.01f);
    }
    // The centred page whole, its neighbours smaller and fainter, the outer ones more so.
    EXPECT_NEAR(landscape[2].first, 1, 0.01f);
    EXPECT_LT(landscape[1].first, 0.8f);
    EXPECT_LT(landscape[0].first, landscape[1].first);
    EXPECT_LT(landscape[4].second, landscape[3].second);
}

}  // namespace
}  // namespace feedtest
