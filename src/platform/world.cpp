// The World's objects, script lifecycle, frame order, delayed calls and
// timed routines. Input, hit tests and overlaps are in world_input.cpp;
// drawing, animation clips, particles, resources and the camera in
// world_draw.cpp.
#include "world.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <unordered_map>

namespace eng {

namespace {

// Float frame times add up with small errors; a call due at 0.2 s must not
// slip a frame because twelve 1/60 s steps sum to 0.19999.
constexpr double kTimeSlack = 1e-5;

// Accepts null and a script without a type, for which the label falls back to "script"; the
// object's path is added only when the script has one.
std::string script_label(const Script* s) {
    std::string type = s && s->type() ? s->type()->name : std::string("script");
    if (s && s->object()) return type + " on \"" + s->object()->path() + "\"";
    return type;
}

// A null part stays null; otherwise the copy constructor of T makes a new object, so source and
// copy never share one part.
template <class T>
std::unique_ptr<T> clone(const std::unique_ptr<T>& p) {
    return p ? std::make_unique<T>(*p) : nullptr;
}

// Keeps length and order, nulls included, because each element goes through the single-pointer
// overload above.
template <class T>
std::vector<std::unique_ptr<T>> clone(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<std::unique_ptr<T>> out;
    out.reserve(list.size());
    for (auto& p : list) out.push_back(clone(p));
    return out;
}

}  // namespace

World::World(Services& services, const ScriptRegistry& registry)
    : services_(services), registry_(registry), tweens_(std::make_unique<Tweens>()) {
    uint32_t seed = services.seed;
    // Zero asks for a seed from the clock, and the | 1 keeps that one from being zero. Any other
    // seed is used as given, so the draws of rng_ can be repeated.
    if (seed == 0)
        seed =
            static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0xffffffffu) |
            1u;
    rng_.seed(seed);
    // Derived from the same seed, with unsigned wrap-around, so a fixed seed also fixes what the
    // tweens are seeded with.
    tweens_->seed(seed * 2654435761u + 1);
    activation_scratch_.resize(4);
}

// The order matters: routines, calls and tweens go while the scripts and objects they refer to
// still exist. This body calls neither on_disable nor on_destroy itself; those come from reconcile
// and destroy_now.
World::~World() {
    // Routines first: their frames may hold pointers into scripts.
    routines_.clear();
    calls_.clear();
    tweens_->kill_all();
    roots_.clear();
    templates_.clear();
    delete_all_objects();
    statics_.clear();
}

// Draws from lo up to but not including hi; an empty or reversed range gives lo and uses no draw.
// With lo 3 and hi 7 the span is 4, so a draw of 10 leaves 2 and the result is 5.
int World::random_range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint32_t span = static_cast<uint32_t>(hi - lo);
    return lo + static_cast<int>(static_cast<uint32_t>(rng_()) % span);
}

float World::random_range(float lo, float hi) {
    // Dividing a 32-bit draw by 2^32 gives a unit from 0 to just below 1. With lo 2 and hi 6, a
    // draw of 2147483648 gives 0.5 and so 4.
    double unit = static_cast<double>(static_cast<uint32_t>(rng_())) / 4294967296.0;
    return lo + static_cast<float>((hi - lo) * unit);
}

// --- objects -------------------------------------------------------------------

void World::delete_all_objects() {
    // Newest first, so children go before the parents they were made under.
    while (!objects_.empty()) {
        // Objects are built by placement new inside shared blocks, so the destructor has to be
        // called by hand; popping the pointer frees nothing.
        objects_.back()->~Object();
        objects_.pop_back();
    }
    // The memory may go only now, after the last destructor has run.
    object_blocks_.clear();
    block_used_ = 0;
}

// Takes the next slot of a block of 64 objects. Blocks never move, so an Object* stays valid while
// the list of blocks grows; the 65th object opens a second block. destroy_now only marks objects
// and leaves their slots in place, which is why later phases can still read destroyed_ through an
// old pointer.
Object* World::new_object(std::string name) {
    constexpr size_t kBlock = 64;
    // An unsigned char array from new is aligned only to the default, so a more strictly aligned
    // Object must not compile here.
    static_assert(alignof(Object) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "blocks hold objects at their alignment");
    if (object_blocks_.empty() || block_used_ == kBlock) {
        object_blocks_.push_back(std::make_unique<unsigned char[]>(sizeof(Object) * kBlock));
        block_used_ = 0;
    }
    void* at = object_blocks_.back().get() + sizeof(Object) * block_used_++;
    Object* o = new (at) Object(*this, std::move(name));
    objects_.push_back(o);
    o->id_ = next_id_++;
    return o;
}

// Links the object under its parent, or among the roots when there is none, and sets its flags
// directly. No script is attached yet, so there is nobody to call back.
Object* World::create(std::string name, Object* parent) {
    if (parent && !parent->alive()) {
        log().error("create \"" + name + "\": the parent \"" + parent->path() +
                    "\" was destroyed; made at the root");
        parent = nullptr;
    }
    Object* o = new_object(std::move(name));
    o->parent_ = parent;
    // Inherited, so whatever is built below a template stays out of the scene and inactive.
    o->in_scene_ = parent ? parent->in_scene_ : true;
    if (parent)
        parent->children_.push_back(o);
    else
        roots_.push_back(o);
    o->active_in_hierarchy_ =
        o->in_scene_ && o->active_self_ && (parent ? parent->active_in_hierarchy_ : true);
    hierarchy_changed(o);
    return o;
}

// Templates live in their own list. refresh_order walks only the roots, so the frame order needs
// no rebuild here.
Object* World::create_template(std::string name) {
    Object* o = new_object(std::move(name));
    o->in_scene_ = false;
    templates_.push_back(o);
    return o;
}

// Names need not be unique: the first living template in order of creation wins, and null means
// none matched.
Object* World::find_template(std::string_view name) const {
    for (Object* t : templates_)
        if (t->alive() && t->name == name) return t;
    return nullptr;
}

// Copies src and its living children in pre-order and records each pair of source and copy in map.
// Scripts are only made here, with the settings their type gives them; instantiate fills in the
// fields once the map is complete, since a field may refer to an object that is copied later.
Object* World::copy_tree(const Object* src, Object* parent,
                         std::vector<std::pair<const Object*, Object*>>& map) {
    Object* c = create(src->name, parent);
    map.emplace_back(src, c);
    c->tag = src->tag;
    c->title = src->title;
    c->rule = src->rule;
    c->active_self_ = src->active_self_;
    // create() may have set this to true. It is reset so that refresh_active sees a change when
    // the copy is switched on; without that, a clip with play_on_start would not start.
    c->active_in_hierarchy_ = false;
    c->local_position = src->local_position;
    c->local_scale = src->local_scale;
    c->local_rotation = src->local_rotation;
    c->rect_size = src->rect_size;
    // Visits the parts through member pointers, so one line serves single parts and lists of parts
    // through the two clone overloads.
    for_each_part([&](const PartInfo&, auto part) { c->*part = clone(src->*part); });
    // A copy's audio players are its own: they get players of their own when used.
    for (auto& a : c->audio) a->player = -1;
    // The source may be in the middle of playing; the copy starts stopped, and refresh_active
    // starts its clip if it plays by itself.
    if (c->animation) c->animation->playing = false;
    if (c->particles) c->particles->playing = false;
    for (auto& s : src->scripts_) {
        if (!s->type_) {
            log().warning("instantiate \"" + src->path() +
                          "\": a script of an unregistered type is not copied");
            continue;
        }
        c->attach_script(s->type_->make());
    }
    for (Object* child : src->children_)
        if (child->alive()) copy_tree(child, c, map);
    return c;
}

// Works in three steps: copy the tree, redirect references, then activate. Returns null, with an
// error logged, when the original is missing or destroyed, the parent was destroyed, or the parent
// lies inside the original.
Object* World::instantiate(const Object* original, Object* parent) {
    if (!alive(original)) {
        log().error("instantiate: the original object is missing or destroyed");
        return nullptr;
    }
    if (parent && !parent->alive()) {
        log().error("instantiate \"" + original->path() + "\": the parent was destroyed");
        return nullptr;
    }
    // A copy placed below its own source would join the children that copy_tree is still walking,
    // and the recursion would not end.
    for (Object* p = parent; p; p = p->parent_)
        if (p == original) {
            log().error("instantiate \"" + original->path() + "\": cannot copy an object into itself");
            return nullptr;
        }
    // While this is above zero, on_attached and apply_activation make no callbacks, so no
    // on_create runs before the script's fields are copied.
    ++building_;
    std::vector<std::pair<const Object*, Object*>> map;
    Object* copy = copy_tree(original, parent, map);

    // Script settings and click listeners: references into the copied
    // subtree point at the copy, others stay where they were.
    CopyContext ctx;
    // Null and objects outside the copied subtree are not in the map and come back unchanged.
    ctx.map_object = [&map](Object* o) -> Object* {
        for (auto& [from, to] : map)
            if (from == o) return to;
        return o;
    };
    for (auto& [src, dst] : map) {
        size_t n = std::min(src->scripts_.size(), dst->scripts_.size());
        // The two script lists can differ in length, as copy_tree leaves out unregistered types; d
        // therefore advances only for copied scripts. With a source of A, unregistered, B, the
        // copy holds A, B, and source index 2 pairs with d = 1.
        size_t d = 0;
        for (size_t i = 0; i < src->scripts_.size() && d < n; ++i) {
            const Script& from = *src->scripts_[i];
            if (!from.type_) continue;
            Script& to = *dst->scripts_[d++];
            for (const FieldInfo& f : from.type_->fields)
                if (f.copy) f.copy(to, from, ctx);
        }
        if (dst->button)
            for (auto& l : dst->button->on_click) l.target = ctx.map_object(l.target);
    }
    --building_;
    // Must follow the decrement, or the new scripts would not be told. Before begin() this only
    // sets flags, and begin() makes the calls.
    apply_activation(copy);
    return copy;
}

// Only queues the object; flush_destroyed does the work at the end of the step, so updates can
// still reach it in this frame. Null and repeated requests are ignored.
void World::destroy(Object* o) {
    if (!o || o->destroyed_ || o->destroy_pending_) return;
    o->destroy_pending_ = true;
    to_destroy_.push_back(o);
}

Object* World::find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const std::vector<Object*>* list = &roots_;
    // A leading @ searches the templates instead of the scene: "@enemy/gun" looks for "gun" below
    // the template "enemy".
    if (path.front() == '@') {
        path.remove_prefix(1);
        list = &templates_;
    }
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Several roots may share a name, so a root without the rest of the path does not end the
    // search.
    for (Object* r : *list)
        if (r->alive() && r->name == head)
            if (Object* hit = r->find(rest)) return hit;
    return nullptr;
}

namespace {

// A match deep under the first child wins over a second child with that name. The subtree of a
// child that is not alive is skipped whole.
Object* find_named_below(Object* o, std::string_view name) {
    for (Object* c : o->children()) {
        if (!c->alive()) continue;
        if (c->name == name) return c;
        if (Object* hit = find_named_below(c, name)) return hit;
    }
    return nullptr;
}

}  // namespace

Object* World::find_anywhere(std::string_view name) const {
    // Depth-first, children in order, each root's tree before the next root.
    for (Object* r : roots_) {
        if (!r->alive()) continue;
        if (r->name == name) return r;
        if (Object* hit = find_named_below(r, name)) return hit;
    }
    return nullptr;
}

void World::collect_subtree(Object* o, std::vector<Object*>& out) const {
    // Pre-order: each object, then its children in sibling order.
    out.push_back(o);
    // No alive() test here: refresh_order looks up the position of the last child, so every child
    // has to be in the list.
    for (Object* c : o->children_) collect_subtree(c, out);
}

// --- activation ------------------------------------------------------------------

void World::refresh_active(Object* o, bool parent_active) {
    // The result is passed down as the children's parent_active, so one inactive ancestor switches
    // off everything below it. destroy_now relies on dying_ to force this to false.
    bool now = parent_active && o->active_self_ && o->in_scene_ && !o->dying_ && !o->destroyed_;
    if (now != o->active_in_hierarchy_) {
        o->active_in_hierarchy_ = now;
        update_dirty_ = true;
        parts_dirty_ = true;
        // A clip that plays by itself restarts from 0 at each switch-on, not just the first.
        if (now && o->animation && o->animation->play_on_start && !o->animation->tracks.empty()) {
            o->animation->playing = true;
            o->animation->time = 0;
        }
    }
    // Recurses even when this object did not change, as a child's own flags may have.
    for (Object* c : o->children_) refresh_active(c, now);
}

// Brings what the script has been told in line with its object's state. enabled_seen_ holds the
// last state told, so a second call without a change does nothing. Each flag is set before its
// callback, so a callback that leads back here does not repeat it.
void World::reconcile(Script* s) {
    Object* o = s->object_;
    if (o->destroyed_) return;
    if (o->active_in_hierarchy_) {
        if (!s->created_) {
            s->created_ = true;
            s->on_create();
        }
        // Tested again because on_create may have switched the object off.
        if (o->active_in_hierarchy_ && !s->enabled_seen_) {
            s->enabled_seen_ = true;
            // on_start runs once in a script's life and later, from run_starts; start_queued_
            // prevents a second entry after a quick off and on.
            if (!s->started_ && !s->start_queued_) {
                s->start_queued_ = true;
                start_queue_.push_back(s);
            }
            update_dirty_ = true;
            s->on_enable();
        }
    } else if (s->enabled_seen_) {
        s->enabled_seen_ = false;
        update_dirty_ = true;
        // Routines end with the switch-off, while delayed calls stay in calls_ and still run on an
        // inactive object.
        stop_routines(s);
        s->on_disable();
    }
}

// Sets the flags of the whole subtree first and calls scripts afterwards, so a callback never sees
// a half-switched tree.
void World::apply_activation(Object* root) {
    refresh_active(root, root->parent_ ? root->parent_->active_in_hierarchy_ : true);
    if (!begun_ || building_ > 0) return;
    if (activation_depth_ >= 64) {
        // Scripts that switch each other back and forth without end.
        log().error("set_active \"" + root->path() +
                    "\": switched inside its own activation work too often; " + "its scripts are not told");
        return;
    }
    // Callbacks may switch objects again; each nesting level gets its own list.
    if (activation_depth_ >= activation_scratch_.size()) activation_scratch_.emplace_back();
    std::vector<Object*>& list = activation_scratch_[activation_depth_++];
    list.clear();
    collect_subtree(root, list);
    // Both sizes are read anew on each pass, since a callback may attach another script to an
    // object of the list.
    for (size_t i = 0; i < list.size(); ++i) {
        Object* o = list[i];
        for (size_t k = 0; k < o->scripts_.size(); ++k) reconcile(o->scripts_[k].get());
    }
    list.clear();
    --activation_depth_;
}

// During instantiate the script waits for the final apply_activation, and before begin() for
// begin(); otherwise it is told at once.
void World::on_attached(Object* o, Script* s) {
    update_dirty_ = true;
    if (!begun_ || building_ > 0) return;
    if (o->active_in_hierarchy_) reconcile(s);
}

// Ignores which object changed: the lists are rebuilt whole, once, when next needed.
void World::hierarchy_changed(Object*) {
    order_dirty_ = true;
    update_dirty_ = true;
    parts_dirty_ = true;
}

void World::refresh_order() {
    if (!order_dirty_) return;
    ordered_.clear();
    for (Object* r : roots_)
        if (r->alive()) collect_subtree(r, ordered_);
    const size_t n = ordered_.size();
    subtree_end_.assign(n, 0);
    order_parent_.assign(n, -1);
    for (size_t i = 0; i < n; ++i) ordered_[i]->hierarchy_order_ = static_cast<int>(i);
    // Pre-order: a subtree ends where the next object not below it starts.
    for (size_t i = n; i-- > 0;) {
        Object* o = ordered_[i];
        uint32_t end = static_cast<uint32_t>(i + 1);
        if (!o->children_.empty())
            end = subtree_end_[static_cast<size_t>(o->children_.back()->hierarchy_order_)];
        subtree_end_[i] = end;
        if (o->parent_) order_parent_[i] = o->parent_->hierarchy_order_;
    }
    order_dirty_ = false;
}

void World::begin() {
    if (begun_) return;
    // Set before the callbacks, so that objects and scripts made inside on_create are told at
    // once; they are not in begin_scratch_.
    begun_ = true;
    refresh_order();
    // Creation of every object active at load, all before any activation work.
    begin_scratch_.clear();
    for (Object* o : ordered_) {
        if (!o->active_in_hierarchy_) continue;
        begin_scratch_.push_back(o);
        // Clips that play by themselves start with the scene.
        if (o->animation && o->animation->play_on_start && !o->animation->tracks.empty()) {
            o->animation->playing = true;
            o->animation->time = 0;
        }
    }
    for (size_t i = 0; i < begin_scratch_.size(); ++i) {
        Object* o = begin_scratch_[i];
        for (size_t k = 0; k < o->scripts_.size(); ++k) {
            Script* s = o->scripts_[k].get();
            // An earlier on_create may have switched this object off, or already led to this
            // script's creation.
            if (o->active_in_hierarchy_ && !s->created_) {
                s->created_ = true;
                s->on_create();
            }
        }
    }
    // The second pass sends on_enable and queues on_start, which run_starts serves in the same
    // step.
    for (size_t i = 0; i < begin_scratch_.size(); ++i) {
        Object* o = begin_scratch_[i];
        for (size_t k = 0; k < o->scripts_.size(); ++k) reconcile(o->scripts_[k].get());
    }
    begin_scratch_.clear();
}

// --- frame ------------------------------------------------------------------------

void World::step(float dt) {
    if (!begun_) begin();
    // Tells schedule() whether a call is made inside a frame or between two.
    in_step_ = true;
    dt_ = dt;
    sample_input();
    run_starts();
    apply_canvas_scaler();
    refresh_order();
    refresh_parts();
    dispatch_pointer();
    run_updates();
    run_delayed_calls();
    run_routines();
    tweens_->update(dt);
    if (parts_dirty_) {  // a clip or burst started this frame plays from this frame
        refresh_order();
        refresh_parts();
    }
    run_animations(dt);
    // Objects moved since the pointer phase: overlaps look at where they are now.
    if (parts_dirty_ || order_dirty_ || pressed_ != body_pressed_) {
        refresh_order();
        refresh_parts();
    } else {
        // With the hierarchy and parts unchanged the lists still hold, so only positions need
        // refreshing.
        update_collider_transforms();
        refresh_collider_rects();
    }
    run_overlaps();
    // Runs after the other phases, so none of them loses an object halfway. time_ and frame_
    // advance only afterwards, so the whole step, on_destroy included, sees the same time.
    flush_destroyed();
    time_ += dt;
    ++frame_;
    in_step_ = false;
}

void World::run_starts() {
    // The count is fixed first: scripts queued by an on_start wait for the next frame, and only
    // the first n entries are erased below.
    size_t n = start_queue_.size();
    for (size_t i = 0; i < n; ++i) {
        Script* s = start_queue_[i];
        // Cleared even if the script is skipped, so that its next switch-on can queue it again.
        s->start_queued_ = false;
        Object* o = s->object_;
        if (s->started_ || !o->alive() || !o->active_in_hierarchy_ || !s->enabled_seen_) continue;
        s->started_ = true;
        update_dirty_ = true;
        s->on_start();
    }
    start_queue_.erase(start_queue_.begin(), start_queue_.begin() + static_cast<std::ptrdiff_t>(n));
}

void World::run_updates() {
    if (update_dirty_) {
        refresh_order();
        update_list_.clear();
        for (Object* o : ordered_)
            if (o->active_in_hierarchy_)
                for (auto& s : o->scripts_)
                    if (s->started_ && s->enabled_seen_) update_list_.push_back(s.get());
        // Cleared before the updates run, so a change made by one of them rebuilds the list next
        // frame.
        update_dirty_ = false;
    }
    // Scripts switched off by an earlier update are skipped; those switched
    // on start next frame and join the list then.
    for (size_t i = 0; i < update_list_.size(); ++i) {
        Script* s = update_list_[i];
        Object* o = s->object_;
        if (o->destroyed_ || !o->active_in_hierarchy_ || !s->enabled_seen_) continue;
        s->on_update();
    }
}

void World::update_transforms() {
    // Active objects only; inactive subtrees are skipped whole.
    const size_t n = ordered_.size();
    for (size_t i = 0; i < n;) {
        Object* o = ordered_[i];
        if (!o->active_in_hierarchy_) {
            // Jumps past the whole subtree; this needs subtree_end_ to match ordered_, as
            // refresh_order leaves them.
            i = subtree_end_[i];
            continue;
        }
        o->refresh_world_cache();
        ++i;
    }
}

void World::update_collider_transforms() {
    // Only the subtrees that hold a collider of this frame's list.
    const size_t n = ordered_.size();
    for (size_t i = 0; i < n;) {
        if (!collider_below_[i]) {
            i = subtree_end_[i];
            continue;
        }
        Object* o = ordered_[i];
        o->refresh_world_cache();
        ++i;
    }
}

void World::flush_destroyed() {
    // Callbacks may destroy more objects. Those land in the emptied to_destroy_ while the swapped
    // list is walked, and the loop goes on until none are left.
    while (!to_destroy_.empty()) {
        destroy_scratch_.swap(to_destroy_);
        to_destroy_.clear();
        for (size_t i = 0; i < destroy_scratch_.size(); ++i) {
            Object* o = destroy_scratch_[i];
            // When a parent and its child are both queued, the parent's turn may already have
            // destroyed the child.
            if (!o->destroyed_) destroy_now(o);
        }
        destroy_scratch_.clear();
    }
}

// Works in passes over the subtree: on_disable, then on_destroy, then marking and clean-up.
// destroyed_ is set only in the last pass because reconcile ignores destroyed objects, and the
// on_disable calls would be lost.
void World::destroy_now(Object* root) {
    std::vector<Object*> subtree;
    collect_subtree(root, subtree);
    // Deactivation work first (as a switch-off would run it), then destruction.
    for (Object* o : subtree) o->dying_ = true;
    if (root->in_scene_) apply_activation(root);
    for (Object* o : subtree) {
        for (size_t k = 0; k < o->scripts_.size(); ++k) {
            Script* s = o->scripts_[k].get();
            // Only scripts that had on_create get on_destroy.
            if (s->created_) s->on_destroy();
        }
    }
    for (Object* o : subtree) {
        o->destroyed_ = true;
        o->active_in_hierarchy_ = false;
        for (auto& s : o->scripts_) {
            // An empty name cancels all delayed calls of the script.
            cancel(s.get(), "");
            stop_routines(s.get());
            s->start_queued_ = false;
        }
        tweens_->forget_target(o);
        end_pairs_of(o);
        // The world keeps plain pointers to these objects, so each one is cleared here.
        if (pressed_ == o) pressed_ = nullptr;
        if (hovered_ == o) hovered_ = nullptr;
        if (focus_held_ == o) focus_held_ = nullptr;
        if (focus_view_ == o) focus_view_ = nullptr;
        if (focus_pending_ == o) focus_pending_ = nullptr;
        if (scaler_.canvas == o) scaler_.canvas = nullptr;
        set_overlay(o, {});
    }
    // Only the root is unlinked; objects below it keep their links to each other.
    std::vector<Object*>& list =
        root->parent_ ? root->parent_->children_ : (root->in_scene_ ? roots_ : templates_);
    list.erase(std::remove(list.begin(), list.end(), root), list.end());
    // The start queue may still name scripts of the subtree; they are skipped there.
    hierarchy_changed(root);
}

// --- delayed calls -------------------------------------------------------------------

void World::schedule(Script* s, std::string_view method, float delay, float period) {
    if (!s || !s->object_) return;
    if (s->object_->destroyed_) return;
    const TypeInfo* t = s->type_;
    if (!t || t->methods.find(method) == t->methods.end()) {
        log().error(script_label(s) + ": no method \"" + std::string(method) + "\" to call by name");
        return;
    }
    auto it = t->methods.find(method);
    DelayedCall c;
    c.script = s;
    // Points into the type's method table, as does the name below, so that table entry must
    // outlive the call.
    c.fn = &it->second;
    c.name = it->first.c_str();
    // A negative delay counts as 0, and a period of 0 or less means a single call.
    c.due = time_ + std::max(0.0f, delay);
    c.period = period > 0 ? period : 0;
    c.seq = call_seq_++;
    // Never in the frame that scheduled it; between frames, the next one may run it.
    c.scheduled_frame = in_step_ ? frame_ : UINT64_MAX;
    calls_.push_back(c);
}

// Only marks the entries: run_delayed_calls may be walking calls_ by index, and erasing would
// shift them. It removes the marked ones when it finishes.
void World::cancel(Script* s, std::string_view method) {
    for (auto& c : calls_)
        if (c.script == s && (method.empty() || method == c.name)) c.script = nullptr;
}

bool World::scheduled(const Script* s, std::string_view method) const {
    for (auto& c : calls_)
        if (c.script == s && (method.empty() || method == c.name)) return true;
    return false;
}

void World::run_delayed_calls() {
    due_scratch_.clear();
    for (uint32_t i = 0; i < calls_.size(); ++i) {
        const DelayedCall& c = calls_[i];
        if (c.script && c.due <= time_ + kTimeSlack && c.scheduled_frame != frame_) due_scratch_.push_back(i);
    }
    // Earlier due times go first; equal ones run in the order they were scheduled.
    std::sort(due_scratch_.begin(), due_scratch_.end(), [this](uint32_t a, uint32_t b) {
        const DelayedCall& x = calls_[a];
        const DelayedCall& y = calls_[b];
        return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    for (uint32_t i : due_scratch_) {
        // New calls may be appended meanwhile: index, never hold a reference.
        Script* s = calls_[i].script;
        if (!s) continue;  // cancelled by an earlier call
        const std::function<void(Script&)>* fn = calls_[i].fn;
        if (s->object_->destroyed_) {
            calls_[i].script = nullptr;
            continue;
        }
        if (calls_[i].period > 0) {
            calls_[i].due += calls_[i].period;
            // Missed repeats are dropped, not made up. With a period of 0.5 and a due time of 1.0,
            // running at 1.2 gives 1.5; running at 1.8 would leave 1.5 in the past, so the next is
            // 2.3.
            if (calls_[i].due <= time_) calls_[i].due = time_ + calls_[i].period;
            calls_[i].scheduled_frame = frame_;
        } else {
            // Cleared before the call, so the method may schedule itself again and scheduled() no
            // longer reports this entry.
            calls_[i].script = nullptr;
        }
        (*fn)(*s);
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return !c.script; }),
                 calls_.end());
}

// --- timed routines ---------------------------------------------------------------------

void World::start_routine(Script* s, Routine r) {
    if (!s || !r.valid() || r.done()) return;
    Object* o = s->object_;
    if (!o || o->destroyed_ || !o->active_in_hierarchy_) {
        log().warning(script_label(s) + ": a routine cannot start while the object is inactive");
        return;
    }
    // With the current frame as its earliest, a routine started before or during this frame's
    // routines phase first runs in that phase.
    routines_.push_back(RunningRoutine{s, std::move(r), 0, frame_});
    routines_.back().routine.handle().promise().wait = RoutineWait{};
    routines_.back().resume_at = -1;  // first run: no wait
}

void World::stop_routines(Script* s) {
    // Marked only: a routine may be stopping itself while it runs. Their
    // frames go at the end of the routines phase.
    for (auto& r : routines_)
        if (r.script == s) r.script = nullptr;
}

void World::run_routines() {
    // The size is read on each pass, so routines started by other routines are reached too.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RunningRoutine& r = routines_[i];
        if (!r.script || r.not_before > frame_) continue;
        Routine::Handle h = r.routine.handle();
        if (r.resume_at >= 0) {  // suspended at a wait
            RoutineWait& w = h.promise().wait;
            if (w.kind == RoutineWait::Seconds && time_ + kTimeSlack < r.resume_at) continue;
            // The condition is asked once per frame; a wait without one is over at once.
            if (w.kind == RoutineWait::Until && w.until && !w.until()) continue;
        }
        current_routine_ = i;
        h.resume();
        current_routine_ = SIZE_MAX;
        RunningRoutine& after = routines_[i];  // the vector may have grown
        if (h.done()) {
            after.script = nullptr;
            continue;
        }
        RoutineWait& w = h.promise().wait;
        // At most one resume per frame, even after a wait of 0 seconds.
        after.not_before = frame_ + 1;
        // A wait of 0.5 s begun at time 2.0 ends at 2.5. For other kinds the 0 only says that the
        // first run is over, since a negative value marks a routine not yet run.
        after.resume_at = w.kind == RoutineWait::Seconds ? time_ + w.seconds : 0;
    }
    // Finished and stopped routines are removed here, when none of them is running any more.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RunningRoutine& r) { return r.script == nullptr; }),
                    routines_.end());
}

}  // namespace eng
