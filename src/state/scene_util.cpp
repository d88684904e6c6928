/*
 * Finds canvas and zoom-container objects and switches them, passing null through so that a lookup
 * can be nested straight inside show even when the object is absent. The end of the game takes two
 * steps that share the world's Ending_statics: hold_input_for_ending shuts the input gate and
 * keeps it shut, then show_game_complete_page releases the hold and opens it. Between the two,
 * ending_holds_input reports true.
 */
#include "state/scene_util.h"

#include "state/Custom_Script.h"

namespace scene {

eng::Object* canvas(const Global& g) { return g.Canvas ? g.Canvas : g.object(); }

eng::Object* canvas_child(const Global& g, std::string_view path) {
    eng::Object* c = canvas(g);
    return c ? c->find(path) : nullptr;
}

eng::Object* zoom_child(const Global& g, std::string_view path) {
    return g.zoom_container ? g.zoom_container->find(path) : nullptr;
}

void show(eng::Object* o, bool on) {
    if (o) o->set_active(on);
}

void enable_collider(eng::Object* o, bool on) {
    if (o && o->collider) o->collider->enabled = on;
}

// An unknown name gives nullptr, just as an effect the scene leaves unset does. `field` must point
// to a string, since it is compared by its text.
eng::Object* custom_object(const Global& g, const char* field) {
    const Custom_Script* c = g.Custom_Script;
    if (!c) return nullptr;
    std::string_view f(field);
    if (f == "hit_eff") return c->hit_eff;
    if (f == "open_eff") return c->open_eff;
    if (f == "obj_col_eff") return c->obj_col_eff;
    return nullptr;
}

void set_cursor(const Global& g, int index) {
    if (g.Custom_Script) g.Custom_Script->set_cursor(index);
}

void play_effect_at(eng::Object* effect, const eng::Object* at) {
    if (!effect || !at) return;
    effect->set_world_position(at->world_position());
    effect->play_particles();
}

void show_banner(const Global& g) {
    if (g.ZED_Script)
        g.ZED_Script->ShowBannerAds();
    else
        g.world().log().warning("Bg_Enter: Global has no ad controller (ZED_Script); no banner");
}

std::string where(const eng::Object* o) {
    if (!o) return "(none)";
    std::string s(1, '"');
    s.append(o->path());
    s.push_back('"');
    return s;
}

void hold_input_for_ending(Global& g) {
    g.mouse_enabled = false;
    Ending_statics& st = g.world().statics<Ending_statics>();
    // A repeated call shuts the gate again but starts no second tween: gate_shut keeps one handle,
    // the one show_game_complete_page kills.
    if (st.holding) return;
    st.holding = true;
    // Tweens run after the frame's handlers, delayed calls and routines, so a
    // gate opened by any of them is shut again before the next frame's input.
    // No owner: nothing that kills the canvas's tweens (a shake) ends the hold.
    Global* held = &g;
    // The tweened number is ignored and only the repeated callback matters. It writes through a
    // raw pointer, so `g` must outlive the tween.
    st.gate_shut =
        g.world().tweens().value(0, 1, 1, [held](float) { held->mouse_enabled = false; }).loops(-1);
}

bool ending_holds_input(const Global& g) { return g.world().statics<Ending_statics>().holding; }

void show_game_complete_page(Global& g) {
    Ending_statics& st = g.world().statics<Ending_statics>();
    st.holding = false;
    // Must come before the gate opens below, or the endless tween would shut it again.
    st.gate_shut.kill();
    show(canvas_child(g, "Box"), false);
    show(canvas_child(g, "complete"), false);
    show(canvas_child(g, "inventory"), false);
    show(canvas_child(g, "Bg" + std::to_string(g.current_bg)), false);
    show(canvas_child(g, g.android_build() ? "AndroidComplete" : "GameComplete"), true);
    g.mouse_enabled = true;
}

}  // namespace scene
