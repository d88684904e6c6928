// The keyboard focus: which object a key acts on, and how the keys move it.
//
// The focus is one object a press could act on (the rules set by the game
// say which ones count). Tab and Shift+Tab walk the targets in reading order,
// the arrows go to the nearest target in their direction, Enter plays a
// press and release at the focused object's centre. A thing that is dragged
// (rules: `drag`) is picked up by Enter and dropped by the next Enter on
// another target, played as a drag from the one centre to the other; so
// every key reaches the game through the same pointer events a player's
// finger makes, with the same checks and sounds.
//
// When the focused object is covered (a view opened over it) or goes away,
// the focus moves to the first target in reading order and the covered one
// is remembered; once it can be focused again (the view closed) the focus
// returns to it.
#include <algorithm>
#include <cmath>

#include "world.h"

namespace eng {

namespace {

// Steps of a drop's drag, as the driver's `drag` plays one.
constexpr int kDropSteps = 10;
constexpr size_t kMaxRemembered = 32;
// Frames a newly opened view (a menu sliding in), or a thing an arrow gave
// the focus to, may take to show up as a target.
constexpr int kViewWaitFrames = 90;
// Frames after a view took the focus while its pieces may still be coming in.
constexpr int kViewSettleFrames = 30;

}  // namespace

bool World::focus_target_ok(const Object* o, FocusKind* kind_out) const {
    if (!alive(o) || !o->in_scene_ || !o->active_in_hierarchy()) return false;
    if (o->collider ? !o->collider->enabled : !o->button) return false;
    if (o->button && !o->button->interactable) return false;
    FocusKind kind;
    if (focus_rules_.kind)
        kind = focus_rules_.kind(*o);
    else if (o->button || !o->scripts_.empty())
        kind.group = 0;
    if (kind.group < 0) return false;
    const Rect r = press_rect(*o);
    if (r.width() <= 0 || r.height() <= 0) return false;
    const Vec2 c = r.center();
    // On the screen, inside the canvas's frame, and the front-most thing there.
    const Vec2 s = camera_.world_to_screen(c);
    if (s.x < 0 || s.y < 0 || s.x > camera_.screen.x || s.y > camera_.screen.y || !in_view(c)) return false;
    // While a thing is held, a place to drop it may be covered by its own
    // parts (a board by its lock): the drop lands on both.
    const Object* front = hit_test(c, false);
    bool own = front == o;
    for (const Object* p = front; focus_held_ && p && !own; p = p->parent_) own = p == o;
    if (!own && focus_held_ && front && focus_rules_.view && focus_rules_.kind &&
        focus_rules_.kind(*front).group < 0)
        if (const Object* v = focus_rules_.view())
            for (const Object* p = o->parent_; p && !own; p = p->parent_) own = p == v;
    if (!own) return false;
    if (kind_out) *kind_out = kind;
    return true;
}

std::vector<Object*> World::focus_targets() const {
    const_cast<World*>(this)->refresh_order();
    struct Entry {
        Object* o;
        int group, row;
        float x;
    };
    std::vector<Entry> found;
    const float row_height = std::max(1.0f, camera_.screen.y / 18);
    for (Object* o : ordered_) {
        if (!o->collider && !o->button) continue;
        FocusKind k;
        if (!focus_target_ok(o, &k)) continue;
        const Vec2 s = camera_.world_to_screen(press_rect(*o).center());
        found.push_back({o, k.group, int(std::floor(s.y / row_height)), s.x});
    }
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.row != b.row) return a.row < b.row;
        return a.x < b.x;
    });
    std::vector<Object*> out;
    out.reserve(found.size());
    for (const Entry& e : found) out.push_back(e.o);
    return out;
}

void World::set_focus(Object* o) {
    focus_ = o;
    focus_fallback_ = false;
    if (o) log().info("focus " + o->path());
}

void World::focus_revalidate() {
    if (alive(focus_held_) && !focus_target_ok(focus_held_, nullptr)) focus_held_ = nullptr;
    if (!alive(focus_held_)) focus_held_ = nullptr;
    // No focus: only one taken away (a view hid it while sliding in, with no
    // target shown yet) is looked for again.
    if (!focus_ && focus_stack_.empty()) return;
    if (focus_ && focus_target_ok(focus_, nullptr)) return;
    Object* lost = alive(focus_) ? focus_ : nullptr;
    // A thing the focus only fell back to (while a view slid in over the one
    // that had it) is not remembered: closing gives the focus to that one.
    const bool remember = lost && !focus_fallback_;
    focus_ = nullptr;
    std::erase_if(focus_stack_, [](Object* o) { return !alive(o); });
    auto keep = [&] {
        if (!remember) return;
        std::erase(focus_stack_, lost);
        focus_stack_.push_back(lost);
        if (focus_stack_.size() > kMaxRemembered) focus_stack_.erase(focus_stack_.begin());
    };
    // The topmost remembered object that can be focused again takes it back;
    // those remembered since stay remembered (they are still covered), and so
    // does the one that lost it (a view opened over it again).
    for (size_t k = focus_stack_.size(); k-- > 0;) {
        if (focus_target_ok(focus_stack_[k], nullptr)) {
            Object* back = focus_stack_[k];
            focus_stack_.erase(focus_stack_.begin() + static_cast<std::ptrdiff_t>(k));
            keep();
            set_focus(back);
            return;
        }
    }
    keep();
    std::vector<Object*> t = focus_targets();
    if (!t.empty()) {
        set_focus(t.front());
        focus_fallback_ = lost != nullptr || !focus_stack_.empty();
    }
    // Else the next key looks again.
}

namespace {

bool is_under(const Object* o, const Object* v) {
    for (const Object* p = o; p; p = p->parent())
        if (p == v) return true;
    return false;
}

}  // namespace

Object* World::focus_view_first(const Object* v, const Object* besides) const {
    // A view of things to move (a puzzle's pieces, dropped on its places)
    // opens on the first of those; any other on its first target.
    Object* first = nullptr;
    for (Object* o : focus_targets()) {
        if (o == besides || !is_under(o, v)) continue;
        if (focus_rules_.kind && focus_rules_.kind(*o).drag) return o;
        if (!first) first = o;
    }
    return first;
}

void World::focus_follow_view(const Object* before) {
    if (!focus_rules_.view) return;
    Object* v = focus_rules_.view();
    if (v != focus_view_) {
        focus_view_ = v;
        focus_view_wait_ = v ? kViewWaitFrames : 0;
        focus_view_settle_ = 0;
    }
    if (!v) return;
    if (focus_view_settle_ > 0) {
        // While the view comes in, its pieces may become targets one after
        // another (the first to show is not the first in reading order): the
        // focus stays on the first of them until a key moves it.
        --focus_view_settle_;
        if (!focus_ || !is_under(focus_, v)) return;
        if (Object* first = focus_view_first(v, nullptr); first && first != focus_) set_focus(first);
        return;
    }
    if (focus_view_wait_ <= 0) return;
    // Already on one of its pieces, moved there this frame (the view covered
    // the thing that opened it): done.
    if (focus_ && focus_ != before && is_under(focus_, v)) {
        focus_view_wait_ = 0;
        focus_view_settle_ = kViewSettleFrames;
        return;
    }
    // A view opened beside the focus (the settings menu, whose button stays
    // where it is): its first piece takes the focus, and the thing that had
    // it is remembered.
    if (Object* o = focus_view_first(v, focus_)) {
        if (focus_) {
            focus_stack_.push_back(focus_);
            if (focus_stack_.size() > kMaxRemembered) focus_stack_.erase(focus_stack_.begin());
        }
        set_focus(o);
        focus_view_wait_ = 0;
        focus_view_settle_ = kViewSettleFrames;
        return;
    }
    --focus_view_wait_;
}

void World::focus_move(Key k) {
    std::vector<Object*> t = focus_targets();
    if (t.empty()) return;
    auto at = std::find(t.begin(), t.end(), focus_);
    if (at == t.end()) {
        set_focus(t.front());
        return;
    }
    const size_t i = static_cast<size_t>(at - t.begin()), n = t.size();
    if (k == Key::Tab) return set_focus(t[(i + 1) % n]);
    if (k == Key::ShiftTab) return set_focus(t[(i + n - 1) % n]);
    if (Object* next = focus_neighbour(t, focus_, k)) set_focus(next);
}

Object* World::focus_neighbour(const std::vector<Object*>& t, const Object* from_object, Key k) const {
    if (!from_object) return nullptr;
    // Arrows: screen directions, y pointing down.
    Vec2 d{0, 0};
    if (k == Key::Left) d = {-1, 0};
    if (k == Key::Right) d = {1, 0};
    if (k == Key::Up) d = {0, -1};
    if (k == Key::Down) d = {0, 1};
    const Vec2 from = camera_.world_to_screen(press_rect(*from_object).center());
    Object* best = nullptr;
    float best_score = 0;
    bool best_in_cone = false;
    for (Object* o : t) {
        if (o == from_object) continue;
        const Vec2 to = camera_.world_to_screen(press_rect(*o).center());
        const float vx = to.x - from.x, vy = to.y - from.y;
        const float along = vx * d.x + vy * d.y;
        const float across = std::fabs(vx * d.y - vy * d.x);
        // Within 45 degrees of the arrow first, else within about 70; of
        // those the least far, a step sideways counting twice a step along
        // (so the next one in the same row or column wins over a nearer one
        // off to the side). Nothing there: the focus stays.
        if (along <= 0 || across > 3 * along) continue;
        const bool in_cone = across <= along;
        const float score = along + 2 * across;
        if (!best || (in_cone && !best_in_cone) || (in_cone == best_in_cone && score < best_score)) {
            best = o;
            best_score = score;
            best_in_cone = in_cone;
        }
    }
    return best;
}

bool World::focus_arrow(Key k) {
    if (!focus_rules_.arrow) return false;
    const FocusArrow a = focus_rules_.arrow(k, focus_);
    if (!a.taken) return false;
    if (a.press && focus_target_ok(a.press, nullptr)) focus_click(a.press);
    if (a.focus && a.focus != focus_) {
        if (focus_target_ok(a.focus, nullptr)) {
            set_focus(a.focus);
        } else {
            focus_pending_ = a.focus;
            focus_pending_wait_ = kViewWaitFrames;
        }
    }
    return true;
}

void World::focus_click(const Object* o) {
    const Vec2 at = camera_.world_to_screen(press_rect(*o).center());
    synthetic_.push_back({at, true});
    synthetic_.push_back({at, false});
}

Object* World::pointed_object() const {
    if (focus_shown_ && alive(focus_) && focus_->active_in_hierarchy_) return focus_;
    return hovered_;
}

void World::focus_enter() {
    FocusKind kind;
    if (!focus_target_ok(focus_, &kind)) return;
    const Vec2 to = camera_.world_to_screen(press_rect(*focus_).center());
    if (focus_held_) {
        Object* held = focus_held_;
        if (held == focus_) {  // Enter on the held thing again: a click on it (reading a letter)
            focus_held_ = nullptr;
            synthetic_.push_back({to, true});
            synthetic_.push_back({to, false});
            return;
        }
        if (!kind.drag && kind.group > 0) {
            // A fixed button (the bar's arrows) is pressed; the thing stays held.
            synthetic_.push_back({to, true});
            synthetic_.push_back({to, false});
            return;
        }
        focus_held_ = nullptr;
        const Vec2 from = camera_.world_to_screen(press_rect(*held).center());
        synthetic_.push_back({from, true});
        for (int i = 1; i <= kDropSteps; ++i) {
            const float t = float(i) / kDropSteps;
            synthetic_.push_back({{lerp(from.x, to.x, t), lerp(from.y, to.y, t)}, true});
        }
        synthetic_.push_back({to, false});
        log().info("focus drop " + held->path() + " on " + focus_->path());
        return;
    }
    if (kind.drag) {
        focus_held_ = focus_;
        log().info("focus hold " + focus_->path());
        return;
    }
    synthetic_.push_back({to, true});
    synthetic_.push_back({to, false});
}

void World::focus_backspace() {
    if (focus_held_) {
        log().info("focus put back " + focus_held_->path());
        focus_held_ = nullptr;
        return;
    }
    Object* close = focus_rules_.back ? focus_rules_.back() : nullptr;
    if (!alive(close) || !close->active_in_hierarchy()) return;
    const Rect r = press_rect(*close);
    if (r.width() <= 0 || r.height() <= 0) return;
    const Vec2 at = camera_.world_to_screen(r.center());
    synthetic_.push_back({at, true});
    synthetic_.push_back({at, false});
}

void World::run_focus_keys() {
    // Nothing moves the focus while a key's pointer events play (a dragged
    // item is away from its place until it lands).
    if (!synthetic_.empty()) return;
    const bool any_key = keys_down_[int(Key::Tab)] || keys_down_[int(Key::ShiftTab)] ||
                         keys_down_[int(Key::Left)] || keys_down_[int(Key::Right)] ||
                         keys_down_[int(Key::Up)] || keys_down_[int(Key::Down)] ||
                         keys_down_[int(Key::Enter)] || keys_down_[int(Key::Backspace)];
    if (!focus_ && !any_key && focus_stack_.empty()) return;
    Object* before = focus_;
    focus_revalidate();
    focus_follow_view(before);
    if (focus_pending_) {
        if (any_key || !alive(focus_pending_) || --focus_pending_wait_ < 0)
            focus_pending_ = nullptr;  // a key chooses anew
        else if (focus_target_ok(focus_pending_, nullptr)) {
            set_focus(focus_pending_);
            focus_pending_ = nullptr;
        }
    }
    if (!any_key) return;
    focus_view_settle_ = 0;  // the player moves the focus from here on
    const bool was_shown = focus_shown_ && focus_;
    focus_shown_ = true;
    if (keys_down_[int(Key::Backspace)]) return focus_backspace();
    if (!focus_) {
        // The first key only puts the focus on the first target.
        std::vector<Object*> t = focus_targets();
        if (!t.empty()) set_focus(t.front());
        return;
    }
    if (!was_shown) return;  // hidden by the pointer: the key shows where it is
    if (keys_down_[int(Key::Enter)]) return focus_enter();
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down})
        if (keys_down_[int(k)] && focus_arrow(k)) return;
    for (Key k : {Key::Tab, Key::ShiftTab, Key::Left, Key::Right, Key::Up, Key::Down})
        if (keys_down_[int(k)]) return focus_move(k);
}

void World::emit_focus_outline() {
    if (!focus_shown_) return;
    // Lines of the hotspot reveal's colour, kept a few screen pixels thick and
    // a little outside the thing on any screen (the canvas's scale shrinks on
    // an upright phone); a held thing gets a white one further out.
    const float px = 1.0f / std::max(1e-3f, camera_.pixels_per_unit());
    auto outline = [&](const Object* o, Color color, float gap_px) {
        if (!alive(o) || !o->active_in_hierarchy_) return;
        Rect r = press_rect(*o);
        const float g = gap_px * px, t = 4 * px;
        r = {r.min_x - g, r.min_y - g, r.max_x + g, r.max_y + g};
        const Rect edges[4] = {{r.min_x - t, r.max_y, r.max_x + t, r.max_y + t},
                               {r.min_x - t, r.min_y - t, r.max_x + t, r.min_y},
                               {r.min_x - t, r.min_y, r.min_x, r.max_y},
                               {r.max_x, r.min_y, r.max_x + t, r.max_y}};
        for (const Rect& e : edges) push_overlay_quad(e, color);
    };
    outline(focus_held_, {1.0f, 1.0f, 1.0f, 1.0f}, 6);
    outline(focus_, {1.0f, 0.85f, 0.2f, 1}, 2);
}

}  // namespace eng
