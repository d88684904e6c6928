// Rooms and the controls that move the player between them.
#include <string>

#include "scene/scene_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

using scene::canvas_child;
using scene::show;

// ---- Bg_Enter -------------------------------------------------------------------------

void Bg_Enter::describe(eng::TypeBuilder<Bg_Enter>& t) {
    t.field("left_bg_num", &Bg_Enter::left_bg_num);
    t.field("right_bg_num", &Bg_Enter::right_bg_num);
    t.field("left_bg_rot", &Bg_Enter::left_bg_rot);
    t.field("right_bg_rot", &Bg_Enter::right_bg_rot);
    t.field("seen_true", &Bg_Enter::seen_true);
}

// The room became active: play started, the player arrived, or a zoom or
// inner view closed over it.
void Bg_Enter::on_enable() {
    Global = ::Global::of(object());
    if (!Global) {
        world().log().error("Bg_Enter " + scene::where(object()) +
                            ": no Global on the root; the room does nothing");
        return;
    }
    Global->test_fun(seen_true, false, "0", 0);

    auto& st = world().statics<Bg_Enter_statics>();
    // Zoom_Touch::on_release hides both arrows when a view opens, and hide_show_fun brings back
    // the room but not the arrows, so it is this method that shows them again. They also return to
    // full size, since Bgmove shrinks a pressed one.
    st.left_arw = canvas_child(*Global, "inventory/left_arw");
    st.right_arw = canvas_child(*Global, "inventory/right_arw");
    for (eng::Object* a : {st.left_arw, st.right_arw})
        if (a) a->local_scale = {1, 1, 1};

    // Bgmove::on_release takes an arrow's target room from these two, so they must be those of the
    // room on show.
    Global->left_bg_num = left_bg_num;
    Global->right_bg_num = right_bg_num;
    if (st.left_arw) {
        // An exit of 0 means there is none: the arrow is hidden and keeps its old rotation.
        st.left_arw->set_active(left_bg_num != 0);
        if (left_bg_num != 0) st.left_arw->local_rotation = {0, 0, static_cast<float>(left_bg_rot)};
    }
    if (st.right_arw) {
        st.right_arw->set_active(right_bg_num != 0);
        if (right_bg_num != 0) st.right_arw->local_rotation = {0, 0, static_cast<float>(right_bg_rot)};
    }

    Global->resume = true;
    Global->SaveGame();
}

// First frame of the room in this run: its clues count as seen.
void Bg_Enter::on_start() {
    if (!Global) return;
    Global->resume = true;
    if (!seen_true.empty()) {
        std::vector<std::string> bad;
        for (int n : parse_number_list(seen_true, &bad)) {
            // Numbers out of range are logged and left out one by one, so a bad entry does not
            // stop the rest: of 3, 0 and 200, just flag 3 is set.
            if (n < 1 || n > 104) {
                world().log().warning("Bg_Enter " + scene::where(object()) + ": seen_true number " +
                                      std::to_string(n) + " is outside 1..104; skipped");
                continue;
            }
            set_flag(Global->seen_arr, n);
            Global->SaveGame();
        }
        for (auto& piece : bad)
            world().log().warning("Bg_Enter " + scene::where(object()) + ": seen_true piece \"" + piece +
                                  "\" is not a number; skipped");
    }
    // Every build asks for the banner; only the Android build's ads SDK
    // serves one (elsewhere the request loads nothing and shows nothing).
    scene::show_banner(*Global);
    Global->Bg_Entered = true;
}

// Asks for a capture on every frame of the active room. The end of a capture refreshes
// Global->ss_scale, which Zoom_Touch::size_zoom_backdrop needs when a view opens.
void Bg_Enter::on_update() {
    if (Global && Global->MyScreenShot) Global->MyScreenShot->Capture();
}

// ---- Bgmove -------------------------------------------------------------------------------

void Bgmove::describe(eng::TypeBuilder<Bgmove>& t) { t.method("clk_enab_fun", &Bgmove::clk_enab_fun); }

void Bgmove::on_start() {
    Global = ::Global::of(object());
    if (object()->name.find("arw") != std::string::npos && object()->sprite)
        object()->sprite->sorting_order = 10;
}

bool Bgmove::shrinks() const { return Lock_Keypad::of_key(object()) == nullptr; }

// The state in Bgmove_statics is shared by all arrows and passages, so while one is pressed or
// cooling down, a press on another is ignored.
void Bgmove::on_press() {
    if (!Global) Global = ::Global::of(object());
    if (!Global || Global->menu_open) return;
    world().log().info(std::string("click_fun") + (Global->mouse_enabled ? "True" : "False"));
    auto& st = world().statics<Bgmove_statics>();
    if (st.bgmove_enable != 0 || !Global->mouse_enabled) return;
    // The release restores this scale. After a completed move the cooldown of 0.2 s outlasts the
    // restoring tween of 0.1 s, so the next press does not read a half-shrunk size.
    st.temp_bgscale = object()->local_scale;
    st.bgmove_enable = 1;
    if (shrinks()) {
        world().tweens().kill_target(object());
        world().tweens().scale(object(),
                               {st.temp_bgscale.x * 0.9f, st.temp_bgscale.y * 0.9f, st.temp_bgscale.z}, 0.1f);
    }
}

void Bgmove::on_release() {
    if (!Global) return;
    auto& st = world().statics<Bgmove_statics>();
    if (st.bgmove_enable != 1) return;
    if (!Global->mouse_enabled) {
        // Another action closed the gate between press and release: drop the
        // press, so the arrows answer again once the gate re-opens.
        st.bgmove_enable = 0;
        if (shrinks()) {
            world().tweens().kill_target(object());
            world().tweens().scale(object(), st.temp_bgscale, 0.1f);
        }
        return;
    }

    // Which room: the arrows carry it in the shared state, a passage in its name.
    int target = 0;
    // A passage's number starts after three characters: "pas4" leads to Bg4. A name without a
    // number, or a target of 0, leaves `room` null.
    const std::string& name = object()->name;
    bool named = true;
    if (name == "left_arw")
        target = Global->left_bg_num;
    else if (name == "right_arw")
        target = Global->right_bg_num;
    else
        named = parse_name_number(name, 3, target);
    eng::Object* room = named && target > 0 ? canvas_child(*Global, "Bg" + std::to_string(target)) : nullptr;

    // The closed gate and state 2 hold off further presses until the two timed calls at the end.
    // Those are made for a missing room as well, or bgmove_enable would stay 2 and later presses
    // would be refused.
    Global->mouse_enabled = false;
    st.bgmove_enable = 2;
    if (shrinks()) {
        world().tweens().kill_target(object());
        world().tweens().scale(object(), st.temp_bgscale, 0.1f);
    }

    if (!room) {
        world().log().error(
            "Bgmove " + scene::where(object()) + ": room \"Bg" +
            (named ? std::to_string(target) : name.substr(name.size() < 3 ? name.size() : 3)) +
            "\" does not exist; staying in Bg" + std::to_string(Global->current_bg));
    } else {
        // The old room is found through current_bg, so it is hidden before the number changes. The
        // new number must be in place before the room is activated, because Bg_Enter::on_enable
        // then saves the game.
        show(canvas_child(*Global, "Bg" + std::to_string(Global->current_bg)), false);
        Global->current_bg = target;
        Global->Play_Sound("Bgmove_snd");
        world().log().info("current_bg" + std::to_string(target));
        room->set_active(true);
    }
    Global->invoke("mouse_enab_fun", 0.2f);
    invoke("clk_enab_fun", 0.2f);
}

void Bgmove::clk_enab_fun() { world().statics<Bgmove_statics>().bgmove_enable = 0; }
