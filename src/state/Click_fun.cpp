// The button dispatcher.
#include "Click_fun.h"

#include "Global.h"

Click_statics& Click_fun::statics() const { return world().statics<Click_statics>(); }

// May leave Global null when the root carries no controller yet, so on_press looks it up again
// before giving up.
void Click_fun::on_start() { Global = ::Global::of(object()); }

Lock_Keypad* Click_fun::lock() const { return Lock_Keypad::of_key(object()); }

// The "glow" child is optional, and a button without one is pressed and released as usual.
void Click_fun::show_glow(bool on) {
    if (eng::Object* glow = object()->find("glow")) glow->set_active(on);
}

// The glow comes on before the gate is tested, so a refused press still lights the button. An
// accepted press sets clk_enable to 1, which makes every other dispatcher button refuse until it
// returns to 0.
void Click_fun::on_press() {
    if (!Global) Global = ::Global::of(object());
    show_glow(true);
    if (!Global) return;
    Click_statics& c = statics();
    if (Global->menu_open || c.clk_enable != 0 || !Global->mouse_enabled) return;
    // The resting scale must be read before the shrink starts, because on_release springs back to
    // it. A button at {1, 1, 1} shrinks to {0.9, 0.9, 1}. Lock keys skip the tween but still take
    // part in the gate.
    temp_scale = object()->local_scale;
    c.clk_enable = 1;
    held_ = true;
    if (!lock()) {
        world().tweens().kill_target(object());
        world().tweens().scale(object(), {temp_scale.x * 0.9f, temp_scale.y * 0.9f, temp_scale.z}, 0.1f);
    }
}

void Click_fun::on_release() {
    show_glow(false);
    if (!Global) return;
    Click_statics& c = statics();
    // Copied and cleared before the gate test, so whichever way the release ends, no stale press
    // is left on the button.
    const bool held = held_;
    held_ = false;
    if (c.clk_enable != 1 || !Global->mouse_enabled) {
        // The gate closed between this button's accepted press and its release:
        // end the press, so the counter does not refuse every later button.
        if (held) {
            c.clk_enable = 0;
            if (!lock()) {
                world().tweens().kill_target(object());
                world().tweens().scale(object(), temp_scale, 0.1f);
            }
        }
        return;
    }
    // The gate closes before the action runs and stays closed for kCoolDown.
    Global->mouse_enabled = false;
    if (!lock()) {
        world().tweens().kill_target(object());
        world().tweens().scale(object(), temp_scale, 0.1f);
    }
    act();
    // Two delayed calls on two scripts: Global opens the input gate and this button clears the
    // shared counter, both found by the names given in their describe. The save comes after act(),
    // so it includes what the action changed in the progress.
    Global->invoke("mouse_enab_fun", kCoolDown);
    invoke("clk_enab_fun", kCoolDown);
    Global->SaveGame();
}

// The names are tested from the top and the first match wins, so a keypad key reaches its lock
// only if it has none of the three names above that test.
void Click_fun::act() {
    const std::string& name = object()->name;
    // The spring-back begun in on_release has to be stopped first, or it would go on writing the
    // scale after this sets it.
    auto set_scale_now = [this] {
        world().tweens().kill_target(object());
        object()->local_scale = {1, 1, 1};
    };
    if (name == "ipanel_down") {
        set_scale_now();
        Global->Play_Sound("Clk_snd");
        Global->down_arw_fun();
    } else if (name == "ipanel_up") {
        set_scale_now();
        Global->Play_Sound("Clk_snd");
        Global->up_arw_fun();
    } else if (name == "pop_up_btn") {
        set_scale_now();
        Global->Play_Sound("Clk_snd");
        Global->popup_open();
    } else if (Lock_Keypad* keys = lock()) {
        keys->click_fun(object());
    } else if (name == "zoom_close") {
        world().log().info(std::string("zoom_close") + (Global->zoom ? "True" : "False"));
        Global->Play_Sound("Clk_snd");
        close_view();
    } else if (name == "share") {
        Global->Play_Sound("Clk_snd");
    } else if (name == "Web_logo") {
        if (address.empty())
            world().log().warning("Click_fun: " + object()->path() + " has no address to open");
        else
            Global->open_address(address);
    } else if (name == "Android_link") {
        Global->open_address(Global->android);
    } else if (name == "Walkthrough") {
        if (Global->web_build()) {
            Global->play_web_ad();
            Global->open_address(Global->walkthrough);
        } else if (Global->android_build()) {
            if (Global->ZED_Script) Global->ZED_Script->ShowRewardedAds();
        }
    } else if (name == "sound") {
        // The "off" child holds the state of the switch: while it is active the sound is paused,
        // and the next press resumes it and hides the child.
        eng::Audio* audio = world().services().audio;
        eng::Object* off = object()->find("off");
        if (off && off->active_self()) {
            if (audio) audio->resume_all();
            off->set_active(false);
        } else {
            if (audio) audio->pause_all();
            if (off) off->set_active(true);
        }
    }
}

// Closes one level at a time. With current_bg 2, zoom true, current_zoom 3 and current_inner_num 5
// open, the first call shows "zoom3" and hides "inner5" but leaves zoom true; the second hides
// "zoom3" and brings back "Menu" and "Bg2".
void Click_fun::close_view() {
    auto show_zoom_child = [this](const std::string& path, bool on) {
        if (eng::Object* o = Global->zoom_find(path)) o->set_active(on);
    };
    const std::string room = "Bg" + std::to_string(Global->current_bg);
    if (Global->inner_open) {
        if (Global->zoom) {
            // Back to the zoom view the inner view was opened from.
            show_zoom_child("zoom" + std::to_string(Global->current_zoom), true);
        } else {
            Global->show("Menu", true);
            Global->show(room, true);
            show_zoom_child("bg", false);
            show_zoom_child("zoom_close", false);
        }
        if (alive(Global->current_inner_box)) Global->current_inner_box->set_active(true);
        show_zoom_child("ibg", false);
        show_zoom_child("inner" + std::to_string(Global->current_inner_num), false);
        Global->inner_open = false;
    } else {
        Global->zoom = false;
        Global->show("Menu", true);
        Global->show(room, true);
        show_zoom_child("bg", false);
        show_zoom_child("zoom_close", false);
        show_zoom_child("zoom" + std::to_string(Global->current_zoom), false);
    }
    show_zoom_child("ibg", false);
}

// Runs by name, 0.2 s after an accepted release.
void Click_fun::clk_enab_fun() { statics().clk_enable = 0; }

void Click_fun::describe(eng::TypeBuilder<Click_fun>& t) {
    t.field("address", &Click_fun::address);
    t.method("clk_enab_fun", &Click_fun::clk_enab_fun);
    t.shared_read_out("clk_enable", [](eng::World& w) { return w.statics<Click_statics>().clk_enable; });
}
