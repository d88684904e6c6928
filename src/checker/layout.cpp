// The static form of the readable check (layout.h).
#include "checker/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/readable.h"
#include "scene/scene_scripts.h"

namespace checker {

namespace {

using eng::Object;
using eng::Rect;
using eng::stands_out;

// True only for the prefix followed by one or more digits: with "zoom", "zoom12" passes while
// "zoom" alone and "zoom1a" do not. The size test comes first, so that a bare prefix is not passed
// by `all_of` over an empty range.
bool numbered(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string units(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

// The box an object's picture or words take, as the frame would draw them.
bool drawn_box(const Object* o, Rect& out) {
    const eng::Affine m = o->world_matrix();
    // The kinds are tried in a fixed order and the first that fits decides, so a sprite's box is
    // used even where the object has words too. An image must have some area to count; a sprite is
    // not tested for that.
    if (o->sprite && !o->sprite->image.empty()) {
        out = eng::box_bounds(m, {0, 0}, o->sprite->size);
        return true;
    }
    if ((o->image && !o->image->image.empty()) || o->raw_image) {
        out = eng::box_bounds(m, {0, 0}, o->rect_size);
        return out.width() > 0 && out.height() > 0;
    }
    if (o->text && !o->text->text.empty()) {
        eng::DrawItem d;
        d.kind = eng::DrawItem::Text;
        // The rect's size is folded into the matrix, so the item's transform carries the whole
        // text rect and not just the object's scale.
        d.transform = {m.a * o->rect_size.x,
                       m.b * o->rect_size.x,
                       m.c * o->rect_size.y,
                       m.d * o->rect_size.y,
                       m.tx,
                       m.ty};
        d.text = &o->text->text;
        // The square root of the determinant is the mean scale of the two axes: scaled 2 by 2 the
        // font doubles, scaled 2 by 0.5 it keeps its size.
        d.font_size = o->text->font_size * std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        d.align = static_cast<int>(o->text->align);
        out = eng::text_ink_box(d);
        return true;
    }
    return false;
}

// Visits parents before their children and leaves out `o` itself. `f` is passed on as an lvalue,
// since the same callable is used again for the next sibling.
template <class F>
void each_below(const Object* o, F&& f) {
    for (const Object* c : o->children()) {
        f(c);
        each_below(c, f);
    }
}

// What of `b` (the drawn box of `o`) a sprite mask above it lets through:
// false when the mask hides all of it. A part drawn only inside a mask is
// seen within the mask, so that is where it is checked.
bool through_mask(const Object* o, Rect& b) {
    // Words have no mask setting here, so an object with neither sprite nor image keeps `None` and
    // its box is left whole.
    eng::MaskInteraction how = eng::MaskInteraction::None;
    int order = 0;
    if (o->sprite) {
        how = o->sprite->mask;
        order = o->sprite->sorting_order;
    } else if (o->image) {
        how = o->image->mask;
        order = o->image->sorting_order;
    }
    if (how != eng::MaskInteraction::VisibleInside) return true;
    // The climb starts at the object itself, and the nearest mask whose range holds its order
    // decides; masks further up are not looked at.
    for (const Object* up = o; up; up = up->parent()) {
        const eng::SpriteMask* m = up->mask.get();
        // The range is open at the back and closed at the front: a mask from 2 to 5 takes orders
        // 3, 4 and 5.
        if (!m || order <= m->back_order || order > m->front_order) continue;
        const Rect clip = eng::box_bounds(up->world_matrix(), {0, 0}, m->size);
        b = {std::max(b.min_x, clip.min_x), std::max(b.min_y, clip.min_y), std::min(b.max_x, clip.max_x),
             std::min(b.max_y, clip.max_y)};
        // Boxes that do not meet give a negative width or height here, which counts as wholly
        // hidden.
        return b.width() > 0 && b.height() > 0;
    }
    return true;
}

// Every part below `root` lies inside `box`.
void inside(const Object* root, const Object* frame, const Rect& box, const char* what,
            std::vector<Finding>& out) {
    each_below(root, [&](const Object* o) {
        Rect b;
        // The order matters: `drawn_box` fills `b`, then `through_mask` narrows it. The frame is
        // skipped because a view's panel is itself below the view and would stand out past its own
        // rim.
        if (o == frame || !drawn_box(o, b) || !through_mask(o, b)) return;
        const char* side = "";
        const float by = stands_out(b, box, side);
        if (by > eng::kReadableSlack)
            out.push_back(
                {false, o->path(),
                 "stands " + units(by) + " past the " + what + " " + frame->path() + " (" + side + ")"});
    });
}

// Borrows its object and its words: the scene must outlive it, and `what` should be a string
// literal.
struct Target {
    const Object* object;
    Rect box;
    const char* what;
};

void covers(const Object* canvas, const char* const* buttons, size_t count,
            const std::vector<Target>& targets, std::vector<Finding>& out) {
    for (size_t i = 0; i < count; ++i) {
        const Object* button = canvas->find(buttons[i]);
        Rect b;
        if (!button || !drawn_box(button, b)) continue;
        for (const Target& t : targets) {
            const Rect in{std::max(b.min_x, t.box.min_x), std::max(b.min_y, t.box.min_y),
                          std::min(b.max_x, t.box.max_x), std::min(b.max_y, t.box.max_y)};
            // Both sides of the overlap must exceed the slack, so a button that only touches a
            // target, or shares a thin strip with it, is not reported.
            if (in.width() > eng::kReadableSlack && in.height() > eng::kReadableSlack)
                out.push_back({false, button->path(),
                               "covers " + std::string(t.what) + " " + t.object->path() + " by " +
                                   units(in.width()) + " x " + units(in.height())});
        }
    }
}

// A room's hotspots, sign and scenery, and the open places of its doors.
std::vector<Target> room_targets(const Object* room) {
    std::vector<Target> out;
    each_below(room, [&](const Object* o) {
        if (o->name == "bg" && o->parent() == room) return;
        Rect b;
        const char* what = o->name == "sign" ? "the sign" : "the picture";
        // A collider that is not `overlap_only` stands for the object in place of its picture, so
        // an object gives one target here, not two.
        if (o->collider && !o->collider->overlap_only)
            out.push_back({o, o->collider_bounds(), "the hotspot"});
        else if (drawn_box(o, b))
            out.push_back({o, b, what});
        // A door adds a second target besides its closed place, so a button is checked against
        // both positions.
        const auto* door = o->get<Door_script>();
        if (!door || (door->moveX == 0 && door->moveY == 0)) return;
        const Object* moved = door->move_clip ? door->move_clip : o;
        const eng::Vec3 scale = moved->parent() ? moved->parent()->lossy_scale() : eng::Vec3{1, 1, 1};
        // The move's end is given in the parent's units, like `local_position`, so the difference
        // is scaled to the world: from 2 to 5 under a parent scaled by 2 moves the box by 6.
        const float dx = (door->moveX - moved->local_position.x) * scale.x;
        const float dy = (door->moveY - moved->local_position.y) * scale.y;
        Rect open;
        if (!drawn_box(moved, open)) return;
        out.push_back(
            {moved, {open.min_x + dx, open.min_y + dy, open.max_x + dx, open.max_y + dy}, "the open door"});
    });
    return out;
}

}  // namespace

// Appends to `out` and never clears it. A scene without a "Canvas" adds nothing, and views, cards
// or buttons that are not found are passed over silently.
void layout_checks(const eng::World& world, std::vector<Finding>& out) {
    const Object* canvas = world.find("Canvas");
    if (!canvas) return;
    // (b) Views inside their panels, pages and banners inside their cards.
    std::vector<const Object*> views;
    if (const Object* zoom = canvas->find("Zoom"))
        for (const Object* v : zoom->children())
            if (numbered(v->name, "zoom") || numbered(v->name, "inner")) views.push_back(v);
    for (const Object* v : views) {
        const Object* back = v->find("back");
        const Object* panel = back ? back : v->find("paper");
        Rect box;
        if (!panel || !drawn_box(panel, box)) continue;
        if (back) {
            const eng::Vec3 s = back->lossy_scale();
            // The rim is in the backdrop's own units, so it is scaled before it is taken off: at
            // scale 2, 0.6 becomes 1.2 on each side. A "paper" panel has no rim and keeps its full
            // box.
            box = {box.min_x + kViewRim * s.x, box.min_y + kViewRim * s.y, box.max_x - kViewRim * s.x,
                   box.max_y - kViewRim * s.y};
        }
        inside(v, panel, box, "panel", out);
    }
    for (const CardFrame& c : kCards) {
        const Object* card = canvas->find(c.path);
        Rect box;
        if (!card || !drawn_box(card, box)) continue;
        const eng::Vec3 s = card->lossy_scale();
        box = {box.min_x + c.border * s.x, box.min_y + c.border * s.y, box.max_x - c.border * s.x,
               box.max_y - c.border * s.y};
        // The card is both root and frame, since its parts are measured against its own box less
        // the border.
        inside(card, card, box, "card", out);
    }

    // (c) The fixed buttons over a room or a view.
    for (const Object* room : canvas->children())
        if (numbered(room->name, "Bg"))
            covers(canvas, kRoomButtons, std::size(kRoomButtons), room_targets(room), out);
    for (const Object* v : views) {
        // Holds one panel at most: "paper" is taken only when "back" gave no box. The rim stays
        // in, as a button over it covers the panel too.
        std::vector<Target> targets;
        for (const char* panel : {"back", "paper"})
            if (const Object* p = v->find(panel); p && targets.empty()) {
                Rect b;
                if (drawn_box(p, b)) targets.push_back({p, b, "the panel"});
            }
        covers(canvas, kViewButtons, std::size(kViewButtons), targets, out);
    }
}

}  // namespace checker
