// The controller's inventory services: scrolling the bar, removing items
// (now, after a delay, or when a condition list holds) and the pickup
// sparkle.
#include <string>

#include "items/items_scripts.h"
#include "platform/text.h"
#include "scene/Zoom_Touch.h"
#include "state/Global.h"
#include "state/scene_util.h"

namespace {
// One slot step as the bar container's parent measures it.
float scroll_step(const eng::Object* boxes) { return kSlotStep * boxes->local_scale.y; }
}  // namespace

// Moves the whole bar up one step to bring older slots into view, unless the oldest, at the
// bottom, already stands above the button. i_box_move stays false for 0.6 seconds, a little longer
// than the move, so quick presses cannot stack steps.
void Global::down_arw_fun() {
    if (!i_box_move || !Boxes) return;
    eng::Object* down = scene::canvas_child(*this, "inventory/i_btn/ipanel_down");
    std::vector<eng::Object*> slots = live_slots(Boxes);
    eng::Object* oldest = slots.empty() ? nullptr : slots.front();
    if (!down || !oldest) return;
    if (down->world_position().y < oldest->world_position().y) return;
    i_box_move = false;
    // A move still running, such as the one add_btn1 starts, is brought to its end first, so the
    // new step starts from a settled position.
    world().tweens().kill_target(Boxes, true);
    world().tweens().move_y(Boxes, Boxes->local_position.y + scroll_step(Boxes), 0.5f);
    invoke("i_box_move_enab_fun", 0.6f);
}

// The mirror of down_arw_fun: the bar moves down until the newest slot, at the top, stands below
// the button.
void Global::up_arw_fun() {
    if (!i_box_move || !Boxes) return;
    eng::Object* up = scene::canvas_child(*this, "inventory/i_btn/ipanel_up");
    std::vector<eng::Object*> slots = live_slots(Boxes);
    eng::Object* newest = slots.empty() ? nullptr : slots.back();
    if (!up || !newest) return;
    if (up->world_position().y > newest->world_position().y) return;
    i_box_move = false;
    world().tweens().kill_target(Boxes, true);
    world().tweens().move_y(Boxes, Boxes->local_position.y - scroll_step(Boxes), 0.5f);
    invoke("i_box_move_enab_fun", 0.6f);
}

void Global::iobj_remove_fun(int remove_val) {
    if (!inv_arr.contains(remove_val)) {
        world().log().error("inventry obj remove problem...." + std::to_string(remove_val));
        return;
    }
    Play_Sound("iobj_remove_snd");
    // The slot is found while the item is still in inv_arr, because both lists share their index.
    // With {4, 7, 9}, removing 7 gives index 1: its slot goes, the slot of 4 steps up, and {4, 9}
    // remains.
    int idx = inv_arr.index_of(remove_val);
    if (box_add && Boxes) {
        // The slot of inv_arr[idx]: slots removed earlier in this frame are
        // still children of the bar until it ends.
        std::vector<eng::Object*> slots = live_slots(Boxes);
        // An item still flying is in inv_arr but has no slot yet, so the index can lie past the
        // last slot.
        if (idx < static_cast<int>(slots.size())) box_add->i_remove(slots[static_cast<size_t>(idx)]);
    }
    inv_arr.remove_first(remove_val);
    SaveGame();
}

void Global::iobj_remove_global() { iobj_remove_fun(remove_iobj); }

// For "7,9" the 9 is removed at once and the 7 half a second later, through remove_iobj. The
// result tells whether the 7 was in the bar.
bool Global::iobj_remove_conditions(const std::string& cond_str, const std::string& iobj_str) {
    if (iobj_str.empty() || iobj_str == "0") return false;
    std::vector<std::string> pieces = eng::split(iobj_str, ',');
    if (!conditions_hold(*this, cond_str)) return false;
    std::vector<int> items;
    for (auto& p : pieces) {
        int n = 0;
        if (parse_name_number(p, 0, n))
            items.push_back(n);
        else
            world().log().warning("removal list \"" + iobj_str + "\": \"" + p +
                                  "\" is not an item number; skipped");
    }
    if (items.empty()) return false;
    const bool in_bar = inv_arr.contains(items[0]);
    remove_iobj = items[0];
    if (items.size() > 1) iobj_remove_fun(items[1]);
    invoke("iobj_remove_global", 0.5f);
    return in_bar;
}

void Global::obj_col_eff_fun(eng::Object* node) {
    scene::play_effect_at(scene::custom_object(*this, "obj_col_eff"), node);
}
