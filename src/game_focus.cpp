// What the keyboard focus lands on in the game, and what Backspace presses.
//
// Every enabled collider and button a press reaches is a target (the World
// leaves out what is covered or off the screen). The bar and the fixed
// buttons come after the room's or the view's own things in the Tab order,
// so an opened view's first piece takes the focus. Items and the pieces of
// the drag puzzles are picked up by Enter and dropped by the next one.
#include "game.h"

#include <memory>

#include "items/items_scripts.h"
#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"
#include "state/scene_util.h"

namespace game {

namespace {

bool under_named(const eng::Object& o, std::string_view name) {
    for (const eng::Object* p = &o; p; p = p->parent())
        if (p->name == name) return true;
    return false;
}

}  // namespace

eng::FocusRules focus_rules(eng::World& world) {
    eng::FocusRules r;
    // The view is asked for every frame while there is a focus: Global is
    // looked up once, not in every frame.
    auto found = std::make_shared<::Global*>(nullptr);
    auto global = [&world, found]() -> ::Global* {
        if (!*found || !eng::alive((*found)->object())) *found = world.find_script<::Global>();
        return *found;
    };
    r.kind = [](const eng::Object& o) {
        eng::FocusKind k;
        // A press or a drop acts on it: its own scripts, or a board it is a
        // slot of (an item dropped on the slot is used on the board).
        bool acts = o.button || !o.scripts().empty();
        for (const eng::Object* p = o.parent(); p && !acts; p = p->parent()) acts = p->get<HitScript>();
        if (!acts) return k;
        k.group = under_named(o, "inventory") || o.name == "setting_btn" ? 1 : 0;
        k.drag = o.get<Inventory_Script>() || o.get<Count_Drag>() || o.get<clue_drag_piece>();
        return k;
    };
    r.back = [global]() -> eng::Object* {
        ::Global* g = global();
        if (!g) return nullptr;
        if (g->menu_open)
            if (eng::Object* menu = scene::canvas_child(*g, "Menu"))
                if (eng::Object* b = menu->find("setting_btn")) return b;
        if (g->zoom || g->inner_open) return scene::zoom_child(*g, "zoom_close");
        return nullptr;
    };
    r.view = [global]() -> eng::Object* {
        ::Global* g = global();
        if (g && g->menu_open) return scene::canvas_child(*g, "Menu");
        if (!g || !(g->zoom || g->inner_open)) return nullptr;
        eng::Object* close = scene::zoom_child(*g, "zoom_close");
        return close ? close->parent() : nullptr;
    };
    return r;
}

}  // namespace game
