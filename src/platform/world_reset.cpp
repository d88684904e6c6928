// Emptying a World that has not begun, for a scene load that is refused after
// its objects were made. No script has run yet (begin() runs the first
// events), so the objects and their scripts are simply dropped.
#include "world.h"

namespace eng {

void World::discard_all_objects() {
    if (begun_) {
        log().error("discard_all_objects: the world has already begun; objects kept");
        return;
    }
    calls_.clear();
    routines_.clear();
    overlaps_.clear();
    bodies_.clear();
    colliders_.clear();
    update_list_.clear();
    start_queue_.clear();
    to_destroy_.clear();
    ordered_.clear();
    order_dirty_ = true;
    pressed_ = nullptr;
    hovered_ = nullptr;
    focus_ = nullptr;
    focus_held_ = nullptr;
    focus_stack_.clear();
    focus_view_ = nullptr;
    focus_pending_ = nullptr;
    focus_view_settle_ = 0;
    focus_fallback_ = false;
    synthetic_.clear();
    overlays_.clear();
    roots_.clear();
    templates_.clear();
    // Children before parents, in case an object's teardown looks at its parent.
    delete_all_objects();
}

}  // namespace eng
