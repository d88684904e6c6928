// Pointer and key input, hit tests and overlap events.
//
// Hit tests look at the enabled colliders of active scene objects (and at UI
// buttons without a collider, through their rect): the front-most one wins,
// by sorting order first and hierarchy order second (later objects draw on
// top of earlier ones).
#include <algorithm>
#include <cmath>

#include "world.h"

namespace eng {

void World::set_pointer(Vec2 screen, bool held) {
    // The pointer moved (or went down): the keyboard focus hides until the next key.
    if (!real_pointer_known_ || screen.x != real_pointer_.x || screen.y != real_pointer_.y ||
        held != real_held_)
        focus_shown_ = false;
    real_pointer_ = screen;
    real_held_ = held;
    real_pointer_known_ = true;
    pointer_screen_raw_ = screen;
    pointer_held_raw_ = held;
}

void World::press_key(Key k) { keys_pending_[static_cast<int>(k)] = true; }

bool World::key_down(Key k) const { return keys_down_[static_cast<int>(k)]; }

void World::sample_input() {
    for (int i = 0; i < kKeyCount; ++i) {
        keys_down_[i] = keys_pending_[i];
        keys_pending_[i] = false;
    }
    run_focus_keys();
    if (!synthetic_.empty()) {
        // A key's press, drag or release takes the pointer's place this frame.
        pointer_screen_raw_ = synthetic_.front().screen;
        pointer_held_raw_ = synthetic_.front().held;
        synthetic_.pop_front();
    }
    bool was_held = pointer_.held;
    pointer_.held = pointer_held_raw_;
    pointer_.down = pointer_held_raw_ && !was_held;
    pointer_.up = !pointer_held_raw_ && was_held;
    pointer_.screen = pointer_screen_raw_;
    pointer_.world = camera_.screen_to_world(pointer_screen_raw_);
}

void World::apply_canvas_scaler() {
    Object* c = scaler_.canvas;
    if (!alive(c) || scaler_.reference.x <= 0 || scaler_.reference.y <= 0 || camera_.screen.x <= 0 ||
        camera_.screen.y <= 0 || camera_.view_height <= 0)
        return;
    // Blend in log space so that a match of 0.5 treats a wider and a taller
    // screen alike.
    float log_w = std::log2(camera_.screen.x / scaler_.reference.x);
    float log_h = std::log2(camera_.screen.y / scaler_.reference.y);
    float m = std::clamp(scaler_.match, 0.0f, 1.0f);
    float factor = std::exp2(lerp(log_w, log_h, m));
    float s = factor / camera_.pixels_per_unit();
    c->local_scale.x = s;
    c->local_scale.y = s;
}

namespace {

enum : uint8_t { kBody = 1, kOverlapOnly = 2, kEnabled = 4 };

// The rect that a hit test uses: the collider, or a button's own rect.
Rect hit_rect(const Object* o, const Affine& m) {
    if (o->collider) return box_bounds(m, o->collider->offset, o->collider->size);
    if (o->sprite) return box_bounds(m, {0, 0}, o->sprite->size);
    return box_bounds(m, {0, 0}, o->rect_size);
}

}  // namespace

Rect World::press_rect(const Object& o) { return hit_rect(&o, o.world_matrix()); }

void World::refresh_parts() {
    // One pass over the scene: world transforms, the objects that move with
    // a body (a body collider carries the colliders below it, as a dragged
    // item carries its parts; so does the pressed object) and the per-frame
    // lists. Parts are looked at every frame, so a script may add or drop one
    // directly; the enabled flags are read again where they are used.
    colliders_.clear();
    animated_.clear();
    masks_.clear();
    body_pressed_ = pressed_;
    // Inactive subtrees are skipped whole: nothing reads their cached transforms.
    const size_t n = ordered_.size();
    for (size_t i = 0; i < n; ++i) {
        Object* o = ordered_[i];
        if (!o->active_in_hierarchy_) {
            i = subtree_end_[i] - 1;
            continue;
        }
        o->refresh_world_cache();
        Object* p = o->parent_;
        o->in_body_ = (p && p->in_body_) || o == pressed_ || (o->collider && o->collider->body);
        if (o->collider || o->button) colliders_.push_back(o);
        if ((o->animation && o->animation->playing) || (o->particles && o->particles->playing))
            animated_.push_back(o);
        if (o->mask) masks_.push_back(o);
    }
    // Which subtrees hold a collider, for the later transform refresh of the frame.
    collider_below_.assign(ordered_.size(), 0);
    for (const Object* o : colliders_) collider_below_[static_cast<size_t>(o->hierarchy_order_)] = 1;
    for (size_t i = ordered_.size(); i-- > 0;)
        if (collider_below_[i] && order_parent_[i] >= 0)
            collider_below_[static_cast<size_t>(order_parent_[i])] = 1;
    parts_dirty_ = false;
    refresh_collider_rects();
}

void World::refresh_collider_rects() {
    collider_rects_.clear();
    collider_flags_.clear();
    bodies_.clear();
    for (uint32_t i = 0; i < colliders_.size(); ++i) {
        const Object* o = colliders_[i];
        const Affine& m = o->world_cache_;
        uint8_t f = 0;
        if (const BoxCollider* c = o->collider.get()) {
            if (c->enabled) f |= kEnabled;
            if (c->overlap_only) f |= kOverlapOnly;
            if (c->enabled && o->in_body_) {
                f |= kBody;
                bodies_.push_back(i);
            }
            collider_rects_.push_back(box_bounds(m, c->offset, c->size));
        } else {
            if (o->button) f |= kEnabled;
            collider_rects_.push_back(hit_rect(o, m));
        }
        collider_flags_.push_back(f);
    }
}

namespace {

bool in_front(int order_a, int hier_a, int order_b, int hier_b) {
    return order_a != order_b ? order_a > order_b : hier_a > hier_b;
}

bool hittable(const Object* o) {
    if (!o->alive() || !o->active_in_hierarchy()) return false;
    if (o->collider) return o->collider->enabled;
    return o->button != nullptr;
}

}  // namespace

namespace {

// The order a press sees an object at: its own drawing's, or for a button
// that draws nothing itself (a carousel's page, drawn by its parts) the
// front-most of the parts it draws with.
int press_order(const Object* o) {
    if (o->sprite || o->image || o->raw_image || o->text || !o->button) return o->drawn_order();
    bool any = false;
    int best = 0;
    auto visit = [&](auto& self, const Object* c) -> void {
        for (const Object* k : c->children()) {
            if (!k->active_in_hierarchy()) continue;
            if (k->sprite || k->image || k->raw_image || k->text) {
                const int order = k->drawn_order();
                if (!any || order > best) best = order;
                any = true;
            }
            self(self, k);
        }
    };
    visit(visit, o);
    return any ? best : o->drawn_order();
}

}  // namespace

Object* World::hit_test(Vec2 p, bool cached) const {
    Object* best = nullptr;
    int best_order = 0;
    auto consider = [&](Object* o) {
        int order = press_order(o);
        if (!best || in_front(order, o->hierarchy_order_, best_order, best->hierarchy_order_)) {
            best = o;
            best_order = order;
        }
    };
    if (cached) {
        // The rects of this frame's pointer phase; flags and activity as they are now.
        for (size_t i = 0; i < colliders_.size(); ++i)
            if (collider_rects_[i].contains(p) && hittable(colliders_[i])) consider(colliders_[i]);
        return best;
    }
    const_cast<World*>(this)->refresh_order();
    for (Object* o : ordered_)
        if ((o->collider || o->button) && hittable(o) && hit_rect(o, o->world_matrix()).contains(p))
            consider(o);
    return best;
}

Object* World::collider_at(Vec2 world_point) const { return hit_test(world_point, false); }

void World::send_pointer(Object* o, void (Script::*event)()) {
    for (size_t k = 0; k < o->scripts_.size(); ++k) {
        if (o->destroyed_ || !o->active_in_hierarchy_) return;
        Script* s = o->scripts_[k].get();
        if (s->enabled_seen_) (s->*event)();
    }
}

void World::send_click(Object* o) {
    if (!o->button || !o->button->interactable || !o->active_in_hierarchy_) return;
    // Copied first: a listener may change the button.
    Button& b = *o->button;
    for (size_t i = 0; i < b.on_click.size(); ++i) {
        ClickListener l = b.on_click[i];
        if (!alive(l.target)) {
            log().error("button \"" + o->path() + "\": the listener's object is missing");
            continue;
        }
        Script* s = l.target->get_script(l.script);
        if (!s) {
            log().error("button \"" + o->path() + "\": no script " + l.script + " on \"" + l.target->path() +
                        "\"");
            continue;
        }
        if (!s->call(l.method))
            log().error("button \"" + o->path() + "\": " + l.script + " has no method \"" + l.method + "\"");
        if (!o->button) return;
    }
    for (size_t i = 0; o->button && i < o->button->callbacks.size(); ++i)
        if (o->button->callbacks[i]) o->button->callbacks[i]();
}

bool World::in_view(Vec2 world_point) const {
    const Object* c = scaler_.canvas;
    if (!alive(c) || scaler_.reference.x <= 0 || scaler_.reference.y <= 0) return true;
    return box_bounds(c->world_matrix(), {0, 0}, scaler_.reference).contains(world_point);
}

void World::dispatch_pointer() {
    Vec2 p = pointer_.world;
    // Outside the letter-box the pointer is over the bar, not over the scene.
    auto under_pointer = [&] { return in_view(p) ? hit_test(p, true) : nullptr; };
    Object* under = under_pointer();

    if (pointer_.down) {
        pressed_ = under;
        if (under) send_pointer(under, &Script::on_press);
    } else if (pointer_.held && alive(pressed_)) {
        send_pointer(pressed_, &Script::on_drag);
    }
    if (pointer_.up) {
        Object* was = pressed_;
        pressed_ = nullptr;
        if (alive(was)) {
            send_pointer(was, &Script::on_release);
            // A click is a press and a release on the same object.
            if (was->button && under_pointer() == was) send_click(was);
        }
    }

    // Enter and exit as the pointer crosses colliders.
    if (hovered_ && (!hovered_->alive() || !hovered_->active_in_hierarchy_)) hovered_ = nullptr;
    under = under_pointer();
    if (under != hovered_) {
        Object* old = hovered_;
        hovered_ = under;
        if (alive(old)) send_pointer(old, &Script::on_exit);
        if (alive(under) && hovered_ == under) send_pointer(under, &Script::on_enter);
    }
}

// --- overlaps ---------------------------------------------------------------------------

void World::fire_overlap(Object* a, Object* b, bool begin) {
    Object* sides[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        Object* self = sides[i];
        Object* other = sides[1 - i];
        for (size_t k = 0; k < self->scripts_.size(); ++k) {
            if (self->destroyed_ || !self->active_in_hierarchy_) break;
            Script* s = self->scripts_[k].get();
            if (!s->enabled_seen_) continue;
            if (begin)
                s->on_overlap_begin(other);
            else
                s->on_overlap_end(other);
        }
    }
}

void World::mark_pair(Object* a, Object* b) {
    if (b->id_ < a->id_) std::swap(a, b);
    for (auto& pr : overlaps_)
        if (pr.a == a && pr.b == b) {
            pr.seen_frame = frame_;
            return;
        }
    overlaps_.push_back(OverlapPair{a, b, frame_, false});
}

void World::end_pairs_of(Object* o) {
    for (auto& pr : overlaps_)
        if (pr.a == o || pr.b == o) pr.seen_frame = UINT64_MAX;  // ends at the next overlap phase
}

void World::run_overlaps() {
    // Every body against every other collider, from flat arrays made once
    // per frame: which colliders a trigger body may meet (any enabled one)
    // and which a blocking body may meet (enabled overlap-only ones).
    const size_t n = colliders_.size();
    meets_any_.resize(n);
    meets_trigger_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t f = collider_flags_[i];
        meets_any_[i] = (f & kEnabled) ? 1 : 0;
        meets_trigger_[i] = (f & kEnabled) && (f & kOverlapOnly) ? 1 : 0;
    }
    const Rect* rects = collider_rects_.data();
    for (uint32_t bi : bodies_) {
        const Rect br = rects[bi];
        const uint8_t* meets =
            (collider_flags_[bi] & kOverlapOnly) ? meets_any_.data() : meets_trigger_.data();
        for (uint32_t ci = 0; ci < n; ++ci) {
            // No branch until both tests pass: nearly every candidate fails,
            // and unpredictable branches cost more than the comparisons.
            const Rect& r = rects[ci];
            const unsigned hit = unsigned(br.min_x < r.max_x) & unsigned(r.min_x < br.max_x) &
                                 unsigned(br.min_y < r.max_y) & unsigned(r.min_y < br.max_y) & meets[ci];
            if (!hit) continue;
            if (ci == bi || ((collider_flags_[ci] & kBody) && ci < bi)) continue;  // a pair of bodies once
            Object* b = colliders_[bi];
            Object* c = colliders_[ci];
            if (!c->collider || !b->collider) continue;
            // Parts of one moving body do not touch each other.
            bool related = false;
            for (Object* p = c->parent_; p && !related; p = p->parent_) related = p == b;
            for (Object* p = b->parent_; p && !related; p = p->parent_) related = p == c;
            if (!related) mark_pair(b, c);
        }
    }

    // Ends first, then begins, each after the whole test so that scripts
    // reacting to one see a settled list.
    ended_scratch_.clear();
    size_t keep = 0;
    for (size_t i = 0; i < overlaps_.size(); ++i) {
        if (overlaps_[i].seen_frame == frame_) {
            overlaps_[keep++] = overlaps_[i];
        } else if (overlaps_[i].begun) {
            ended_scratch_.push_back(overlaps_[i]);
        }
    }
    overlaps_.resize(keep);
    for (auto& pr : ended_scratch_) fire_overlap(pr.a, pr.b, false);
    ended_scratch_.clear();
    for (size_t i = 0; i < overlaps_.size(); ++i) {
        if (overlaps_[i].begun) continue;
        overlaps_[i].begun = true;
        OverlapPair pr = overlaps_[i];
        fire_overlap(pr.a, pr.b, true);
    }
}

}  // namespace eng
