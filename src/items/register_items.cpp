/*
 * Registers the item scripts by name with the registry and ties box_add to the Item_Bar interface.
 */
#include "items/items_scripts.h"

namespace game {

void register_items_scripts(eng::ScriptRegistry& r) {
    r.add<Object_Collect>("Object_Collect");
    r.add<box_add>("box_add");
    r.add_interface<Item_Bar, box_add>();
    r.add<Inventory_Script>("Inventory_Script");
    r.add<HitScript>("HitScript");
}

}  // namespace game
