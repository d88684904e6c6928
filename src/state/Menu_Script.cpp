// The settings menu.
#include "Menu_Script.h"

#include "Global.h"

// Turns a press and release on a menu control into its action: sliding the panel, opening the
// walkthrough page or a rewarded advertisement, or switching a sound. An accepted press takes the
// gate clk_enab, which the controls share, and the release acts only while that gate is taken and
// Global->mouse_enabled is true. The action then shuts the mouse gate, schedules the calls that
// end the press 0.3 s later, and saves the game. A release that may not act gives the gate back at
// once.
Menu_statics& Menu_Script::statics() const { return world().statics<Menu_statics>(); }

void Menu_Script::on_start() { Global = ::Global::of(object()); }

// A root object has no parent, so it ends in the same logged null as a wrong name; callers test
// the result before using it.
eng::Object* Menu_Script::sibling(const char* name) const {
    eng::Object* parent = object()->parent();
    eng::Object* o = parent ? parent->find(name) : nullptr;
    if (!o) world().log().error("Menu_Script: " + object()->path() + " has no sibling \"" + name + "\"");
    return o;
}

bool Menu_Script::child_shown(const char* name) const {
    eng::Object* o = object()->find(name);
    return o && o->active_self();
}

void Menu_Script::show_child(const char* name, bool on) {
    if (eng::Object* o = object()->find(name))
        o->set_active(on);
    else
        world().log().error("Menu_Script: " + object()->path() + " has no child \"" + name + "\"");
}

void Menu_Script::on_press() {
    if (!Global) Global = ::Global::of(object());
    if (!Global) return;
    world().log().info(std::string("click_fun") + (Global->mouse_enabled ? "True" : "False"));
    Menu_statics& m = statics();
    if (m.clk_enab != 0 || !Global->mouse_enabled) return;
    // Saved before the shrink below, so the release can restore the exact size: a scale of 1 goes
    // to 0.9 and back to 1. The gate taken next keeps another control's press from overwriting it.
    m.temp_scale = object()->local_scale;
    m.clk_enab = 1;
    held_ = true;
    if (object()->name == "Walkthrough") {
        world().tweens().kill_target(object());
        world().tweens().scale(object(), {m.temp_scale.x * 0.9f, m.temp_scale.y * 0.9f, m.temp_scale.z},
                               0.1f);
    }
}

void Menu_Script::on_release() {
    if (!Global) return;
    Menu_statics& m = statics();
    // Copied and cleared first, so each way out below leaves the press ended, while give_up still
    // knows whether this control held the gate.
    const bool held = held_;
    held_ = false;
    auto give_up = [&] {
        // A release that may not act still ends this control's press, so a gate
        // that closed meanwhile cannot leave the menu refusing every later press.
        if (!held) return;
        m.clk_enab = 0;
        if (object()->name == "Walkthrough") {
            world().tweens().kill_target(object());
            world().tweens().scale(object(), m.temp_scale, 0.1f);
        }
    };
    if (m.clk_enab != 1 || !Global->mouse_enabled) return give_up();

    const std::string& name = object()->name;
    if (name == "setting_btn") {
        Global->Play_Sound("Clk_snd");
        eng::Object* menu = Global->canvas_find("Menu");
        auto& tw = world().tweens();
        if (child_shown("close")) {
            show_child("close", false);
            show_child("on", true);
            if (menu) {
                tw.kill_target(menu);
                tw.move_x(menu, kClosedX, kSlideTime);
            }
            // The three controls must stay visible while the panel slides, so hiding them and
            // clearing menu_open wait for kSlideTime.
            invoke("menu_closed", kSlideTime);
        } else {
            Global->menu_open = true;
            if (menu) {
                tw.kill_target(menu);
                tw.move_x(menu, kOpenX, kSlideTime);
            }
            show_child("on", false);
            show_child("close", true);
            for (const char* s : {"Walkthrough", "sfx_sound", "bg_sound"})
                if (eng::Object* o = sibling(s)) o->set_active(true);
        }
    }
    // Still true while the menu slides shut, so the closing press goes on.
    if (!Global->menu_open) return give_up();

    // Blocks further presses until the delayed calls below; both gates must reopen before on_press
    // accepts again.
    Global->mouse_enabled = false;
    if (name == "Walkthrough") {
        if (Global->web_build())
            Global->open_address(Global->walkthrough);
        else if (Global->ZED_Script)
            Global->ZED_Script->ShowRewardedAds();
        world().tweens().kill_target(object());
        world().tweens().scale(object(), m.temp_scale, 0.1f);
    } else if (name == "bg_sound") {
        // The child on show is the state: "off" showing means the sound is off now, so this
        // release turns it on.
        if (child_shown("off")) {
            show_child("off", false);
            show_child("on", true);
            Global->Play_Sound("Bg_snd");
        } else {
            show_child("on", false);
            show_child("off", true);
            Global->Stop_Sound("Bg_snd");
        }
    } else if (name == "sfx_sound") {
        if (child_shown("off")) {
            Global->vfx_sound = true;
            show_child("off", false);
            show_child("on", true);
        } else {
            Global->vfx_sound = false;
            show_child("on", false);
            show_child("off", true);
        }
    }
    Global->invoke("mouse_enab_fun", 0.3f);
    invoke("clk_enab_fun", 0.3f);
    Global->SaveGame();
}

// Runs by name 0.3 s after an acted release; until then on_press refuses all four controls.
void Menu_Script::clk_enab_fun() { statics().clk_enab = 0; }

void Menu_Script::menu_closed() {
    if (!Global) return;
    Global->menu_open = false;
    for (const char* s : {"Walkthrough", "sfx_sound", "bg_sound"})
        if (eng::Object* o = sibling(s)) o->set_active(false);
}

void Menu_Script::describe(eng::TypeBuilder<Menu_Script>& t) {
    t.method("clk_enab_fun", &Menu_Script::clk_enab_fun);
    t.method("menu_closed", &Menu_Script::menu_closed);
    t.shared_read_out("clk_enab", [](eng::World& w) { return w.statics<Menu_statics>().clk_enab; });
}
