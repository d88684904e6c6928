// The game-complete page's game list: the first four games of the list
// become icon buttons that open their addresses; the page's two other
// buttons open the maker's web site and social page. An icon's child "name"
// shows the game's name from the list.
#include "scene/scene_scripts.h"
#include "state/Global.h"

void GameComplete::describe(eng::TypeBuilder<GameComplete>& t) {
    t.method("more_game", &GameComplete::more_game);
    t.method("fb_fun", &GameComplete::fb_fun);
}

// Waits for the list and then hands over to GetGamesIcones. A failed request leaves allGames and
// the page untouched, while a parse problem is only logged, so the icons are still filled from
// whatever entries came back.
eng::Routine GameComplete::GetGames() {
    eng::World& w = world();
    std::string url = feeds::address(w, feeds::Feed::Complete);
    auto req = feeds::fetch(w, url);
    co_await feeds::until_done(req);
    if (!req->ok) {
        w.log().write(url.empty() ? eng::LogLevel::Info : eng::LogLevel::Warning,
                      "game-complete list: " + (url.empty() ? std::string("no address") : req->hidden_url) +
                          " failed; the page keeps its own icons");
        co_return;
    }
    std::string problem;
    allGames = JsonHelper::GetArray<Game>(req->body, &problem);
    if (!problem.empty()) w.log().warning("game-complete list: " + req->hidden_url + ": " + problem);
    start_routine(GetGamesIcones());
}

eng::Routine GameComplete::GetGamesIcones() {
    eng::World& w = world();
    for (int i = 0; i <= 3; ++i) {
        if (size_t(i) >= allGames.size()) {
            w.log().info("game-complete list: " + std::to_string(allGames.size()) + " games, so icon " +
                         std::to_string(i + 1) + " keeps its own look");
            co_return;
        }
        auto req = feeds::fetch(w, allGames[size_t(i)].IconUrl, true);
        co_await feeds::until_done(req);
        if (!req->ok || size_t(i) >= allGames.size()) continue;
        allGames[size_t(i)].Icon = feeds::make_sprite(w, *req);
        eng::Object* icon = object()->find("game" + std::to_string(i + 1));
        if (!icon) {
            w.log().warning("GameComplete: no icon button game" + std::to_string(i + 1) + " under " +
                            object()->path());
            continue;
        }
        feeds::put_sprite(icon, allGames[size_t(i)].Icon);
        // The name under the icon is the list's, so that the scene's own
        // name never labels another game's picture.
        if (eng::Object* name = icon->find("name"); name && name->text)
            name->text->text = allGames[size_t(i)].Name;
        ButtonExtension::AddEventListener(icon, i, [this](int index) { ItemClicked(index); });
    }
}

void GameComplete::ItemClicked(int itemIndex) {
    if (!Global || itemIndex < 0 || size_t(itemIndex) >= allGames.size()) return;
    Global->open_address(allGames[size_t(itemIndex)].Gameurl);
}

void GameComplete::more_game() {
    if (Global) Global->open_address(feeds::settings(world()).maker_site);
}

void GameComplete::fb_fun() {
    if (Global) Global->open_address(feeds::settings(world()).social_page);
}
