// The camera, the draw list, animation clips, particle bursts and the
// image and sound resources.
#include <algorithm>
#include <cmath>

#include "text.h"
#include "world.h"

namespace eng {

// --- camera ---------------------------------------------------------------------------

Vec2 Camera::screen_to_world(Vec2 s) const {
    float ppu = pixels_per_unit();
    // With no usable scale the division below would blow up or mirror the result, so every screen
    // point maps to the camera's own position.
    if (ppu <= 0) return position;
    // Screen y grows downwards and world y upwards, hence the reversed y difference. On an 800 by
    // 600 screen at 100 pixels per unit, with the camera at the origin, (600, 100) gives (2, 2).
    return {position.x + (s.x - screen.x * 0.5f) / ppu, position.y + (screen.y * 0.5f - s.y) / ppu};
}

// The inverse of screen_to_world while the scale is positive.
Vec2 Camera::world_to_screen(Vec2 w) const {
    float ppu = pixels_per_unit();
    return {screen.x * 0.5f + (w.x - position.x) * ppu, screen.y * 0.5f - (w.y - position.y) * ppu};
}

// --- animation clips ---------------------------------------------------------------------

namespace {

// Piecewise linear between keys and held at both ends. The keys must be in ascending time order,
// since the search stops at the first one not before `time`.
Vec3 sample(const AnimTrack& t, float time) {
    const auto& k = t.keys;
    if (k.empty()) return {};
    // A track with a single key is answered by this check or the next, so the loop below has at
    // least two keys and `i - 1` is valid.
    if (time <= k.front().time) return k.front().value;
    if (time >= k.back().time) return k.back().value;
    for (size_t i = 1; i < k.size(); ++i) {
        // Of two keys at the same time, the first ends the earlier segment and the second starts
        // the next, which makes a jump: the first value holds at that exact time and the second
        // applies just after it.
        if (time > k[i].time) continue;
        float span = k[i].time - k[i - 1].time;
        // Keys at 1 and 3 sampled at 1.5 give u = 0.25, a quarter of the way to the later value.
        float u = span > 0 ? (time - k[i - 1].time) / span : 1;
        return lerp(k[i - 1].value, k[i].value, u);
    }
    return k.back().value;
}

}  // namespace

void World::apply_animation(Object* o, Animation& a, float t) {
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        const AnimTrack& track = a.tracks[i];
        // An empty child name means the animated object itself; a name that finds nothing skips
        // only that track.
        Object* target = track.child.empty() ? o : o->find(track.child);
        if (!target) continue;
        Vec3 v = sample(track, t);
        switch (track.property) {
            case AnimProperty::LocalPosition:
                target->local_position = v;
                break;
            case AnimProperty::LocalScale:
                target->local_scale = v;
                break;
            case AnimProperty::LocalRotation:
                target->local_rotation = v;
                break;
            case AnimProperty::Alpha:
                if (target->sprite) target->sprite->color.a = v.x;
                if (target->image) target->image->color.a = v.x;
                if (target->text) target->text->color.a = v.x;
                break;
            case AnimProperty::Active:
                // The track's number becomes a switch at one half, so a ramp from 0 to 1 turns the
                // child on midway. The animated object itself is left alone: run_animations passes
                // over inactive objects, so switching itself off would freeze its clip.
                if (target != o) target->set_active(v.x >= 0.5f);
                break;
        }
        // `a` belongs to the object's animation, so the loop must not read another track from it
        // once the object is dead or the animation is gone.
        if (!o->alive() || !o->animation) return;
    }
}

void World::run_animations(float dt) {
    // Walked by index with the size read anew each turn, so the loop stays valid if the list grows
    // while a clip is applied.
    for (size_t i = 0; i < animated_.size(); ++i) {
        Object* o = animated_[i];
        if (!o->alive() || !o->active_in_hierarchy_) continue;
        if (o->animation && o->animation->playing) {
            Animation& a = *o->animation;
            a.time += dt;
            // The clip lasts until the later of its stated length and its last key: a length of 1
            // with a key at 1.5 plays for 1.5.
            float length = a.length;
            for (auto& t : a.tracks)
                if (!t.keys.empty()) length = std::max(length, t.keys.back().time);
            bool ended = a.time >= length;
            // Cleared before the final values go out, so a restart made while they are applied is
            // not overwritten.
            if (ended) a.playing = false;
            // Time is capped so the last frame lands exactly on the end pose: length 1 reached at
            // 1.02 is sampled at 1.
            apply_animation(o, a, std::min(a.time, length));
        }
        if (o->particles && o->particles->playing &&
            time_ - o->particles->started_at > o->particles->lifetime)
            o->particles->playing = false;
    }
}

// --- drawing ------------------------------------------------------------------------------

int World::resolve_image(const std::string& name, int& id) {
    // The id is stored back in the caller's part, so a known name is looked up once. An unknown
    // one stays at -1 and is tried again at the next draw, which picks up images added later.
    if (id < 0 && !name.empty()) id = image_id(name);
    // Drawing an image sets its loaded flag again, even after unload_image has cleared it.
    if (id >= 0 && static_cast<size_t>(id) < images_.size()) images_[static_cast<size_t>(id)].loaded = true;
    return id;
}

namespace {

Affine sized(const Affine& m, Vec2 size) {
    // Scales the two axes of the matrix and leaves the translation alone, so a unit quad drawn
    // with the result covers `size` in the object's own space.
    return {m.a * size.x, m.b * size.x, m.c * size.y, m.d * size.y, m.tx, m.ty};
}

// The largest size of the picture's shape inside `box`; the box itself when
// the picture's size is not known.
Vec2 fitted(Vec2 box, const World::ImageResource* picture) {
    // Sides of zero or less are turned away here because the ratios below divide by them.
    if (!picture || picture->width <= 0 || picture->height <= 0 || box.x <= 0 || box.y <= 0) return box;
    const float shape = float(picture->width) / float(picture->height);
    // A 200 by 100 picture has shape 2. In a 300 by 100 box the height is the limit, giving 200 by
    // 100; in a 100 by 100 box the width is, giving 100 by 50.
    return box.x / box.y > shape ? Vec2{box.y * shape, box.y} : Vec2{box.x, box.x / shape};
}

// The font size at which each line of the text fits the rect's width, and
// its lines the rect's height: the text's own size when it fits already.
float fitted_font(const Text& t, Vec2 rect) {
    float widest = 0;
    size_t lines = 1;
    for (size_t at = 0;;) {
        size_t stop = t.text.find('\n', at);
        // On the last line `stop` is npos, and substr cuts the huge count down to what is left of
        // the text. A trailing newline counts as one more, empty line.
        widest = std::max(widest, text_width_em(std::string_view(t.text).substr(at, stop - at)));
        if (stop == std::string::npos) break;
        ++lines;
        at = stop + 1;
    }
    // A little room for the backends' rounding of glyph positions.
    constexpr float kRoom = 0.97f;
    float size = t.font_size;
    // The width is measured in ems, so rect width over widest line is a font size: 10 units for 5
    // ems gives 2, or 1.94 with the room taken off. A rect side of zero sets no limit.
    if (widest > 0 && rect.x > 0) size = std::min(size, kRoom * rect.x / widest);
    if (rect.y > 0) size = std::min(size, rect.y / (kTextLineHeightEm * float(lines)));
    return size;
}

Color with_alpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// A small deterministic hash for particle directions, the same on every backend.
uint32_t mix(uint32_t x) {
    // Each step can be undone, so two different inputs never give the same result, and unsigned
    // arithmetic wraps the same way everywhere.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

// Nothing is stored per particle: place, size and fade are worked out from the burst's age and
// seed, so the same moment gives the same picture.
void World::emit_particles(const Object* o, int carry) {
    const ParticleEffect& p = *o->particles;
    float age = static_cast<float>(time_ - p.started_at);
    // Leaves out bursts that have not started or have run out, and a lifetime of zero, which would
    // be divided by below.
    if (age < 0 || age > p.lifetime || p.lifetime <= 0) return;
    int id = p.image_id;
    if (id < 0 && !p.image.empty()) id = image_id(p.image);
    float u = age / p.lifetime;
    Vec2 origin{o->world_cache_.tx, o->world_cache_.ty};
    for (int i = 0; i < p.count; ++i) {
        // The index is hashed before it meets the seed. With a plain xor, seeds 0 and 1 would
        // produce the same particles in a swapped order.
        uint32_t h = mix(p.seed ^ mix(static_cast<uint32_t>(i) + 0x9e3779b9u));
        // The low 16 bits pick the direction: 0x4000 is a quarter turn.
        float angle = static_cast<float>(h & 0xffff) / 65536.0f * 2 * kPi;
        // The next eight bits vary the speed between 0.5 and 1.5 times the effect's own.
        float speed = p.speed * (0.5f + static_cast<float>((h >> 16) & 0xff) / 255.0f);
        float size = p.start_size * (1 - u);
        DrawItem d;
        d.kind = DrawItem::Particle;
        d.image = id;
        Vec2 at = origin + Vec2{std::cos(angle), std::sin(angle)} * (speed * age);
        // Only the owner's position is used; its rotation and scale do not affect the burst.
        d.transform = {size, 0, 0, size, at.x, at.y};
        d.color = with_alpha(p.color, 1 - u);
        d.object = o;
        d.sorting_order = p.sorting_order + carry;
        draw_scratch_.push_back(d);
    }
}

void World::sort_draw_items(DrawList& out) {
    // Sorting order first, emission (hierarchy) order second. Orders span a
    // small range in practice, so a counting sort places every item in one
    // pass, stably and without the buffer a stable sort would allocate.
    const size_t n = draw_scratch_.size();
    out.items.clear();
    if (n == 0) return;
    int lo = draw_scratch_[0].sorting_order, hi = lo;
    for (const DrawItem& d : draw_scratch_) {
        lo = std::min(lo, d.sorting_order);
        hi = std::max(hi, d.sorting_order);
    }
    // Worked out in 64 bits because the distance between two int orders can overflow an int.
    const int64_t range = int64_t(hi) - int64_t(lo) + 1;
    // Quads from push_overlay_quad sit at order 1 << 30, so a frame that mixes them with ordinary
    // orders goes to the key sort below.
    if (range <= 4096) {
        sort_counts_.assign(static_cast<size_t>(range) + 1, 0);
        // Each count goes one slot up, so after the running sum a slot holds the first output
        // index of its order. Orders 5, 3, 5 count as {0, 1, 0, 2} and sum to {0, 1, 1, 3}: the 3
        // goes to index 0 and the 5s to 1 and 2.
        for (const DrawItem& d : draw_scratch_) ++sort_counts_[static_cast<size_t>(d.sorting_order - lo) + 1];
        for (size_t i = 1; i < sort_counts_.size(); ++i) sort_counts_[i] += sort_counts_[i - 1];
        out.items.resize(n);
        // Items are taken in emission order and the slot moves on after each, which keeps equal
        // orders in that order.
        for (const DrawItem& d : draw_scratch_)
            out.items[sort_counts_[static_cast<size_t>(d.sorting_order - lo)]++] = d;
        return;
    }
    sort_keys_.clear();
    for (uint32_t i = 0; i < n; ++i) {
        // Adding 2^31 makes negative orders compare correctly as unsigned: -1 becomes 0x7fffffff,
        // just below 0 at 0x80000000.
        uint64_t order =
            static_cast<uint64_t>(static_cast<int64_t>(draw_scratch_[i].sorting_order) + (1ll << 31));
        // The order fills the high half and the emission index the low half. No two keys are
        // equal, so std::sort, which is not stable, still keeps ties in emission order.
        sort_keys_.push_back(order << 32 | i);
    }
    std::sort(sort_keys_.begin(), sort_keys_.end());
    for (uint64_t k : sort_keys_) out.items.push_back(draw_scratch_[static_cast<uint32_t>(k & 0xffffffffu)]);
}

void World::build_draw_list(DrawList& out) {
    out.clear_all();
    // The loops below index the hierarchy arrays and read the cached transforms, so both are
    // refreshed before anything is emitted.
    refresh_order();
    update_transforms();
    draw_scratch_.clear();
    mask_ranges_.clear();
    if (alive(scaler_.canvas) && scaler_.reference.x > 0 && scaler_.reference.y > 0) {
        out.has_view = true;
        out.view = box_bounds(scaler_.canvas->world_cache_, {0, 0}, scaler_.reference);
    }

    // Sprite masks first, so sprites can find the one that covers their order.
    for (Object* o : ordered_) {
        if (!o->active_in_hierarchy_ || !o->mask) continue;
        // Clips and mask ranges are pushed together, so one index serves both; clip_for relies on
        // this.
        out.clips.push_back(box_bounds(o->world_cache_, {0, 0}, o->mask->size));
        mask_ranges_.emplace_back(o->mask->back_order, o->mask->front_order);
    }
    auto clip_for = [&](int order) {
        // The back order is excluded and the front order included: a mask from 2 to 5 covers 3, 4
        // and 5. Where masks overlap, the first in hierarchy order wins.
        for (size_t i = 0; i < mask_ranges_.size(); ++i)
            if (order > mask_ranges_[i].first && order <= mask_ranges_[i].second) return static_cast<int>(i);
        return -1;
    };

    // What a script's change of a sprite's order carries to the parts below
    // it, per hierarchy index (parents come before their children).
    order_carry_.assign(ordered_.size(), 0);
    for (size_t i = 0; i < ordered_.size(); ++i) {
        Object* o = ordered_[i];
        if (!o->active_in_hierarchy_) {
            // Jumps to the last object of the inactive subtree, and the loop's increment steps
            // past it. The carries skipped stay 0 and are not read, since the children are skipped
            // too.
            i = subtree_end_[i] - 1;
            continue;
        }
        const int inherited = order_parent_[i] >= 0 ? order_carry_[static_cast<size_t>(order_parent_[i])] : 0;
        const int carry = inherited + o->order_shift();
        order_carry_[i] = carry;
        const Affine& m = o->world_cache_;
        if (o->sprite && o->sprite->visible && !o->sprite->image.empty()) {
            Sprite& s = *o->sprite;
            DrawItem d;
            d.kind = DrawItem::Sprite;
            d.image = resolve_image(s.image, s.image_id);
            d.transform = sized(m, s.size);
            d.color = with_alpha(s.color, s.material_alpha);
            d.object = o;
            // The sprite takes only the inherited shift, the other parts also the object's own.
            // With 2 inherited and a shift of 3, the sprite moves by 2, the image and text by 5,
            // and the children inherit 5.
            d.sorting_order = s.sorting_order + inherited;
            if (s.mask != MaskInteraction::None) {
                // The mask is chosen by the shifted order, so a carried shift can move a sprite
                // into or out of a mask's range.
                d.clip = clip_for(d.sorting_order);
                d.clip_outside = d.clip >= 0 && s.mask == MaskInteraction::VisibleOutside;
            }
            if (d.color.a > 0) draw_scratch_.push_back(d);
        }
        if (o->image) {
            Image& im = *o->image;
            DrawItem d;
            d.kind = DrawItem::Image;
            d.image = resolve_image(im.image, im.image_id);
            // The id has to be resolved first, because the fit looks up the picture's size by it.
            d.transform = sized(m, im.fit ? fitted(o->rect_size, image(d.image)) : o->rect_size);
            d.color = im.color;
            d.object = o;
            d.sorting_order = im.sorting_order + carry;
            if (im.mask != MaskInteraction::None) {
                d.clip = clip_for(d.sorting_order);
                d.clip_outside = d.clip >= 0 && im.mask == MaskInteraction::VisibleOutside;
            }
            if (d.color.a > 0) draw_scratch_.push_back(d);
        }
        // A negative texture must not get through: on a RawImage item, image -1 means a plain
        // quad.
        if (o->raw_image && o->raw_image->texture >= 0) {
            RawImage& r = *o->raw_image;
            DrawItem d;
            d.kind = DrawItem::RawImage;
            d.image = r.texture;
            d.transform = sized(m, o->rect_size);
            d.color = r.color;
            d.object = o;
            d.sorting_order = r.sorting_order + carry;
            if (d.color.a > 0) draw_scratch_.push_back(d);
        }
        if (o->text && !o->text->text.empty()) {
            Text& t = *o->text;
            DrawItem d;
            d.kind = DrawItem::Text;
            d.transform = sized(m, o->rect_size);
            d.color = t.color;
            d.object = o;
            d.sorting_order = t.sorting_order + carry;
            // Points at the object's own string, so the list must be used before that text is
            // changed or destroyed.
            d.text = &t.text;
            // The root of the determinant is the transform's average scale: 2 across by 8 up gives
            // 4.
            d.font_size = (t.fit ? fitted_font(t, o->rect_size) : t.font_size) *
                          std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
            d.align = static_cast<int>(t.align);
            d.unwrapped = t.fit;
            if (d.color.a > 0) draw_scratch_.push_back(d);
        }
        if (o->particles && o->particles->playing) emit_particles(o, carry);
    }
    emit_overlays();
    // Each outline as four thin plain quads, above everything else.
    if (time_ <= outlines_until_) {
        const float t = 0.04f;  // world units
        for (const Rect& r : outlines_) {
            // Each band is 2t thick and centred on the rect's edge. The top and bottom ones run t
            // past the sides to fill the corners.
            const Rect edges[4] = {{r.min_x - t, r.max_y - t, r.max_x + t, r.max_y + t},
                                   {r.min_x - t, r.min_y - t, r.max_x + t, r.min_y + t},
                                   {r.min_x - t, r.min_y, r.min_x + t, r.max_y},
                                   {r.max_x - t, r.min_y, r.max_x + t, r.max_y}};
            for (const Rect& e : edges) push_overlay_quad(e, outline_color_);
        }
    }
    // Shares its sorting order with the outlines above, so being emitted later puts it on top of
    // them.
    emit_focus_outline();
    sort_draw_items(out);
}

void World::emit_overlays() {
    for (const auto& [owner, shapes] : overlays_) {
        if (!owner->active_in_hierarchy_) continue;
        const Affine& m = owner->world_cache_;
        const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        for (const OverlayShape& s : shapes) {
            if (s.color.a <= 0) continue;
            DrawItem d;
            // Shapes are given in the owner's space, so they move, turn and scale with it.
            d.transform = m * Affine::trs(s.center, s.angle, s.size);
            d.color = s.color;
            d.sorting_order = s.sorting_order;
            d.object = owner;
            d.overlay = true;  // marks drawn over the owner on purpose, which no readability rule looks at
            if (s.kind == OverlayShape::Text) {
                if (s.text.empty()) continue;
                d.kind = DrawItem::Text;
                d.text = &s.text;
                d.font_size = s.font_size * scale;
            } else {
                d.kind = DrawItem::RawImage;  // image -1: a plain quad of the colour
                d.image = -1;
            }
            draw_scratch_.push_back(d);
        }
    }
}

// Replaces the owner's whole set of shapes; an empty list or a dead owner removes it.
void World::set_overlay(const Object* owner, std::vector<OverlayShape> shapes) {
    auto it =
        std::find_if(overlays_.begin(), overlays_.end(), [&](const auto& e) { return e.first == owner; });
    if (shapes.empty() || !alive(owner)) {
        if (it != overlays_.end()) overlays_.erase(it);
        return;
    }
    // Replacing in place keeps the owner's position in the list, which decides who is drawn on top
    // at equal sorting orders.
    if (it != overlays_.end())
        it->second = std::move(shapes);
    else
        overlays_.emplace_back(owner, std::move(shapes));
}

const std::vector<OverlayShape>* World::overlay(const Object* owner) const {
    for (const auto& e : overlays_)
        if (e.first == owner) return &e.second;
    return nullptr;
}

// Lists the images under the roots named by the callback, inactive objects included. Items go
// straight to `out`, unsorted and without colour, clip or owner.
void World::build_upcoming_list(DrawList& out) {
    out.clear_all();
    if (!upcoming_) return;
    upcoming_roots_.clear();
    upcoming_(*this, upcoming_roots_);
    if (upcoming_roots_.empty()) return;
    // The callback is handed the world and may change the hierarchy, so the order is refreshed
    // after it has run.
    refresh_order();
    for (const Object* root : upcoming_roots_) {
        // The checks run from null to dead to index range, so the last one can safely compare the
        // slot with the root.
        if (!root || !root->alive() || root->hierarchy_order_ < 0 ||
            static_cast<size_t>(root->hierarchy_order_) >= ordered_.size() ||
            ordered_[static_cast<size_t>(root->hierarchy_order_)] != root)
            continue;  // a template or an object being destroyed
        // The transforms from the top: an inactive subtree's are not kept up to date.
        upcoming_chain_.clear();
        for (Object* p = root->parent_; p; p = p->parent_) upcoming_chain_.push_back(p);
        // The chain was gathered from the parent upwards, so it is walked backwards to refresh
        // ancestors before descendants.
        for (size_t k = upcoming_chain_.size(); k-- > 0;) upcoming_chain_[k]->refresh_world_cache();
        const size_t first = static_cast<size_t>(root->hierarchy_order_);
        for (size_t i = first; i < subtree_end_[first]; ++i) {
            Object* o = ordered_[i];
            o->refresh_world_cache();
            const Affine& m = o->world_cache_;
            if (o->sprite && !o->sprite->image.empty()) {
                DrawItem d;
                d.kind = DrawItem::Sprite;
                // Unlike resolve_image, this neither stores the id nor marks the image as loaded.
                d.image = o->sprite->image_id >= 0 ? o->sprite->image_id : image_id(o->sprite->image);
                d.transform = sized(m, o->sprite->size);
                d.sorting_order = o->sprite->sorting_order;
                if (d.image >= 0) out.items.push_back(d);
            }
            if (o->image && !o->image->image.empty()) {
                DrawItem d;
                d.kind = DrawItem::Image;
                d.image = o->image->image_id >= 0 ? o->image->image_id : image_id(o->image->image);
                d.transform = sized(m, o->rect_size);
                d.sorting_order = o->image->sorting_order;
                if (d.image >= 0) out.items.push_back(d);
            }
        }
    }
    // The active ones are drawn from their caches this frame; leave them as
    // the frame's own pass made them.
    update_transforms();
}

void World::show_outlines(std::vector<Rect> rects, double until, Color color) {
    outlines_ = std::move(rects);
    outlines_until_ = until;
    outline_color_ = color;
}

// --- resources ----------------------------------------------------------------------------

int World::add_image(const std::string& name, const std::string& path, int width, int height) {
    auto it = image_index_.find(name);
    if (it != image_index_.end()) {
        // A known name is updated in place and keeps its id, so ids already stored in sprites and
        // images stay valid.
        ImageResource& r = images_[static_cast<size_t>(it->second)];
        r.path = path;
        r.width = width;
        r.height = height;
        r.loaded = true;
        return it->second;
    }
    int id = static_cast<int>(images_.size());
    images_.push_back(ImageResource{name, path, width, height, true});
    image_index_.emplace(name, id);
    return id;
}

int World::image_id(std::string_view name) const {
    auto it = image_index_.find(name);
    return it == image_index_.end() ? -1 : it->second;
}

const World::ImageResource* World::image(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= images_.size()) return nullptr;
    return &images_[static_cast<size_t>(id)];
}

void World::unload_image(std::string_view name) {
    int id = image_id(name);
    // Only the flag changes. The entry stays, because ids are positions in this list.
    if (id >= 0) images_[static_cast<size_t>(id)].loaded = false;
}

int World::add_sound(const std::string& name, const std::string& path) {
    // The audio service loads the sound on every call, even for a known name. Without a service
    // the sound is still registered, with id -1.
    int audio_id = services_.audio ? services_.audio->load(name, path) : -1;
    auto it = sound_index_.find(name);
    if (it != sound_index_.end()) {
        SoundResource& r = sounds_[static_cast<size_t>(it->second)];
        r.path = path;
        r.id = audio_id;
        return it->second;
    }
    int index = static_cast<int>(sounds_.size());
    sounds_.push_back(SoundResource{name, path, audio_id});
    sound_index_.emplace(name, index);
    // The result is the position in the sound list, not the audio service's id.
    return index;
}

const World::SoundResource* World::sound(std::string_view name) const {
    auto it = sound_index_.find(name);
    return it == sound_index_.end() ? nullptr : &sounds_[static_cast<size_t>(it->second)];
}

void World::push_overlay_quad(const Rect& e, Color color) {
    DrawItem d;
    d.kind = DrawItem::RawImage;  // image -1: a plain quad of the colour
    d.image = -1;
    // The unit quad is centred on its origin, so the rect's size goes on the diagonal and its
    // centre in the translation.
    d.transform = {e.width(), 0, 0, e.height(), e.center().x, e.center().y};
    d.color = color;
    d.sorting_order = 1 << 30;
    d.overlay = true;
    draw_scratch_.push_back(d);
}

}  // namespace eng
