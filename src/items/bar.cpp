// The inventory bar: building it from the inventory list, adding the slot of
// a collected item and closing the gap of a removed one.
#include <string>

#include "items/items_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

using scene::show;

void give_item_collider(eng::Object* item) {
    if (!item || item->collider) return;
    float sx = item->local_scale.x != 0 ? item->local_scale.x : 1;
    float sy = item->local_scale.y != 0 ? item->local_scale.y : 1;
    eng::BoxCollider& c = item->add_collider();
    c.size = {0.5f / sx, 0.5f / sy};
    c.overlap_only = true;
    c.body = true;  // it moves: overlaps with the targets are looked for
}

void box_add::describe(eng::TypeBuilder<box_add>& t) {
    t.method("add_fun", &box_add::add_fun);
    t.method("clk_enab_fun", &box_add::clk_enab_fun);
    t.method("add_btn1", &box_add::add_btn1);
    t.method("add_btn", &box_add::add_btn);
}

namespace {
eng::Object* boxes_of(const Global& g, eng::Object* self) { return g.Boxes ? g.Boxes : self; }

// Moves each slot one step up from where its running move ends.
void step_up(eng::World& w, eng::Object* slot) {
    w.tweens().kill_target(slot, true);
    w.tweens().move_y(slot, slot->local_position.y + kSlotStep, 0.3f);
}
}  // namespace

std::vector<eng::Object*> live_slots(const eng::Object* boxes) {
    std::vector<eng::Object*> out;
    if (!boxes) return out;
    out.reserve(boxes->children().size());
    for (eng::Object* slot : boxes->children())
        if (slot->alive() && !slot->destroy_pending()) out.push_back(slot);
    return out;
}

eng::Object* box_add::make_slot(int item, eng::Vec3 position) {
    eng::Object* boxes = boxes_of(*Global, object());
    if (!Global->iBox) {
        world().log().error("box_add: Global has no slot template (iBox)");
        return nullptr;
    }
    eng::Object* slot = world().instantiate(Global->iBox, boxes);
    slot->name = "slot" + std::to_string(item);  // "inventory/Boxes/slot7/7": a path a script can name
    slot->set_active(true);
    slot->local_position = position;
    slot->local_scale = {1, 1, 1};
    eng::Object* graphic = slot->child(item);
    if (!graphic) {
        world().log().warning("box_add: the slot template has no graphic for item " + std::to_string(item) +
                              "; the slot shows empty");
        graphic = slot->child(0);
    }
    if (graphic) {
        graphic->set_active(true);
        give_item_collider(graphic);
    }
    return slot;
}

void box_add::on_start() {
    Global = ::Global::of(object());
    if (!Global) return;
    if (!Global->box_add) Global->box_add = this;  // a scene that does not name the bar gets this one
    eng::Object* boxes = boxes_of(*Global, object());
    world().statics<box_add_statics>().init_box_pos = boxes->local_position.y;
    int c = Global->inv_arr.size();
    for (int i = 0; i < c; ++i) make_slot(Global->inv_arr[i], {0, -(c - 1 - i) * kSlotStep, 0});
    // The bar starts when play starts or resumes: a game left during its
    // ending goes on with it.
    resume_interrupted_ending(*Global);
}

void box_add::add_btn1() {
    if (!Global) return;
    eng::Object* boxes = boxes_of(*Global, object());
    if (boxes->world_position().y >= 1.0f) {
        world().tweens().kill_target(boxes);
        world().tweens().move_y(boxes, world().statics<box_add_statics>().init_box_pos, 0.7f);
    }
    add_btn();
}

void box_add::add_btn() {
    if (!Global) return;
    std::vector<eng::Object*> slots = live_slots(boxes_of(*Global, object()));
    int c = static_cast<int>(slots.size());
    for (int i = 0; i < c; ++i) {
        eng::Object* slot = slots[static_cast<size_t>(c - 1 - i)];
        world().tweens().kill_target(slot);
        world().tweens().move_y(slot, (i + 1) * -kSlotStep, 0.3f);
    }
    if (eng::Object* box = scene::canvas_child(*Global, "Box")) {
        box->set_active(true);
        box->local_scale = {1, 1, 1};
        eng::Object* second = c > 1 ? slots[1] : nullptr;
        float x = second ? second->local_scale.x : 1;
        world().tweens().kill_target(box);
        world().tweens().scale(box, {100 * x, 100, 0}, 0.6f);
    }
    invoke("add_fun", 0.7f);
}

void box_add::add_fun() {
    if (!Global) return;
    show(scene::canvas_child(*Global, "Box"), false);
    std::vector<eng::Object*> slots = live_slots(boxes_of(*Global, object()));
    if (static_cast<int>(slots.size()) < Global->inv_arr.size()) {
        make_slot(Global->inv_arr.back(), {0, 0, 0});
    } else {
        // The item was removed from inv_arr while it flew: no slot for it, and
        // the step add_btn freed at the top closes again.
        for (eng::Object* slot : slots) step_up(world(), slot);
    }
    if (eng::Object* fly = Global->tween_mc) {
        show(fly->child(Global->tween_val), false);
        show(fly->find("effect"), false);
    }
    invoke("clk_enab_fun", 0.3f);
}

void box_add::clk_enab_fun() {
    if (!Global) return;
    Global->tween_val = 0;
    Global->mouse_enabled = true;
}

void box_add::i_remove(eng::Object* remove_box) {
    if (!eng::alive(remove_box) || remove_box->destroy_pending()) return;
    // Sibling indices count slots already destroyed this frame; the bar's
    // order is that of the live ones.
    std::vector<eng::Object*> slots = live_slots(remove_box->parent());
    world().destroy(remove_box);
    for (eng::Object* slot : slots) {
        if (slot == remove_box) break;  // the newer slots above it stay
        step_up(world(), slot);
    }
}
