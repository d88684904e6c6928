// The readable check (readable.h).
#include "readable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "object.h"
#include "text.h"
#include "world.h"

namespace eng {

namespace {

// Below these alphas a picture does not hide what lies under it, and a part
// is not seen at all.
constexpr float kCoverAlpha = 0.5f;
// Two thresholds, because being hidden and hiding differ: a part at alpha 0.3 is seen and so can
// be at fault, but it is too faint to count as covering something else.
constexpr float kSeenAlpha = 0.05f;

// An object counts as below itself, so a root passed as a role includes its own drawing. A null on
// either side gives false.
bool below(const Object* o, const Object* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Null entries in the role lists are skipped, so a role whose object does not exist simply matches
// nothing.
bool below_any(const Object* o, const std::vector<const Object*>& roots) {
    for (const Object* r : roots)
        if (r && below(o, r)) return true;
    return false;
}

// The item's transform carries its size and place, so a unit box put through it gives the
// axis-aligned world box.
Rect item_box(const DrawItem& d) { return box_bounds(d.transform, {0, 0}, {1, 1}); }

// Boxes that do not meet give an inverted rect, not a zero one: x 0..2 with x 3..5 gives min 3,
// max 2, width -1. Callers must therefore test with <= 0 or against the slack, as empty and
// overlap do.
Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.min_x, b.min_x), std::max(a.min_y, b.min_y), std::min(a.max_x, b.max_x),
            std::min(a.max_y, b.max_y)};
}

bool empty(const Rect& r) { return r.width() <= 0 || r.height() <= 0; }

// The part of an item that is drawn: clipped to its mask when it draws inside one.
Rect shown_box(const DrawList& list, const DrawItem& d) {
    // Text is measured by its words, since its rect is often larger than what is written in it. An
    // item drawn outside its mask keeps its full box.
    Rect r = d.kind == DrawItem::Text ? text_ink_box(d) : item_box(d);
    if (d.clip >= 0 && !d.clip_outside && static_cast<size_t>(d.clip) < list.clips.size())
        r = intersect(r, list.clips[static_cast<size_t>(d.clip)]);
    return r;
}

// Two boxes reach into each other by more than the slack both ways.
bool overlap(const Rect& a, const Rect& b) {
    Rect i = intersect(a, b);
    return i.width() > kReadableSlack && i.height() > kReadableSlack;
}

std::string units(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

std::string name_of(const Object* o) { return o ? o->path() : std::string("(the world's outlines)"); }

// The box of a frame: its drawn parts, else its mask, else its own bounds.
bool frame_box(const DrawList& list, const Object* frame, Rect& out) {
    // Only items drawn by the frame object itself are joined; those of its children do not widen
    // the box.
    bool any = false;
    for (const DrawItem& d : list.items) {
        if (d.object != frame || d.kind == DrawItem::Text || d.kind == DrawItem::Particle) continue;
        Rect b = item_box(d);
        out = any ? Rect{std::min(out.min_x, b.min_x), std::min(out.min_y, b.min_y),
                         std::max(out.max_x, b.max_x), std::max(out.max_y, b.max_y)}
                  : b;
        any = true;
    }
    if (any) return true;
    // Reached only when the frame drew nothing, for example a bare mask or an empty holder. `out`
    // is meaningful only when the result is true.
    if (!frame->active_in_hierarchy()) return false;
    if (frame->mask) {
        out = box_bounds(frame->world_matrix(), {0, 0}, frame->mask->size);
        return true;
    }
    out = frame->bounds();
    return !empty(out);
}

// A collider decides alone when there is one: an object with a button but a disabled or
// overlap-only collider cannot be pressed.
bool hittable(const Object* o) {
    if (!o->active_in_hierarchy()) return false;
    if (o->collider) return o->collider->enabled && !o->collider->overlap_only;
    return o->button != nullptr;
}

Rect hit_box(const Object* o) { return o->collider ? o->collider_bounds() : o->bounds(); }

// An inactive object ends the walk for its whole subtree. Overlapping roots can enter the same
// object twice.
void collect_hittable(const Object* o, std::vector<const Object*>& out) {
    if (!o->active_in_hierarchy()) return;
    if (hittable(o)) out.push_back(o);
    for (const Object* c : o->children()) collect_hittable(c, out);
}

}  // namespace

// Returns the largest distance by which inner passes outer, with its side, or 0 and "" when it is
// inside. With inner x -1..4 and outer x 0..3.5 the left gives 1 and the right 0.5, so the result
// is 1, "left". On a tie the earlier side in the table stays.
float stands_out(const Rect& inner, const Rect& outer, const char*& side) {
    const struct {
        float by;
        const char* side;
    } sides[] = {{outer.min_x - inner.min_x, "left"},
                 {inner.max_x - outer.max_x, "right"},
                 {outer.min_y - inner.min_y, "bottom"},
                 {inner.max_y - outer.max_y, "top"}};
    float worst = 0;
    side = "";
    for (const auto& s : sides)
        if (s.by > worst) {
            worst = s.by;
            side = s.side;
        }
    return worst;
}

Rect text_ink_box(const DrawItem& d) {
    const Rect rect = item_box(d);
    const float f = d.font_size;
    // Nothing written gives a point at the centre, which callers drop as empty.
    if (!d.text || d.text->empty() || !(f > 0))
        return {rect.center().x, rect.center().y, rect.center().x, rect.center().y};
    // Greedy word wrap at the rect's width, as the backends wrap, measured
    // with the font's advances; a word longer than the width stands past it.
    const float w = rect.width() / f, space = text_width_em(" ");
    size_t lines = 1;
    float line = 0, longest = 0;
    const std::string& text = *d.text;
    size_t at = 0;
    // The bound is <= so that a last word ending at the end of the text is still followed by a
    // clean exit: stop is then size(), and at becomes size() + 1.
    while (at <= text.size()) {
        size_t stop = text.find_first_of(" \n", at);
        if (stop == std::string::npos) stop = text.size();
        const float word = text_width_em(std::string_view(text).substr(at, stop - at));
        // Runs of spaces yield empty words of width 0, which are skipped, so they add no width.
        if (word > 0) {
            const float with = line == 0 ? word : line + space + word;
            // Widths here are in ems. With w = 10, a space of 0.25 and words of 6, 3 and 4, the
            // line grows to 9.25; adding the 4 would make 13.5, so 9.25 is kept as the longest and
            // a second line starts at 4. The test line > 0 keeps an overlong first word from
            // leaving an empty line before it.
            if (with > w && line > 0) {
                longest = std::max(longest, line);
                ++lines;
                line = word;
            } else {
                line = with;
            }
        }
        if (stop < text.size() && text[stop] == '\n') {
            longest = std::max(longest, line);
            ++lines;
            line = 0;
        }
        at = stop + 1;
    }
    // The last line has no break after it, so it is measured here.
    longest = std::max(longest, line);
    const float ink_w = longest * f;
    const float ink_h = static_cast<float>(lines) * kTextLineHeightEm * f;
    float left = rect.center().x - ink_w * 0.5f;
    // 0 is left, 2 is right, anything else stays centred; vertically the block is centred in every
    // case.
    if (d.align == 0) left = rect.min_x;
    if (d.align == 2) left = rect.max_x - ink_w;
    const float cy = rect.center().y;
    return {left, cy - ink_h * 0.5f, left + ink_w, cy + ink_h * 0.5f};
}

std::vector<std::string> readable_faults(const World& world, const DrawList& list,
                                         const ReadableRoles& roles) {
    std::vector<std::string> faults;
    const auto& items = list.items;
    // A card moved wholly out of the letter-box is parked there, out of
    // play, with everything on it.
    std::vector<const Object*> out_of_play = roles.overlays;
    // Frames with whole_cells are left out of this. The list must be complete before the checks
    // below, which all read it through exempt.
    if (list.has_view)
        for (const ReadableRoles::Frame& f : roles.frames) {
            Rect box;
            if (f.frame && f.content && !f.whole_cells && frame_box(list, f.frame, box) &&
                !box.overlaps(list.view))
                out_of_play.push_back(f.content);
        }
    auto exempt = [&](const DrawItem& d) {
        return d.overlay || !d.object || below_any(d.object, out_of_play);
    };
    auto seen = [&](const DrawItem& d) { return d.color.a >= kSeenAlpha && !exempt(d); };

    // (a) A text under a later picture that covers part of its words. A
    // layer (an open view, a page) hides whatever is not part of it.
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& t = items[i];
        if (t.kind != DrawItem::Text || !seen(t)) continue;
        const Rect words = shown_box(list, t);
        if (empty(words)) continue;
        for (size_t j = i + 1; j < items.size(); ++j) {
            const DrawItem& s = items[j];
            if (s.kind == DrawItem::Text || s.kind == DrawItem::Particle || s.color.a < kCoverAlpha ||
                exempt(s))
                continue;
            if (!overlap(words, shown_box(list, s))) continue;
            bool hides_on_purpose = false;
            // A cover is excused only when it belongs to the layer and the text does not; within
            // one layer, a picture over a text is still a fault.
            for (const Object* layer : roles.layers)
                if (layer && below(s.object, layer) && !below(t.object, layer)) hides_on_purpose = true;
            if (hides_on_purpose) continue;
            faults.push_back("(a) text " + name_of(t.object) + " \"" + *t.text + "\" is under " +
                             name_of(s.object));
            // One fault per text, naming the first item that covers it.
            break;
        }
    }

    // (b) Parts past their frame.
    for (const ReadableRoles::Frame& f : roles.frames) {
        Rect box;
        if (!f.frame || !f.content || !f.frame->active_in_hierarchy() || !frame_box(list, f.frame, box))
            continue;
        // The inset is in the frame's own units, so it is scaled to world units first. fabs
        // matters for mirrored frames: an inset of 0.5 at scale -2 must take 1 off each side, not
        // add it.
        if (f.inset > 0) {
            const Vec3 scale = f.frame->lossy_scale();
            const float ix = f.inset * std::fabs(scale.x), iy = f.inset * std::fabs(scale.y);
            box = {box.min_x + ix, box.min_y + iy, box.max_x - ix, box.max_y - iy};
        }
        std::vector<const Object*> reported;
        for (const DrawItem& d : items) {
            if (!seen(d) || d.object == f.frame || !below(d.object, f.content)) continue;
            if (std::find(reported.begin(), reported.end(), d.object) != reported.end()) continue;
            // Cells are measured unclipped, because their mask would trim them to the window and
            // hide the very cut being looked for.
            const Rect part = f.whole_cells ? item_box(d) : shown_box(list, d);
            if (empty(part)) continue;
            const char* side = "";
            const float by = stands_out(part, box, side);
            if (by <= kReadableSlack) continue;
            // With a window of 0..10, a cell at 9..12 is cut by 2 and reported, while one at
            // 11..13 does not reach in and is passed over.
            if (f.whole_cells && !overlap(part, box)) continue;  // scrolled wholly out of the window
            reported.push_back(d.object);
            faults.push_back(
                "(b) " + name_of(d.object) + (f.whole_cells ? " is cut by the " : " stands ") +
                (f.whole_cells
                     ? f.what + " " + name_of(f.frame) + " (" + units(by) + " past its " + side + " edge)"
                     : units(by) + " past the " + f.what + " " + name_of(f.frame) + " (" + side + ")"));
        }
    }

    // (c) Fixed buttons and banners over what the player must see or press.
    std::vector<const Object*> targets;
    for (const Object* root : roles.pressable)
        if (root) collect_hittable(root, targets);
    // Each drawn part of a fixed button, named by the button (not its glow).
    std::vector<std::pair<const Object*, Rect>> fixed;
    for (const DrawItem& d : items) {
        if (d.kind == DrawItem::Particle || d.color.a < kCoverAlpha || exempt(d)) continue;
        for (const Object* root : roles.fixed)
            if (root && below(d.object, root)) {
                fixed.emplace_back(root, shown_box(list, d));
                break;
            }
    }
    std::vector<std::pair<const Object*, const Object*>> pairs;
    auto report = [&](const Object* button, const Object* what, const char* kind) {
        // A button drawn in several parts, or a target listed twice, would otherwise repeat the
        // same fault.
        if (std::find(pairs.begin(), pairs.end(), std::pair{button, what}) != pairs.end()) return;
        pairs.emplace_back(button, what);
        faults.push_back("(c) " + name_of(button) + " covers " + kind + " " + name_of(what));
    };
    for (const auto& [button, box] : fixed) {
        // Fixed buttons are not targets for one another. Only boxes are compared, whatever the
        // drawing order.
        for (const Object* t : targets)
            if (!below_any(t, roles.fixed) && !below_any(t, out_of_play) && overlap(box, hit_box(t)))
                report(button, t, "the hotspot");
        // Guarded pictures are matched by the exact object, so children of a guarded object are
        // not included.
        for (const DrawItem& d : items)
            if (d.object && !below(d.object, button) && d.kind != DrawItem::Text && d.color.a >= kSeenAlpha &&
                std::find(roles.guarded.begin(), roles.guarded.end(), d.object) != roles.guarded.end() &&
                overlap(box, shown_box(list, d)))
                report(button, d.object, "the picture");
    }

    // (d) Anything pressable outside the letter-box (a backdrop that spans
    // the whole of it, as a view's or a dialog's does, is not a button).
    if (list.has_view) {
        std::vector<const Object*> all;
        for (const Object* r : world.roots()) collect_hittable(r, all);
        for (const Object* o : all) {
            if (below_any(o, out_of_play)) continue;
            const Rect b = hit_box(o);
            const Rect& v = list.view;
            // With a view of 0..16 by 0..9, a backdrop of -1..17 by -1..10 reaches every edge and
            // is skipped; a button at 15..18 does not, and is reported as 2 past the right.
            if (b.min_x <= v.min_x + kReadableSlack && b.max_x >= v.max_x - kReadableSlack &&
                b.min_y <= v.min_y + kReadableSlack && b.max_y >= v.max_y - kReadableSlack)
                continue;
            const char* side = "";
            const float by = stands_out(b, v, side);
            if (by > kReadableSlack)
                faults.push_back("(d) " + name_of(o) + " lies " + units(by) + " outside the letter-box (" +
                                 side + ")");
        }
    }
    return faults;
}

// Draws up a fresh list from the world's present state, so the answer holds for this moment only.
// `error` is written only on failure, with all faults joined by "; ".
bool expect_readable(World& world, const ReadableRolesFn& roles, std::string& error) {
    DrawList list;
    world.build_draw_list(list);
    const std::vector<std::string> faults =
        readable_faults(world, list, roles ? roles(world) : ReadableRoles{});
    if (faults.empty()) return true;
    error = "not readable: ";
    for (size_t i = 0; i < faults.size(); ++i) error += (i ? "; " : "") + faults[i];
    return false;
}

}  // namespace eng
