// Collectables: removed for good once collected, an appearance effect the
// first time they become available, and the pickup that flies the item into
// the bar.
#include <string>

#include "items/items_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

using scene::show;

void Object_Collect::describe(eng::TypeBuilder<Object_Collect>& t) {
    t.enum_field("appear_effect", &Object_Collect::appear_effect,
                 {{"None", effectz::None},
                  {"Thunder1", effectz::Thunder1},
                  {"BlueStar", effectz::BlueStar},
                  {"Ground", effectz::Ground},
                  {"Blast", effectz::Blast}});
    t.field("iobj_remove", &Object_Collect::iobj_remove);
    t.field("iobj_conditions", &Object_Collect::iobj_conditions);
    t.field("remove_line", &Object_Collect::remove_line);
    t.field("target", &Object_Collect::target);
    // on_start passes these names as strings to start_appear_effect, which hands them to invoke.
    t.method("obj_showing_fun1", &Object_Collect::obj_showing_fun1);
    t.method("obj_showing_fun2", &Object_Collect::obj_showing_fun2);
}

// True means that the object has a valid number and is still to be collected. It runs at creation
// and again at start, so item also records the parse: -1 is not tried yet, -2 is failed, which
// keeps the warning from being logged twice. The name "obj12" gives 12.
bool Object_Collect::remove_if_collected() {
    Global = ::Global::of(object());
    if (!Global) return false;
    if (item == -1) {
        if (!parse_name_number(object()->name, 3, item) || item < 1) {
            world().log().warning("Object_Collect " + scene::where(object()) +
                                  ": the name carries no item number after \"obj\"; it cannot be collected");
            item = -2;
        }
    }
    if (item < 1) return false;
    if (flag(Global->obj_arr, item)) {
        world().destroy(object());
        return false;
    }
    return true;
}

void Object_Collect::on_create() { remove_if_collected(); }

// Thunder1 and BlueStar have an appearance here; with any other value the object simply stays as
// placed, and obj_eff_arr1 is not marked.
void Object_Collect::on_start() {
    if (!remove_if_collected()) return;
    if (flag(Global->obj_eff_arr1, item)) return;
    if (appear_effect == effectz::Thunder1)
        start_appear_effect(Global->obj_coll_eff, "obj_showing_fun1", 2.6f);
    else if (appear_effect == effectz::BlueStar)
        start_appear_effect(Global->BlueStar_eff, "obj_showing_fun2", 0);
}

// The object hides, a copy of the effect plays at its world position, and the named method brings
// it back after the delay. The copy hangs under the canvas because a child of the hidden object
// would be hidden too. Without a template the object still appears, only without the effect.
void Object_Collect::start_appear_effect(eng::Object* effect_template, const char* method, float delay) {
    object()->set_active(false);
    if (effect_template) {
        eng::Object* fx = world().instantiate(effect_template, scene::canvas(*Global));
        fx->set_active(true);
        fx->set_world_position(object()->world_position());
        if (fx->particles) fx->play_particles();
        for (eng::Object* c : fx->children())
            if (c->particles) c->play_particles();
        if (fx->has_animation()) fx->play_animation();
        // The copy has done its work once its burst is over.
        destroy_after(fx, delay + 1.5f);
    } else {
        world().log().warning("Object_Collect " + scene::where(object()) +
                              ": Global has no effect template for " +
                              (appear_effect == effectz::Thunder1 ? "Thunder1" : "BlueStar"));
    }
    // Marked and saved before the reveal, so a game left during the effect shows the object at
    // once next time.
    set_flag(Global->obj_eff_arr1, item);
    Global->SaveGame();
    invoke(method, delay);
}

void Object_Collect::obj_showing_fun1() { show_up(); }
void Object_Collect::obj_showing_fun2() { show_up(); }

// Height and scale are read before they are overwritten, since they are the end values of the
// tweens. An object of scale 1 jumps to 0.3 and grows to 1 in 0.7 seconds while it drops half a
// unit into place.
void Object_Collect::show_up() {
    eng::Object* o = object();
    if (!o->alive()) return;
    o->set_active(true);
    float y0 = o->local_position.y;
    eng::Vec3 s = o->local_scale;
    o->local_scale = {0, 0, 0};
    auto& tw = world().tweens();
    tw.kill_target(o);
    auto seq = tw.sequence();
    seq.append(tw.scale(o, {0.3f * s.x, 0.3f * s.y, s.z}, 0))
        .append(tw.scale(o, {0.3f * s.x, 0.3f * s.y, s.z}, 0))
        .append(tw.scale(o, s, 0.7f));
    if (o->sprite) {
        o->sprite->material_alpha = 0.4f;
        tw.fade_material(o, 1, 0.4f);
    }
    o->local_position.y = y0 + 0.5f;
    tw.move_y(o, y0, 0.4f);
}

void Object_Collect::on_press() {
    if (!Global) return;
    // A nonzero tween_val means another item is still flying. Both it and mouse_enabled are given
    // back by box_add::clk_enab_fun, about one second after a pickup: 0.7 seconds to add_fun and
    // 0.3 more.
    if (Global->menu_open || object()->name.find("obj") == std::string::npos || Global->tween_val != 0 ||
        !Global->mouse_enabled || item < 1)
        return;
    Global->mouse_enabled = false;
    Global->tween_val = item;
    Global->obj_col_eff_fun(object());
    set_flag(Global->obj_arr, item);
    // The removal runs even when there is no line to say, because the call stands before the test
    // of remove_line. The line is spoken only if the first listed item was in the bar.
    if (!iobj_remove.empty() && Global->iobj_remove_conditions(iobj_conditions, iobj_remove) &&
        !remove_line.empty())
        Global->say(remove_line);
    // The object lasts until the frame ends, so the rest of this method can still use its members.
    world().destroy(object());

    eng::Vec2 p = world().pointer().world;
    target = {p.x, p.y, 0};
    if (eng::Object* fly = Global->tween_mc) {
        fly->set_world_position(target);
        show(fly->find("effect"), true);
        if (eng::Object* g = fly->child(item))
            g->set_active(true);
        else
            world().log().warning("Object_Collect " + scene::where(object()) +
                                  ": the flying holder has no child " + std::to_string(item));
        world().tweens().kill_target(fly);
        // The flight takes 0.7 seconds, the time add_btn waits before add_fun hides the flying
        // graphic and puts the slot in its place.
        world().tweens().move(fly, Global->ibox_pos, 0.7f);
    }
    // The item must be in inv_arr before add_btn1 is called: add_fun later compares the number of
    // slots with the list and builds the slot for its last entry.
    Global->inv_arr.push_back(item);
    set_flag(Global->obj_arr, item);
    Global->Play_Sound("objtake_snd");
    Global->SaveGame();
    if (Global->box_add)
        Global->box_add->add_btn1();
    else {
        world().log().error("Object_Collect: Global has no box_add; the bar cannot take item " +
                            std::to_string(item));
        // Without a bar clk_enab_fun is never reached from here, so the input lock is undone at
        // once; otherwise no further item could be picked up.
        Global->tween_val = 0;
        Global->mouse_enabled = true;
    }
}
