// Look-and-feel settings: slot looks, pointer images and effects.
#include "Custom_Script.h"

#include "platform/world.h"

// Hands out slot image names by number and passes a chosen pointer image to the platform. Both
// check their index: a slot number outside 1 to 6 yields a static string, so the returned
// reference stays valid, and a pointer index outside the list is logged and changes nothing. The
// table at the end registers the settings under their scene names.
const std::string& Custom_Script::box_sprite(int k) const {
    static const std::string none;
    switch (k) {
        case 1:
            return box_sprite1;
        case 2:
            return box_sprite2;
        case 3:
            return box_sprite3;
        case 4:
            return box_sprite4;
        case 5:
            return box_sprite5;
        case 6:
            return box_sprite6;
        default:
            return none;
    }
}

void Custom_Script::set_cursor(int index) {
    auto& services = world().services();
    // With two images, 0 and 1 pass and 2 is refused; an empty list refuses every index.
    if (index < 0 || index >= static_cast<int>(cursor_arr.size())) {
        world().log().warning("Custom_Script: no cursor image " + std::to_string(index) +
                              " (cursor_arr has " + std::to_string(cursor_arr.size()) + ")");
        return;
    }
    // The hook is optional: on a platform without one the pointer stays as it is, and nothing is
    // logged.
    if (services.set_cursor) services.set_cursor(cursor_arr[static_cast<size_t>(index)], hotSpot, cursorMode);
}

void Custom_Script::describe(eng::TypeBuilder<Custom_Script>& t) {
    t.field("box_sprite1", &Custom_Script::box_sprite1);
    t.field("box_sprite2", &Custom_Script::box_sprite2);
    t.field("box_sprite3", &Custom_Script::box_sprite3);
    t.field("box_sprite4", &Custom_Script::box_sprite4);
    t.field("box_sprite5", &Custom_Script::box_sprite5);
    t.field("box_sprite6", &Custom_Script::box_sprite6);
    t.field("cursor_arr", &Custom_Script::cursor_arr);
    t.enum_field("cursorMode", &Custom_Script::cursorMode,
                 {{"Auto", CursorMode::Auto}, {"ForceSoftware", CursorMode::ForceSoftware}});
    t.field("hotSpot", &Custom_Script::hotSpot);
    t.field("hit_eff", &Custom_Script::hit_eff);
    t.field("open_eff", &Custom_Script::open_eff);
    t.field("obj_col_eff", &Custom_Script::obj_col_eff);
    t.field("colliders", &Custom_Script::colliders);
}
