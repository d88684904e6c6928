// Scene objects: hierarchy, transform and parts. Everything that involves
// scripts or other objects' state goes through the World, which keeps the
// cached hierarchy order, the activation rules and the per-frame lists.
#include "object.h"

#include <algorithm>
#include <cmath>

#include "script.h"
#include "world.h"

namespace eng {

namespace {

// The list an object sits in when it has no parent.
std::vector<Object*>* sibling_list(World& w, Object* parent, bool in_scene, std::vector<Object*>& roots,
                                   std::vector<Object*>& templates) {
    (void)w;
    // Only parentless objects get a list here, since a child sits in its parent's children_.
    if (parent) return nullptr;
    return in_scene ? &roots : &templates;
}

// Takes one name off the path per level and recurses on the rest: "i_btn/ipanel_down" looks for
// "i_btn", then for "ipanel_down" below it. Slashes at the front are dropped at each level, so
// "a//b" means "a/b" and "a/" finds a.
Object* find_below(const Object* from, std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Every name has matched. An empty path therefore finds the starting object itself.
    if (path.empty()) return const_cast<Object*>(from);
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Siblings may share a name: try each until the rest of the path fits.
    for (Object* c : from->children())
        if (c->alive() && c->name == head)
            if (Object* hit = find_below(c, rest)) return hit;
    return nullptr;
}

}  // namespace

Object::Object(World& world, std::string name_) : name(std::move(name_)), world_(&world) {}

// Defined here because object.h only forward-declares Script, and destroying the scripts needs the
// complete type.
Object::~Object() = default;

void Object::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    // A destroyed object still records its own flag, but the World is not asked to act on it.
    if (destroyed_) return;
    world_->apply_activation(this);
}

Object* Object::child(int index) const {
    if (index < 0 || index >= child_count()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Linear search through the siblings; -1 when the object is in no list.
int Object::sibling_index() const {
    const std::vector<Object*>* list =
        parent_ ? &parent_->children_ : (in_scene_ ? &world_->roots_ : &world_->templates_);
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? -1 : static_cast<int>(it - list->begin());
}

Object* Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

Object* Object::find(std::string_view path) const { return find_below(this, path); }

// Every refusal happens before the first change, so a rejected call leaves the tree as it was.
// Passing the current parent also returns early and keeps the sibling position.
void Object::set_parent(Object* parent, bool keep_world_position) {
    if (destroyed_ || parent == parent_) return;
    // A cycle would make every walk up parent_ endless.
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) {
            world_->log().error("set_parent: \"" + path() + "\" cannot go under its own descendant \"" +
                                parent->path() + "\"");
            return;
        }
    if (parent && parent->destroyed_) {
        world_->log().error("set_parent: \"" + path() + "\": the new parent was destroyed");
        return;
    }

    Affine world_m{};
    Vec3 world_p{};
    Vec3 world_s{};
    // These values are computed by walking parent_, so they must be read before the link changes.
    if (keep_world_position) {
        world_m = world_matrix();
        world_p = world_position();
        world_s = lossy_scale();
    }

    // The old list is picked by the old parent_ and in_scene_, so this comes before either is
    // updated.
    std::vector<Object*>* old_list =
        parent_ ? &parent_->children_
                : sibling_list(*world_, nullptr, in_scene_, world_->roots_, world_->templates_);
    old_list->erase(std::remove(old_list->begin(), old_list->end(), this), old_list->end());

    parent_ = parent;
    // Without a parent the object becomes a scene root, even if it was a template's child before.
    bool in_scene = parent ? parent->in_scene_ : true;
    if (parent)
        parent->children_.push_back(this);
    else
        world_->roots_.push_back(this);
    if (in_scene != in_scene_) {
        // A subtree moving between the scene and the templates changes side as a whole.
        std::vector<Object*> stack{this};
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            o->in_scene_ = in_scene;
            for (Object* c : o->children_) stack.push_back(c);
        }
    }

    if (keep_world_position) {
        Affine parent_m = parent ? parent->world_matrix() : Affine{};
        // Solves parent * local = world for local. With the parent at x 10 and scale 2, an object
        // at world x 14 gets local x (14 - 10) / 2 = 2.
        Affine local = parent_m.inverse() * world_m;
        // (a, b) is the turned x axis: its length is the x scale and its angle the rotation. The
        // determinant carries any mirroring into y, so a scale of (-2, 3) comes back as 180
        // degrees with scale (2, -3), which draws the same.
        float sx = std::sqrt(local.a * local.a + local.b * local.b);
        float det = local.a * local.d - local.b * local.c;
        local_position.x = local.tx;
        local_position.y = local.ty;
        local_rotation.z = sx > 0 ? std::atan2(local.b, local.a) * (180.0f / kPi) : 0;
        local_scale.x = sx;
        local_scale.y = sx > 0 ? det / sx : 0;
        float pz = 0, pzs = 1;
        if (parent) {
            pz = parent->world_position().z;
            pzs = parent->lossy_scale().z;
        }
        // The matrix is 2D, so z is undone separately. A parent z scale of 0 cannot be inverted;
        // the old local z values then stay.
        if (pzs != 0) {
            local_position.z = (world_p.z - pz) / pzs;
            local_scale.z = world_s.z / pzs;
        }
    }

    // Links, scene side and transform are final by now, so whatever these calls run sees the
    // finished move.
    world_->hierarchy_changed(this);
    world_->apply_activation(this);
}

void Object::set_sibling_index(int index) {
    if (destroyed_) return;
    std::vector<Object*>& list =
        parent_ ? parent_->children_ : (in_scene_ ? world_->roots_ : world_->templates_);
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the removal, so the index counts the other siblings: moving A to 1 in A, B, C
    // gives B, A, C, and a too large index puts it last.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    world_->hierarchy_changed(this);
}

// Measures the names first, then fills the string from its end while walking up, so nothing is
// prepended level by level.
std::string Object::path() const {
    size_t depth = 0, length = 0;
    const Object* top = this;
    for (const Object* o = this; o; o = o->parent_) {
        ++depth;
        length += o->name.size() + 1;
        top = o;
    }
    // Prefilled with slashes, so only names are written. "Canvas/Boxes" sums to 6 + 7 = 13, less
    // one is 12; "Boxes" lands at 7 and "Canvas" at 0, leaving the slash at 6.
    std::string out(length - 1, '/');
    size_t end = out.size();
    for (const Object* o = this; o; o = o->parent_) {
        end -= o->name.size();
        out.replace(end, o->name.size(), o->name);
        if (end > 0) --end;
    }
    (void)depth;
    // Templates are written as the scene file references them.
    if (!top->in_scene_) out.insert(out.begin(), '@');
    return out;
}

// Computed afresh from the local transforms, not from world_cache_, so it is right after a change
// in mid-frame.
Affine Object::world_matrix() const {
    Affine m = local_matrix();
    for (const Object* p = parent_; p; p = p->parent_) m = p->local_matrix() * m;
    return m;
}

Vec3 Object::world_position() const {
    Affine m = world_matrix();
    float z = local_position.z;
    // Local z 3 under a parent at z 1 with z scale 2 gives 1 + 2 * 3 = 7.
    for (const Object* p = parent_; p; p = p->parent_) z = p->local_position.z + p->local_scale.z * z;
    return {m.tx, m.ty, z};
}

void Object::set_world_position(Vec3 p) {
    if (!parent_) {
        local_position = p;
        return;
    }
    Vec2 l = parent_->world_matrix().inverse().apply(p.xy());
    float pz = parent_->world_position().z, pzs = parent_->lossy_scale().z;
    // With a z scale of 0 above, no local z could reach p.z, so the current one is kept.
    local_position = {l.x, l.y, pzs != 0 ? (p.z - pz) / pzs : local_position.z};
}

// Multiplies the scales per axis and ignores rotation, so it is inexact below a turned parent with
// uneven scale.
Vec3 Object::lossy_scale() const {
    Vec3 s = local_scale;
    for (const Object* p = parent_; p; p = p->parent_)
        s = {s.x * p->local_scale.x, s.y * p->local_scale.y, s.z * p->local_scale.z};
    return s;
}

// A plain sum in degrees, not wrapped: 270 under 180 gives 450.
float Object::world_rotation() const {
    float r = local_rotation.z;
    for (const Object* p = parent_; p; p = p->parent_) r += p->local_rotation.z;
    return r;
}

BoxCollider& Object::add_collider() {
    if (!collider) {
        collider = std::make_unique<BoxCollider>();
        // With neither a sprite nor a UI part with a positive rect, the collider keeps its default
        // 1x1 size.
        if (sprite)
            collider->size = sprite->size;
        else if ((image || raw_image || text) && rect_size.x > 0 && rect_size.y > 0)
            collider->size = rect_size;
        world_->parts_dirty_ = true;
    }
    return *collider;
}

void Object::play_animation() {
    if (!animation) return;
    animation->playing = true;
    // Playing again restarts a clip that is already running.
    animation->time = 0;
    world_->parts_dirty_ = true;
}

void Object::play_particles() {
    if (!particles) return;
    particles->playing = true;
    particles->started_at = world_->time();
    // Each play draws one number from the World's shared random source, so it also shifts what
    // later users of that source get.
    particles->seed = static_cast<uint32_t>(world_->random()());
    ++particles->plays;
    world_->parts_dirty_ = true;
}

Rect Object::bounds() const {
    Affine m = world_matrix();
    if (sprite) return box_bounds(m, {0, 0}, sprite->size);
    if (image || raw_image || text) return box_bounds(m, {0, 0}, rect_size);
    // Nothing to measure: a rect of zero size at the object's world position.
    return {m.tx, m.ty, m.tx, m.ty};
}

Rect Object::collider_bounds() const {
    Affine m = world_matrix();
    if (!collider) return {m.tx, m.ty, m.tx, m.ty};
    return box_bounds(m, collider->offset, collider->size);
}

// The first part present decides, so text wins over an image on the same object.
int Object::sorting_order() const {
    if (sprite) return sprite->sorting_order;
    if (text) return text->sorting_order;
    if (image) return image->sorting_order;
    if (raw_image) return raw_image->sorting_order;
    return 0;
}

int Object::drawn_order() const {
    int order = sorting_order();
    // Starts at the parent, because the object's own order already contains its own shift. A
    // parent sprite moved from 5 to 20 shifts by 15, so a child of order 6 is drawn at 21.
    for (const Object* o = parent_; o; o = o->parent_) order += o->order_shift();
    return order;
}

Script* Object::attach_script(std::unique_ptr<Script> script) {
    if (!script) return nullptr;
    Script* raw = script.get();
    raw->object_ = this;
    // Looked up by the script's dynamic type, not by Script. It is set with object_ before
    // on_attached, so both can be used there.
    raw->type_ = world_->registry().find(typeid(*raw));
    scripts_.push_back(std::move(script));
    world_->on_attached(this, raw);
    return raw;
}

Script* Object::get_script(std::string_view type_name) const {
    // Returns the first match in attachment order and skips scripts without a registered type.
    for (auto& s : scripts_)
        if (s->type_ && s->type_->name == type_name) return s.get();
    return nullptr;
}

}  // namespace eng
