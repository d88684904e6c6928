// What the keyboard focus lands on in the game, and what Backspace presses.
//
// Every enabled collider and button a press reaches is a target (the World
// leaves out what is covered or off the screen). The bar and the fixed
// buttons come after the room's or the view's own things in the Tab order,
// so an opened view's first piece takes the focus. Items and the pieces of
// the drag puzzles are picked up by Enter and dropped by the next one.
//
// The more-games popup is a view over everything while it is shown. Left
// and right page its carousel: they press the dot of the page beside the
// selected one, as a finger would, and a focus on a page or a dot goes along
// to the new one, so Enter opens the game that comes to the centre.
#include "game.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "device/device_scripts.h"
#include "items/items_scripts.h"
#include "promo/popup.h"
#include "puzzles/small/small_puzzles.h"
#include "scene/scene_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

namespace game {

namespace {

bool under_named(const eng::Object& o, std::string_view name) {
    for (const eng::Object* p = &o; p; p = p->parent())
        if (p->name == name) return true;
    return false;
}

// The popup once it has come down over the screen (it slides in to local
// y 0), else nullptr.
bool settled(const eng::Object& popup) { return std::fabs(popup.local_position.y) < 0.5f; }
eng::Object* shown_popup(const ::Global& g) {
    eng::Object* p = scene::canvas_child(g, "Game_Popup");
    return p && p->active_in_hierarchy() && settled(*p) ? p : nullptr;
}

bool closes_popup(const eng::Object& o) {
    if (o.button)
        for (const eng::ClickListener& l : o.button->on_click)
            if (l.method == "popup_close_fun") return true;
    return false;
}

// A page of the popup's carousel other than the centred one.
bool side_page(const eng::Object& o) {
    const swipe* carousel = o.parent() ? o.parent()->get<swipe>() : nullptr;
    if (!carousel) return false;
    const auto& pages = o.parent()->children();
    const size_t centre = size_t(std::max(0, carousel->current_level));
    return centre >= pages.size() || pages[centre] != &o;
}

// The button under the popup whose press closes it.
eng::Object* popup_close(eng::Object* o) {
    if (closes_popup(*o)) return o;
    for (eng::Object* c : o->children())
        if (eng::Object* found = popup_close(c)) return found;
    return nullptr;
}

eng::FocusArrow page_carousel(eng::Object* popup, eng::Key k, const eng::Object* focused) {
    eng::FocusArrow a;
    if (k != eng::Key::Left && k != eng::Key::Right) return a;
    const Android_Game_Popup* script = popup->get<Android_Game_Popup>();
    eng::Object* content = script ? script->Game_Container : nullptr;
    swipe* carousel = eng::alive(content) ? content->get<swipe>() : nullptr;
    if (!carousel || !eng::alive(carousel->imageContent)) return a;
    const auto& pages = content->children();
    const auto& dots = carousel->imageContent->children();
    const int count = int(std::min(pages.size(), dots.size()));
    if (count < 2) return a;
    a.taken = true;
    // From the page being glided to, so that quick presses step on.
    const int from = carousel->runIt ? carousel->btnNumber : carousel->current_level;
    const int to = from + (k == eng::Key::Left ? -1 : 1);
    if (to < 0 || to >= count) return a;  // the carousel does not wrap
    a.press = dots[size_t(to)];
    if (focused && focused->parent() == content) a.focus = pages[size_t(to)];
    if (focused && focused->parent() == carousel->imageContent) a.focus = dots[size_t(to)];
    return a;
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
        // A page's backdrop (the game-complete pages, the more-games popup,
        // the native-dialog test panel): its script acts through the page's buttons, and the
        // collider only keeps presses from what lies under it.
        if (!o.button && (o.get<GameComplete>() || o.get<AndroidComplete>() || o.get<PopupView>() ||
                          o.get<Android_Game_Popup>()))
            return k;
        // The popup's pieces once it has come down: its first piece in
        // reading order takes the focus then, not the first to slide in.
        for (const eng::Object* p = &o; p; p = p->parent())
            if (p->name == "Game_Popup" && !settled(*p)) return k;
        // The view's own pieces first, so that it opens with the focus on the
        // first of them; then its close and skip buttons (and the popup's side
        // pages, after the page in the centre); then the bar and the fixed
        // buttons.
        if (under_named(o, "inventory") || o.name == "setting_btn")
            k.group = 2;
        else if (o.name == "zoom_close" || (o.name == "skip" && o.parent() && o.parent()->name == "Zoom") ||
                 closes_popup(o) || side_page(o))
            k.group = 1;
        else
            k.group = 0;
        k.drag = o.get<Inventory_Script>() || o.get<Count_Drag>() || o.get<clue_drag_piece>();
        return k;
    };
    r.back = [global]() -> eng::Object* {
        ::Global* g = global();
        if (!g) return nullptr;
        if (eng::Object* popup = shown_popup(*g)) return popup_close(popup);
        if (g->menu_open)
            if (eng::Object* menu = scene::canvas_child(*g, "Menu"))
                if (eng::Object* b = menu->find("setting_btn")) return b;
        if (g->zoom || g->inner_open) return scene::zoom_child(*g, "zoom_close");
        return nullptr;
    };
    r.view = [global]() -> eng::Object* {
        ::Global* g = global();
        if (eng::Object* popup = g ? shown_popup(*g) : nullptr) return popup;
        if (g && g->menu_open) return scene::canvas_child(*g, "Menu");
        if (!g || !(g->zoom || g->inner_open)) return nullptr;
        eng::Object* close = scene::zoom_child(*g, "zoom_close");
        return close ? close->parent() : nullptr;
    };
    r.arrow = [global](eng::Key k, const eng::Object* focused) {
        ::Global* g = global();
        eng::Object* popup = g ? shown_popup(*g) : nullptr;
        return popup ? page_carousel(popup, k, focused) : eng::FocusArrow{};
    };
    return r;
}

}  // namespace game
