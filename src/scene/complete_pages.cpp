// The first-frame steps of the two game-complete pages: the score, the game
// marked finished and saved, the settings menu hidden and, two seconds
// later, the more-games popup.
#include <string>

#include "scene/scene_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

namespace {

void set_score(eng::Object* page, int score) {
    eng::Object* s = page->find("Score");
    if (s && s->text) s->text->text = std::to_string(score);
}

}  // namespace

void GameComplete::on_start() {
    Global = ::Global::of(object());
    if (!Global) return;
    set_score(object(), Global->Score);
    Global->resume = false;
    Global->SaveGame();
    start_routine(GetGames());
    scene::show(scene::canvas_child(*Global, "Menu"), false);
    Global->invoke("popup_open", 2);
}

void AndroidComplete::describe(eng::TypeBuilder<AndroidComplete>& t) {
    t.method("RequestRating", &AndroidComplete::RequestRating);
}

// The page's rate button: the rating question of the ad controller.
void AndroidComplete::RequestRating() {
    if (!Global) Global = ::Global::of(object());
    if (Global && Global->ZED_Script)
        Global->ZED_Script->Rating_Game();
    else
        world().log().warning(
            "AndroidComplete: Global has no ad controller (ZED_Script) to ask for a rating");
}

void AndroidComplete::on_start() {
    Global = ::Global::of(object());
    if (!Global) return;
    set_score(object(), Global->Score);
    scene::show(scene::canvas_child(*Global, "Menu"), false);
    scene::show(scene::canvas_child(*Global, "inventory"), false);
    Global->resume = false;
    Global->SaveGame();
    Global->invoke("popup_open", 2);
}
