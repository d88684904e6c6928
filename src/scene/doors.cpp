// Doors, the property holder and the tool scripts.
#include <string>

#include "scene/scene_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

using scene::enable_collider;
using scene::show;

// ---- Door_script -------------------------------------------------------------------------

void Door_script::describe(eng::TypeBuilder<Door_script>& t) {
    // Flag numbers in door_arr and, below, seen_arr: both are bounded by the last flag, and 0
    // means no number was given.
    t.field("door_val", &Door_script::door_val).range(0, kLastFlag);
    t.field("move_clip", &Door_script::move_clip);
    t.field("moveX", &Door_script::moveX);
    t.field("moveY", &Door_script::moveY);
    t.field("Animation_Time", &Door_script::Animation_Time);
    t.field("zooming", &Door_script::zooming);
    t.field("saw_another_hint", &Door_script::saw_another_hint).range(0, kLastFlag);
    t.field("iobj_remove", &Door_script::iobj_remove);
    t.field("open_eff", &Door_script::open_eff);
    t.field("hide_arr", &Door_script::hide_arr);
    t.field("show_arr", &Door_script::show_arr);
    t.method("hide_show_fun", &Door_script::hide_show_fun);
}

// A door_val set in the scene wins; otherwise the number is read from the name after its first
// four characters, so "door12" gives 12. The result stays in door_val, so later calls return at
// the first line.
bool Door_script::door_number() {
    if (door_val != 0) return true;
    if (parse_name_number(object()->name, 4, door_val) && door_val > 0) return true;
    // The parse may have left a number that is not positive; back at 0 the door still counts as
    // unnumbered.
    door_val = 0;
    world().log().warning("Door_script " + scene::where(object()) +
                          ": no door number in the name and door_val is 0; the door does nothing");
    return false;
}

void Door_script::on_start() {
    if (!door_number()) return;
    ::Global* g = ::Global::of(object());
    if (!g) return;
    // A door already open in the flags takes its final look at once, without sound, tween or
    // delay.
    bool open = flag(g->door_arr, door_val);
    if (open) {
        enable_collider(object(), false);
        hide_show_fun();
    } else {
        Global = g;
        if (!object()->collider) object()->add_collider();
        show(object()->find("panel"), true);
        show(object()->find("object"), false);
    }
    // Puts the clip where the tweens of on_press would have left it. With moveX 120 and moveY 0 it
    // stands at (120, 0, 0): once either value is set, both axes are written.
    if (open && (moveX != 0 || moveY != 0)) {
        eng::Object* clip = move_clip ? move_clip : object();
        clip->set_active(true);
        clip->local_position = {moveX, moveY, 0};
    }
}

// The open look, reached from on_start for an open door and from on_press after Animation_Time.
// Showing comes after hiding, so an object in both lists ends up visible.
void Door_script::hide_show_fun() {
    show(object()->find("panel"), false);
    show(object()->find("object"), true);
    for (eng::Object* o : hide_arr) show(o, false);
    for (eng::Object* o : show_arr) show(o, true);
    show(move_clip, true);
}

void Door_script::on_press() {
    if (!Global) Global = ::Global::of(object());
    if (!Global || scene::ending_holds_input(*Global)) return;
    if (!Global->zoom && zooming) return;
    // The hint flag and the item removal come before the door check, so they take effect even when
    // the press then opens nothing.
    if (saw_another_hint != 0) set_flag(Global->seen_arr, saw_another_hint);
    if (iobj_remove != 0) Global->iobj_remove_fun(iobj_remove);
    if (!door_number() || flag(Global->door_arr, door_val)) return;

    world().log().info("comee000");
    // The fallback is stored, so the delayed hide_show_fun shows this same object.
    if (!move_clip) move_clip = object();
    move_clip->set_active(true);
    // The flag is set before SaveGame so that the save holds the open door. The collider goes off
    // now, so no second press lands while the door still moves.
    set_flag(Global->door_arr, door_val);
    enable_collider(object(), false);
    Global->SaveGame();
    Global->Play_Sound("Dooropen_snd");
    if (eng::Object* panel = object()->find("panel"); panel && panel->has_animation())
        panel->play_animation();
    if (moveX != 0 || moveY != 0) {
        world().log().info("comee1111");
        // A tween still running on the clip would pull against the two started next.
        world().tweens().kill_target(move_clip);
        world().tweens().move_x(move_clip, moveX, 0.4f);
        world().tweens().move_y(move_clip, moveY, 0.4f);
    }
    if (open_eff) Global->open_eff_fun(object());
    invoke("hide_show_fun", Animation_Time);
}

// ---- Property ---------------------------------------------------------------------------------

void Property::describe(eng::TypeBuilder<Property>& t) {
    t.field("val", &Property::val);
    // A marker or the number a count-puzzle block shows: bounded, so sums
    // and comparisons of them stay far inside an int.
    t.field("pro", &Property::pro).range(-kMaxPropertyNumber, kMaxPropertyNumber);
    t.field("pos", &Property::pos);
    t.field("row", &Property::row);
    t.field("col", &Property::col);
    t.field("have_box", &Property::have_box);
    t.field("scale", &Property::scale);
    t.field("position", &Property::position);
    t.field("rotation", &Property::rotation);
    t.field("sort_order", &Property::sort_order);
    t.field("id", &Property::id);
    t.field("clip_mc", &Property::clip_mc);
}

// Records the transform the object starts with, replacing values the scene gave these fields;
// sort_order keeps its value when there is no sprite.
void Property::on_start() {
    scale = object()->local_scale;
    position = object()->local_position;
    rotation = object()->local_rotation;
    if (object()->sprite) sort_order = object()->sprite->sorting_order;
}

// ---- tool scripts -------------------------------------------------------------------------------

void SimpleRectangle::describe(eng::TypeBuilder<SimpleRectangle>& t) {
    t.field("m_Texture", &SimpleRectangle::m_Texture);
}

void SimpleRectangle::on_enable() {
    if (!object()->sprite) object()->sprite = std::make_unique<eng::Sprite>();
    sr = object()->sprite.get();
    int id = world().image_id(m_Texture);
    const eng::World::ImageResource* img = id >= 0 ? world().image(id) : nullptr;
    if (!img) {
        if (!m_Texture.empty())
            world().log().warning("SimpleRectangle " + scene::where(object()) + ": no image \"" + m_Texture +
                                  "\"");
        return;
    }
    // The whole texture, pivot in the centre, 100 pixels per unit.
    sr->image = m_Texture;
    sr->image_id = id;
    // Float division keeps the fractions: a 256 x 130 image becomes 2.56 x 1.3 units.
    sr->size = {img->width / 100.0f, img->height / 100.0f};
}

void particle_size_change::describe(eng::TypeBuilder<particle_size_change>& t) {
    t.field("hSliderValue", &particle_size_change::hSliderValue);
}

void particle_size_change::on_start() { effect = object()->particles.get(); }

// The limits are written back to the field, so 12 becomes 10, and a changed value reaches the
// particles on the next update.
void particle_size_change::on_update() {
    if (hSliderValue < 0) hSliderValue = 0;
    if (hSliderValue > 10) hSliderValue = 10;
    if (effect) effect->start_size = hSliderValue;
}

void Auto_Align::describe(eng::TypeBuilder<Auto_Align>&) {}

// Only measures: the size of the child b1 goes to the log times 100, a width of 2.5 as 250.
void Auto_Align::on_start() {
    eng::Object* b1 = object()->find("b1");
    if (!b1 || !b1->sprite) return;
    eng::Rect r = b1->bounds();
    world().log().info(std::to_string(r.width() * 100));
    world().log().info(std::to_string(r.height() * 100));
}
