// What the objects of the current frame are to the readable check
// (platform/readable.h): found from the scene's names and what is active,
// so a resumed game and a fresh one are read alike.
#include <cctype>
#include <string_view>

#include "checker/layout.h"
#include "game.h"
#include "items/items_scripts.h"
#include "platform/object.h"

namespace game {

namespace {

// How far, in the canvas's pixels, the words of a caption scroll keep inside
// its picture: past the rolled ends, with room above and below the lines.
constexpr float kScrollMargin = 14;

bool numbered(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size()))
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

const eng::Object* active(const eng::World& world, const char* path) {
    const eng::Object* o = world.find(path);
    return o && o->active_in_hierarchy() ? o : nullptr;
}

const eng::Object* dragged_item(const eng::Object* o) {
    if (!o->active_in_hierarchy()) return nullptr;
    if (const auto* s = o->get<Inventory_Script>(); s && s->dragging) return o;
    for (const eng::Object* c : o->children())
        if (const eng::Object* d = dragged_item(c)) return d;
    return nullptr;
}

// Every picture of a room but its backdrop, at any depth (a door's open leaf
// is a child of its board).
void guard_scenery(const eng::Object* o, std::vector<const eng::Object*>& out) {
    for (const eng::Object* c : o->children()) {
        if (!c->active_in_hierarchy() || c->name == "bg") continue;
        if (c->sprite) out.push_back(c);
        guard_scenery(c, out);
    }
}

}  // namespace

eng::ReadableRoles readable_roles(const eng::World& world) {
    eng::ReadableRoles r;
    const eng::Object* canvas = world.find("Canvas");
    if (!canvas) return r;

    // The open room, and the open view of the zoom container.
    const eng::Object* room = nullptr;
    for (const eng::Object* c : canvas->children())
        if (numbered(c->name, "Bg") && c->active_in_hierarchy()) room = c;
    const eng::Object* view = nullptr;
    const eng::Object* zoom = active(world, "Canvas/Zoom");
    if (zoom)
        for (const eng::Object* c : zoom->children())
            if ((numbered(c->name, "zoom") || numbered(c->name, "inner")) && c->active_in_hierarchy())
                view = c;

    if (view) {
        r.pressable.push_back(view);
        // A view's backdrop has a rim of 0.6 units round its panel (tools/make_art.py).
        for (const char* panel : {"back", "paper"})
            if (const eng::Object* p = view->find(panel)) {
                r.frames.push_back(
                    {p, view, "panel", false, std::string_view(panel) == "back" ? 0.6f : 0.0f});
                r.guarded.push_back(p);
                break;
            }
        r.layers.push_back(zoom);
        // Over a view the hint stays clear of its panel and what is pressed
        // there (over a room it opens for a moment over the floor and goes).
        if (const eng::Object* hint = active(world, "Canvas/inventory/hint_text/panel"))
            r.fixed.push_back(hint);
    } else if (room) {
        // The room's sign and its scenery in every position (doors, props,
        // boards) stay clear of the fixed buttons; the sign itself stays
        // clear of the scenery it explains.
        r.pressable.push_back(room);
        guard_scenery(room, r.guarded);
        if (const eng::Object* sign = room->find("sign"); sign && sign->active_in_hierarchy())
            r.fixed.push_back(sign);
    }

    // Pages and their cards; the popup's carousel and its viewport; the bar.
    for (const checker::CardFrame& card : checker::kCards)
        if (const eng::Object* o = canvas->find(card.path); o && o->active_in_hierarchy())
            r.frames.push_back({o, o, "card", false, card.border});
    // The notebook's page, which its button builds the first time it opens.
    if (const eng::Object* o = active(world, "Canvas/notebook/card")) r.frames.push_back({o, o, "card"});
    // The caption scrolls (the line a press is answered with, the hint):
    // their words keep clear of the scroll's rolled ends and its edges.
    if (const eng::Object* o = active(world, "Canvas/say"))
        r.frames.push_back({o, o, "scroll", false, kScrollMargin});
    if (const eng::Object* o = active(world, "Canvas/inventory/hint_text/panel"))
        r.frames.push_back({o, o->parent(), "scroll", false, kScrollMargin});
    if (const eng::Object* v = active(world, "Canvas/Game_Popup/Scroll View/Viewport"))
        r.frames.push_back({v, v, "viewport"});
    if (const eng::Object* boxes = active(world, "Canvas/inventory/Boxes"))
        if (const eng::Object* window = world.find("Canvas/inventory/i_btn/window"))
            r.frames.push_back({window, boxes, "bar window", true});

    // The fixed buttons and banners.
    for (const char* fixed :
         {"Canvas/inventory/hint_btn", "Canvas/inventory/notebook_btn", "Canvas/inventory/pop_up_btn",
          "Canvas/inventory/Android_link", "Canvas/inventory/Web_logo", "Canvas/inventory/sound",
          "Canvas/inventory/Android_banner", "Canvas/Menu/setting_btn", "Canvas/Menu/Walkthrough",
          "Canvas/Menu/sfx_sound", "Canvas/Menu/bg_sound", "Canvas/Title/title_banner",
          "Canvas/Title/My_Ads/My_Bta", "Canvas/Zoom/skip", "Canvas/Zoom/zoom_close"})
        if (const eng::Object* o = active(world, fixed)) r.fixed.push_back(o);

    // What covers the rooms on purpose.
    for (const char* layer :
         {"Canvas/Title", "Canvas/Title/inst", "Canvas/GameComplete", "Canvas/AndroidComplete",
          "Canvas/Game_Popup", "Canvas/blur_mc", "Canvas/Menu", "Canvas/Ad_Loader", "Canvas/Popup_Test",
          "Canvas/black", "Canvas/complete", "Canvas/Title/My_Ads/My_Ita", "Canvas/notebook"})
        if (const eng::Object* o = active(world, layer)) r.layers.push_back(o);

    // Above everything by design: the capture shown in a transition, the
    // items flying to the bar, the item being dragged from it.
    for (const char* overlay : {"Canvas/ScreenShot", "Canvas/tween_mc", "Canvas/Test_Panel"})
        if (const eng::Object* o = active(world, overlay)) r.overlays.push_back(o);
    if (const eng::Object* boxes = active(world, "Canvas/inventory/Boxes"))
        if (const eng::Object* d = dragged_item(boxes)) r.overlays.push_back(d);
    return r;
}

}  // namespace game
