// The scene's look-and-feel settings: the six looks of the inventory slots,
// the pointer images and the particle effects. The script only holds
// settings; Global and the item scripts read them.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/services.h"

class Custom_Script : public eng::Script {
public:
    using CursorMode = eng::CursorMode;

    // Image names of the six slot looks; one is chosen at start (Global::box_change_fun).
    std::string box_sprite1, box_sprite2, box_sprite3, box_sprite4, box_sprite5, box_sprite6;
    // Element 0 is the normal pointer, element 1 the pointer over a zoom spot.
    std::vector<std::string> cursor_arr;
    CursorMode cursorMode = CursorMode::Auto;
    eng::Vec2 hotSpot{};
    eng::Object* hit_eff = nullptr;      // played at a used target
    eng::Object* open_eff = nullptr;     // played at an opened door or solved spot
    eng::Object* obj_col_eff = nullptr;  // played at a collected object
    std::vector<eng::Object*> colliders;

    // The image of look k (1..6); "" for any other k.
    const std::string& box_sprite(int k) const;
    // Sets the pointer to cursor_arr[index] with the hot spot and the cursor
    // mode; logs when there is no such image.
    void set_cursor(int index);

    static void describe(eng::TypeBuilder<Custom_Script>& t);
};
