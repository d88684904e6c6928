// Zoom spots, their close-up views, the ending and the inner-view lists.
#include <string>

#include "platform/text.h"
#include "scene/scene_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

using scene::canvas_child;
using scene::enable_collider;
using scene::show;
using scene::zoom_child;

// ---- condition lists ------------------------------------------------------------------

namespace {

// The runs of digits of the text, in order: what splitting at "\D+" leaves
// after its leading empty element.
std::vector<int> digit_runs(const std::string& s) {
    std::vector<int> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] < '0' || s[i] > '9') {
            ++i;
            continue;
        }
        long v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // The value stops growing once it reaches 1000000, which keeps it within int, while
            // the loop still consumes the remaining digits: 12345678901 is read as 1234567.
            if (v < 1000000) v = v * 10 + (s[i] - '0');
            ++i;
        }
        out.push_back(static_cast<int>(v));
    }
    return out;
}

}  // namespace

// Counts the comma-separated tokens of `list` and how many of them hold. The i-th token is paired
// with the i-th run of digits in the whole list, so each token must carry exactly one number, or
// later ones get the wrong number. "obj3,seen12" gives 3 and 12, tested in obj_arr and seen_arr;
// if just the first flag is set, tokens is 2 and holding is 1.
void count_conditions(const Global& g, const std::string& list, int& tokens, int& holding) {
    std::vector<std::string> parts = eng::split(list, ',');
    std::vector<int> numbers = digit_runs(list);
    tokens = static_cast<int>(parts.size());
    holding = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i >= numbers.size()) break;  // a token without a number never holds
        const std::string& tok = parts[i];
        int n = numbers[i];
        // A token with none of the four words still counts in `tokens`, so a list containing it
        // can never hold in full.
        bool ok = false;
        if (tok.find("obj") != std::string::npos && flag(g.obj_arr, n))
            ok = true;
        else if (tok.find("seen") != std::string::npos && flag(g.seen_arr, n))
            ok = true;
        else if (tok.find("code") != std::string::npos && flag(g.code_arr, n))
            ok = true;
        else if (tok.find("door") != std::string::npos)
            ok = flag(g.door_arr, n);
        if (ok) ++holding;
    }
}

// An empty list or "0" asks for nothing and holds; condition_fun takes the same two values as not
// solved.
bool conditions_hold(const Global& g, const std::string& list) {
    if (list.empty() || list == "0") return true;
    int tokens = 0, holding = 0;
    count_conditions(g, list, tokens, holding);
    return tokens == holding;
}

// ---- Zoom_Touch -------------------------------------------------------------------------

void Zoom_Touch::describe(eng::TypeBuilder<Zoom_Touch>& t) {
    t.field("zoom_num", &Zoom_Touch::zoom_num).range(0, kLastFlag);
    t.field("seen_true", &Zoom_Touch::seen_true);
    t.field("zoom_end_conditions", &Zoom_Touch::zoom_end_conditions);
    t.field("char_scale", &Zoom_Touch::char_scale);
    t.field("hide_show_time", &Zoom_Touch::hide_show_time);
    t.field("quick_object_show", &Zoom_Touch::quick_object_show);
    t.field("hide_arr", &Zoom_Touch::hide_arr);
    t.field("show_arr", &Zoom_Touch::show_arr);
    t.field("solved_zoom", &Zoom_Touch::solved_zoom);
    t.method("hide_show_fun", &Zoom_Touch::hide_show_fun);
    t.method("game_complete_fun", &Zoom_Touch::game_complete_fun);
    t.method("hide_show_time_fun", &Zoom_Touch::hide_show_time_fun);
    t.method("congrts_page", &Zoom_Touch::congrts_page);
    t.method("condition_fun", &Zoom_Touch::condition_fun);
}

// Takes the spot's number from the scene, or from its name after four characters ("zoom12" gives
// 12), then sets its look from the progress. The number picks both the view to open and the
// code_arr flag that marks the spot solved.
void Zoom_Touch::on_start() {
    if (zoom_num == 0 && !parse_name_number(object()->name, 4, zoom_num)) {
        world().log().warning("Zoom_Touch " + scene::where(object()) +
                              ": no zoom number in the name and zoom_num is 0; the spot opens nothing");
        zoom_num = 0;
    }
    Global = ::Global::of(object());
    if (Global && !Global->Zoom_Touch) Global->Zoom_Touch = this;  // the puzzles' way back to the spots
    // Already solved: the end state of hide_show_fun and hide_show_time_fun is set at once,
    // without their delay or animation.
    if (Global && zoom_num > 0 && flag(Global->code_arr, zoom_num)) {
        show(part("panel"), false);
        show(part("object"), true);
        enable_collider(object(), false);
        for (eng::Object* o : hide_arr) show(o, false);
        for (eng::Object* o : show_arr) show(o, true);
        return;
    }
    show(part("panel"), true);
    show(part("object"), false);
    if (!object()->collider) object()->add_collider();
}

void Zoom_Touch::on_enter() {
    if (Global && !Global->menu_open) scene::set_cursor(*Global, 1);
}

void Zoom_Touch::on_exit() {
    if (Global && !Global->menu_open) scene::set_cursor(*Global, 0);
}

void Zoom_Touch::on_release() {
    if (!Global || Global->menu_open) return;
    Global->SaveGame();
    if (!Global->mouse_enabled || zoom_num <= 0 || flag(Global->code_arr, zoom_num)) return;

    // The clues are marked before condition_fun runs, so a "seen" token in zoom_end_conditions can
    // be met by this very press.
    std::vector<std::string> bad;
    for (int n : parse_number_list(seen_true, &bad)) {
        if (n < 1 || n > 104) {
            world().log().warning("Zoom_Touch " + scene::where(object()) + ": seen_true number " +
                                  std::to_string(n) + " is outside 1..104; skipped");
            continue;
        }
        set_flag(Global->seen_arr, n);
        Global->SaveGame();
    }
    for (auto& piece : bad)
        world().log().warning("Zoom_Touch " + scene::where(object()) + ": seen_true piece \"" + piece +
                              "\" is not a number; skipped");

    condition_fun();
    if (solved_zoom) {
        // Nothing opens any more; the press is still answered.
        Global->say("Nothing more to find here.");
        Global->Play_Sound("clk_snd");
        return;
    }

    // Looked up before anything is hidden, so a missing view leaves the room and its controls on
    // screen.
    eng::Object* view = zoom_child(*Global, "zoom" + std::to_string(zoom_num));
    if (!view) {
        world().log().error("Zoom_Touch " + scene::where(object()) + ": the zoom container has no \"zoom" +
                            std::to_string(zoom_num) + "\"; nothing opens");
        return;
    }
    Global->current_zoom = zoom_num;
    Global->zoom = true;
    // hide_show_fun reads this to find the spot that opened the view, whichever spot the puzzle
    // calls it on.
    world().statics<Zoom_Touch_statics>().current_zoom_mc = this;
    Global->current_zoom_mc = object();
    world().log().info("zoom_num" + std::to_string(zoom_num));
    scene::set_cursor(*Global, 0);

    show(canvas_child(*Global, "Menu"), false);
    show(canvas_child(*Global, "Bg" + std::to_string(Global->current_bg)), false);
    show(canvas_child(*Global, "inventory/left_arw"), false);
    show(canvas_child(*Global, "inventory/right_arw"), false);

    show(zoom_child(*Global, "bg"), true);
    size_zoom_backdrop();
    show(zoom_child(*Global, "zoom_close"), true);
    view->set_active(true);
}

// Works out solved_zoom afresh for each press. With "seen4,door2" and just seen 4 set, 1 of 2
// tokens holds and the view still opens; once all hold, the collider is turned off too.
void Zoom_Touch::condition_fun() {
    solved_zoom = false;
    if (!Global || zoom_end_conditions.empty() || zoom_end_conditions == "0") return;
    int tokens = 0, holding = 0;
    count_conditions(*Global, zoom_end_conditions, tokens, holding);
    if (holding == tokens) {
        solved_zoom = true;
        world().log().info("disabledd");
        enable_collider(object(), false);
    }
}

// Scales the backdrop by 100 times ss_scale, which is the container's height divided by the
// capture's height in pixels. A container 1080 high and a capture of 2160 give 0.5, so a scale of
// 50.
void Zoom_Touch::size_zoom_backdrop() {
    eng::Object* bg = zoom_child(*Global, "bg");
    if (!bg) return;
    float s = Global->ss_scale;
    if (Global->android_build()) {
        auto& st = world().statics<Zoom_Touch_statics>();
        // The width factor is taken once, 0 meaning not yet, because the scale it is derived from
        // is overwritten right after. It comes to x / screen_fit: 120 with a fit of 1.2 gives 100.
        if (st.zoombg_scaleX == 0)
            st.zoombg_scaleX = bg->local_scale.x * 100.0f / (Global->screen_fit * 100.0f);
        bg->local_scale = {s * st.zoombg_scaleX, s * 100, s * 100};
    } else {
        bg->local_scale = {s * 100, s * 100, s * 100};
    }
}

// Called by a puzzle on the spot the controller names; acts on the spot that
// opened the view.
void Zoom_Touch::hide_show_fun() {
    Zoom_Touch* spot = world().statics<Zoom_Touch_statics>().current_zoom_mc;
    if (!spot) spot = this;
    ::Global* g = Global ? Global : ::Global::of(object());
    if (!g) return;
    // Reverses what on_release hid and showed, except for the arrows: activating the room runs
    // Bg_Enter::on_enable, which shows those that have an exit.
    show(canvas_child(*g, "Menu"), true);
    show(zoom_child(*g, "bg"), false);
    show(zoom_child(*g, "zoom_close"), false);
    show(zoom_child(*g, "zoom" + std::to_string(g->current_zoom)), false);
    show(canvas_child(*g, "Bg" + std::to_string(g->current_bg)), true);

    g->open_eff_fun(spot->object());
    enable_collider(spot->object(), false);
    // An animated panel plays now and is hidden later by hide_show_time_fun; one without animation
    // disappears at once.
    if (eng::Object* panel = spot->part("panel")) {
        if (panel->has_animation())
            panel->play_animation();
        else
            panel->set_active(false);
    }
    // A nonzero char_scale marks the spot that ends the game. The ending starts after 3 s and
    // game_complete_fun waits 2 s more, so the final page comes about 5 s after this call.
    if (spot->char_scale != 0) {
        // The last spot: the calling puzzle re-opens the gate after this
        // returns, but nothing but the ending may answer until the page.
        scene::hold_input_for_ending(*g);
        spot->invoke("game_complete_fun", 3);
    }
    spot->invoke("hide_show_time_fun", spot->hide_show_time);
    if (spot->quick_object_show) show(spot->part("object"), true);
}

// Gives the spot its solved look; on_start sets the same one on resume, so a change here belongs
// there too.
void Zoom_Touch::hide_show_time_fun() {
    show(part("object"), true);
    show(part("panel"), false);
    for (eng::Object* o : hide_arr) show(o, false);
    for (eng::Object* o : show_arr) show(o, true);
}

void Zoom_Touch::game_complete_fun() {
    if (!Global) Global = ::Global::of(object());
    if (!Global) return;
    Global->Play_Sound("Gameover_snd");
    if (eng::Object* complete = canvas_child(*Global, "complete")) {
        // The resting place is read before the object is moved onto the spot. From there it grows
        // from nothing and glides home within 1 s, ending at z 0 whatever its z was.
        eng::Vec3 home = complete->local_position;
        complete->set_active(true);
        complete->set_world_position(object()->world_position());
        complete->local_scale = {0, 0, 0};
        world().tweens().move(complete, {home.x, home.y, 0}, 1);
        world().tweens().scale(complete, {100, 100, 100}, 1);
    }
    if (eng::Object* ch = part("char")) {
        ch->set_active(true);
        world().tweens().scale(ch, {char_scale, char_scale, char_scale}, 0.5f);
    }
    invoke("congrts_page", 2);
}

void Zoom_Touch::congrts_page() {
    if (Global) scene::show_game_complete_page(*Global);
}

// ---- Container_Zoom ---------------------------------------------------------------------

void Container_Zoom::describe(eng::TypeBuilder<Container_Zoom>& t) {
    t.field("inner1", &Container_Zoom::inner1);
    t.field("inner2", &Container_Zoom::inner2);
    t.field("inner3", &Container_Zoom::inner3);
    t.field("inner4", &Container_Zoom::inner4);
    t.field("inner5", &Container_Zoom::inner5);
    t.field("inner6", &Container_Zoom::inner6);
    t.field("inner7", &Container_Zoom::inner7);
    t.field("inner8", &Container_Zoom::inner8);
    t.field("inner9", &Container_Zoom::inner9);
    t.field("inner10", &Container_Zoom::inner10);
}

// Splits the ten lists at commas into Global->inner_arr, indexed by the number in the field's
// name; slot 0 gets nothing here, hence the size of 11. With "2,5" in inner3, inner_arr[3] gains
// "2" and "5". Pieces are appended to what a slot already holds.
void Container_Zoom::on_start() {
    Global = ::Global::of(object());
    if (!Global) return;
    const std::string* lists[] = {&inner1, &inner2, &inner3, &inner4, &inner5,
                                  &inner6, &inner7, &inner8, &inner9, &inner10};
    if (Global->inner_arr.size() < 11) Global->inner_arr.resize(11);
    for (size_t n = 1; n <= 10; ++n) {
        const std::string& text = *lists[n - 1];
        if (text.empty()) continue;
        for (auto& piece : eng::split(text, ',')) Global->inner_arr[n].push_back(piece);
    }
}
