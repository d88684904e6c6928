// What the player may see next, for the backends that prepare images ahead:
// the open view and the room the player stands in with everything it hides,
// the views' own frame, then the views the room's spots open and the rooms
// its passages and arrows lead to, then the inner views and the other pages
// of the canvas. Read from the scene and the shared state; nothing is changed.
#include "scene/upcoming.h"

#include <string>

#include "scene/Zoom_Touch.h"
#include "scene/scene_scripts.h"
#include "state/Global.h"

namespace game {

namespace {

// The number after `prefix` in a name ("pas4" -> 4), 0 when there is none.
int number_after(const std::string& name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    int n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || n > 100000) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

struct Upcoming {
    const eng::Object* canvas;
    const eng::Object* zoom;
    std::vector<const eng::Object*>& out;

    void add(const eng::Object* o) {
        if (!o) return;
        for (const eng::Object* seen : out)
            if (seen == o) return;
        out.push_back(o);
    }
    void room(int n) {
        if (n > 0) add(canvas->find("Bg" + std::to_string(n)));
    }
    void view(int n) {
        if (n > 0 && zoom) add(zoom->find("zoom" + std::to_string(n)));
    }
    // The views (or, with `rooms`, the rooms) the controls under `o` lead to.
    void exits_of(const eng::Object* o, bool rooms) {
        for (const eng::Object* c : o->children()) {
            const Zoom_Touch* spot = c->get<Zoom_Touch>();
            if (spot && !rooms)
                view(spot->zoom_num > 0 ? spot->zoom_num : number_after(c->name, "zoom"));
            else if (!spot && rooms && c->get<Bgmove>())
                room(number_after(c->name, "pas"));
            exits_of(c, rooms);
        }
    }
};

}  // namespace

void upcoming_views(const eng::World& world, std::vector<const eng::Object*>& out) {
    const Global* g = nullptr;
    for (const eng::Object* r : world.roots())
        if (r->alive() && (g = r->get<Global>()) != nullptr) break;
    if (!g) return;
    const eng::Object* canvas = g->Canvas ? g->Canvas : g->object();
    Upcoming u{canvas, g->zoom_container, out};
    // Where the player is: the open view, the room around it.
    if (g->zoom) u.view(g->current_zoom);
    u.room(g->current_bg);
    // The views' own frame (its backdrop, close and skip buttons), drawn
    // with whichever view opens next.
    if (u.zoom)
        for (const eng::Object* c : u.zoom->children())
            if (number_after(c->name, "zoom") == 0 && number_after(c->name, "inner") == 0) u.add(c);
    // One step away: the views the room's spots open, then the rooms its
    // passages and the bar's arrows lead to.
    const eng::Object* here = canvas->find("Bg" + std::to_string(g->current_bg));
    if (here) u.exits_of(here, /*rooms=*/false);
    if (here) u.exits_of(here, /*rooms=*/true);
    if (const Bg_Enter* room = here ? here->get<Bg_Enter>() : nullptr) {
        u.room(room->left_bg_num);
        u.room(room->right_bg_num);
    }
    // The inner views the bar's items open.
    if (u.zoom)
        for (const eng::Object* c : u.zoom->children())
            if (number_after(c->name, "inner") > 0) u.add(c);
    // Every other page of the canvas (the bar, menu, pop-ups, the ending's
    // pages; the title while it is open), as far as the budget goes.
    for (const eng::Object* c : canvas->children())
        if (number_after(c->name, "Bg") == 0 && c != u.zoom && (c->active_self() || c->name != "Title"))
            u.add(c);
}

}  // namespace game
