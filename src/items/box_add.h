// The inventory bar: a column of slots under "inventory/Boxes", one copy of
// the slot template per entry of Global.inv_arr, newest at the top.
#pragma once

#include <vector>

#include "platform/script.h"
#include "platform/world.h"
#include "state/interfaces.h"

class Global;

// Distance between two slots, in the local units of "inventory/Boxes".
constexpr float kSlotStep = 1.21f;

class box_add : public Item_Bar {
public:
    ::Global* Global = nullptr;

    void on_start() override;
    // After a pickup appended the item to inv_arr: unscroll, then add.
    void add_btn1() override;
    // Shifts the slots down and starts the entry animation.
    void add_btn();
    // Destroys the slot and closes the gap.
    void i_remove(eng::Object* remove_box) override;

    static void describe(eng::TypeBuilder<box_add>& t);

private:
    void add_fun();
    void clk_enab_fun();
    eng::Object* make_slot(int item, eng::Vec3 position);
};

struct box_add_statics {
    float init_box_pos = 0;  // local y of "inventory/Boxes" when the bar was built
};

// The slots of the bar in sibling order, leaving out those already destroyed
// this frame (they stay children until the frame ends, but are gone from
// inv_arr): index i of this list is the slot of inv_arr[i].
std::vector<eng::Object*> live_slots(const eng::Object* boxes);

// Gives an item graphic the overlap-only collider a bar item needs to be
// grabbed and dragged onto targets, unless it has one.
void give_item_collider(eng::Object* item);
