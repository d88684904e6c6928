// Scene objects and their optional parts.
//
// An Object is a node of the one scene: a name, an active flag, a parent with
// ordered children, a local transform and a handful of optional parts (sprite,
// collider, text, ...). Parts are plain structs; the World reads them each
// frame to route input, find overlaps and build the draw list.
//
// Objects are owned by their World. A destroyed object is detached at the end
// of the frame and keeps its memory until the World goes away, so a pointer a
// script still holds stays safe to test with alive().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "math.h"

namespace eng {

class World;
class Script;
class Object;

inline constexpr int kNoSceneOrder = -2147483647 - 1;

// How a sprite or an image reacts to sprite masks whose sorting range covers it.
enum class MaskInteraction { None, VisibleInside, VisibleOutside };

struct Sprite {
    std::string image;  // resource name; "" draws nothing
    int image_id = -1;  // resolved by the World from `image`
    Vec2 size{1, 1};    // local size in units (image pixels / 100 unless the scene sets it)
    Color color{};
    float material_alpha = 1;  // multiplies color.a; faded separately by tweens
    int sorting_order = 0;
    // The order the scene file gave the sprite (kNoSceneOrder for one made by
    // code). A script that moves sorting_order away from it moves everything
    // drawn below the object by the same amount, so a piece's labels stay
    // with the piece when a puzzle raises or lowers it.
    int scene_order = kNoSceneOrder;
    bool visible = true;  // the renderer's own enabled flag
    MaskInteraction mask = MaskInteraction::None;
};

struct BoxCollider {
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    bool enabled = true;
    bool overlap_only = false;  // reports overlaps, never blocks
    // A "body" collider is one that moves: overlaps are only looked for between
    // a body and the other colliders, which keeps the pair test small.
    bool body = false;
};

enum class TextAlign { Left, Center, Right };

struct Text {
    std::string text;
    float font_size = 32;  // local units
    Color color{0, 0, 0, 1};
    TextAlign align = TextAlign::Center;
    int sorting_order = 0;
    // Drawn smaller where needed so that each line fits the rect's width
    // unwrapped, and the lines its height (a name from a feed, of any length).
    bool fit = false;
};

struct Image {
    std::string image;
    int image_id = -1;
    Color color{};
    int sorting_order = 0;
    MaskInteraction mask = MaskInteraction::None;
    // Drawn as large as fits the rect keeping the picture's shape, centred,
    // instead of stretched over the rect.
    bool fit = false;
};

// Shows a texture made at run time (a screen capture); size is the object's rect.
struct RawImage {
    int texture = -1;  // backend texture handle, -1 for none
    int texture_width = 0, texture_height = 0;
    Color color{};
    int sorting_order = 0;
};

// A listener set in the scene: call `method` on the `script` of `target`.
struct ClickListener {
    Object* target = nullptr;
    std::string script;
    std::string method;
};

struct Button {
    std::vector<ClickListener> on_click;
    std::vector<std::function<void()>> callbacks;  // added by code
    bool interactable = true;
};

struct ScrollBar {
    float value = 0;  // 0..1
};

// Rectangular sprite mask: sprites and images with a mask interaction whose
// sorting order lies in (back_order, front_order] are clipped to the mask's
// world bounds.
struct SpriteMask {
    Vec2 size{1, 1};
    int front_order = 0;
    int back_order = -1;
};

// A keyframed clip played on the object. Each track animates one property.
enum class AnimProperty { LocalPosition, LocalScale, LocalRotation, Alpha, Active };
struct AnimKey {
    float time = 0;
    Vec3 value{};
};
struct AnimTrack {
    AnimProperty property = AnimProperty::LocalScale;
    std::string child;  // "" animates the object itself, otherwise a child path
    std::vector<AnimKey> keys;
};
struct Animation {
    std::string clip;  // clip name, informative
    std::vector<AnimTrack> tracks;
    float length = 0;  // seconds, last key time
    bool play_on_start = false;
    bool playing = false;
    float time = 0;
};

// Every particle of a playing effect is drawn each frame; a scene asks for at
// most this many in one effect.
inline constexpr int kMaxParticleCount = 1000;

struct ParticleEffect {
    std::string image;
    int image_id = -1;
    Color color{1, 1, 1, 1};
    int count = 12;
    float lifetime = 0.8f;
    float speed = 1.5f;       // units per second
    float start_size = 0.2f;  // units
    bool playing = false;
    double started_at = 0;  // world time of the last play
    uint32_t seed = 0;      // per play, so a burst looks the same in every backend
    int plays = 0;          // how many times play() was called
    int sorting_order = 0;
};

struct AudioPlayer {
    std::string clip;  // sound resource name
    int sound_id = -1;
    int player = -1;  // the audio backend's player, made when first needed; never shared by copies
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

// The parts an object can carry: at most one of each, any number of audio
// players. Object derives from this, so code writes `o->sprite`; the scene
// loader fills one before the object exists.
struct ObjectParts {
    std::unique_ptr<Sprite> sprite;
    std::unique_ptr<BoxCollider> collider;
    std::unique_ptr<Text> text;
    std::unique_ptr<Image> image;
    std::unique_ptr<RawImage> raw_image;
    std::unique_ptr<Button> button;
    std::unique_ptr<ScrollBar> scroll_bar;
    std::unique_ptr<SpriteMask> mask;
    std::unique_ptr<Animation> animation;
    std::unique_ptr<ParticleEffect> particles;
    std::vector<std::unique_ptr<AudioPlayer>> audio;
};

// How the scene file writes a part, and what its schema says of it.
struct PartInfo {
    const char* name;         // the member of an object in the scene file
    const char* help;         // that member's description
    const char* description;  // the part's own description
};

// The table of the parts: calls f(info, member) for each, `member` a pointer
// to the ObjectParts member. Everything that goes over all parts (the scene
// loader's check, its build, the template copy, the scene schema) walks this
// table, so a new part is added here and in ObjectParts only. The order is
// the order the loader reads them in: the sprite before the collider, whose
// size defaults to the sprite's.
template <class F>
constexpr void for_each_part(F&& f) {
    f(PartInfo{"sprite", "A sprite drawn at the object.", "A sprite."}, &ObjectParts::sprite);
    f(PartInfo{"collider", "A 2D box collider: pointer input and overlaps.", "A 2D box collider."},
      &ObjectParts::collider);
    f(PartInfo{"text", "A UI text.", "A UI text."}, &ObjectParts::text);
    f(PartInfo{"image", "A UI image filling the rect.", "A UI image."}, &ObjectParts::image);
    f(PartInfo{"raw_image", "A UI image showing a texture made at run time.",
               "A UI image showing a texture made at run time."},
      &ObjectParts::raw_image);
    f(PartInfo{"button", "A UI button.", "A UI button."}, &ObjectParts::button);
    f(PartInfo{"scroll_bar", "A scroll bar.", "A scroll bar."}, &ObjectParts::scroll_bar);
    f(PartInfo{"mask", "A rectangular sprite mask.", "A rectangular sprite mask."}, &ObjectParts::mask);
    f(PartInfo{"animation", "A keyframed animation clip.", "A keyframed animation clip."},
      &ObjectParts::animation);
    f(PartInfo{"particles", "A particle burst.", "A particle burst."}, &ObjectParts::particles);
    f(PartInfo{"audio", "Audio players.", "An audio player."}, &ObjectParts::audio);
}

class Object : public ObjectParts {
public:
    Object(World& world, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    World& world() const { return *world_; }
    uint32_t id() const { return id_; }

    // --- activation -------------------------------------------------------
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Switches the object; the activation and deactivation work of every
    // script that changes state runs before this call returns.
    void set_active(bool on);
    bool alive() const { return !destroyed_; }
    bool destroy_pending() const { return destroy_pending_; }

    // --- hierarchy --------------------------------------------------------
    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    int child_count() const { return static_cast<int>(children_.size()); }
    Object* child(int index) const;  // nullptr when out of range
    int sibling_index() const;
    Object* root();
    // Direct child by name, or a slash-separated path ("i_btn/ipanel_down").
    Object* find(std::string_view path) const;
    void set_parent(Object* parent, bool keep_world_position = false);
    void set_sibling_index(int index);
    // "Canvas/inventory/Boxes": the names from the root down.
    std::string path() const;

    // --- transform --------------------------------------------------------
    Vec3 local_position{};
    Vec3 local_scale{1, 1, 1};
    Vec3 local_rotation{};  // degrees; only z turns the drawing
    Vec2 rect_size{0, 0};   // size of UI elements (image, raw image, text) in local units

private:
    // world_cache_ from the parent's (already refreshed) one; the common case
    // of no rotation anywhere on the way up costs a handful of multiplies.
    void refresh_world_cache() {
        const Object* p = parent_;
        const float sx = local_scale.x, sy = local_scale.y, px = local_position.x, py = local_position.y;
        if (local_rotation.z == 0) {
            if (!p) {
                world_cache_ = {sx, 0, 0, sy, px, py};
                return;
            }
            const Affine& m = p->world_cache_;
            if (m.b == 0 && m.c == 0) {
                world_cache_ = {m.a * sx, 0, 0, m.d * sy, m.a * px + m.tx, m.d * py + m.ty};
                return;
            }
            world_cache_ = m * Affine{sx, 0, 0, sy, px, py};
            return;
        }
        Affine local = local_matrix();
        world_cache_ = p ? p->world_cache_ * local : local;
    }

    // What every frame reads, kept next to the transform and the parts so a
    // pass over the scene touches few cache lines per object.
    Affine world_cache_{};  // refreshed each frame before hit tests and drawing
    Object* parent_ = nullptr;
    int hierarchy_order_ = 0;  // depth-first index, refreshed when the tree changes
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool in_scene_ = false;  // false for templates kept outside the scene
    bool in_body_ = false;   // moves with a body collider or the pressed object (World::refresh_parts)
    bool destroy_pending_ = false;
    bool destroyed_ = false;
    bool dying_ = false;  // being destroyed at the end of the frame: stays inactive

public:
    Affine local_matrix() const {
        if (local_rotation.z == 0)
            return {local_scale.x, 0, 0, local_scale.y, local_position.x, local_position.y};
        return Affine::trs(local_position.xy(), local_rotation.z, local_scale.xy());
    }
    Affine world_matrix() const;
    Vec3 world_position() const;
    void set_world_position(Vec3 p);
    Vec3 lossy_scale() const;
    float world_rotation() const;

    // --- parts: the members of ObjectParts (o->sprite, o->collider, ...) ---------

    std::string name;
    std::string tag;
    // The name a player reads for the object ("the great clock"); "" when the
    // scene gives none.
    std::string title;
    // How the object works, in a player's words, for a puzzle: what its
    // controls do and where its clue is found ("Each brass button turns the
    // four gears of its ring one place..."); "" when the scene gives none.
    std::string rule;

    // Returns the existing one when present; a new one takes the size of the
    // sprite (or of the rect for UI parts).
    BoxCollider& add_collider();
    bool has_animation() const { return animation && !animation->tracks.empty(); }
    void play_animation();
    // Plays the particle burst at a world position (the object moves there).
    void play_particles();
    // World bounds of the sprite (or of the rect for UI parts); empty rect if none.
    Rect bounds() const;
    // World bounds of the collider.
    Rect collider_bounds() const;
    // The sorting order of the object's first drawn part, as set.
    int sorting_order() const;
    // How far a script has moved the sprite's order from the scene's
    // (0 for an object without a sprite, or one the scene did not make).
    int order_shift() const {
        return sprite && sprite->scene_order != kNoSceneOrder ? sprite->sorting_order - sprite->scene_order
                                                              : 0;
    }
    // The order its first part is drawn and hit at: its own plus the shifts
    // of its ancestors.
    int drawn_order() const;

    // --- scripts ------------------------------------------------------------
    const std::vector<std::unique_ptr<Script>>& scripts() const { return scripts_; }
    template <class T>
    T* get() const {
        for (auto& s : scripts_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    template <class T>
    T* add() {
        auto s = std::make_unique<T>();
        T* raw = s.get();
        attach_script(std::move(s));
        return raw;
    }
    Script* attach_script(std::unique_ptr<Script> script);
    Script* get_script(std::string_view type_name) const;

private:
    friend class World;
    World* world_;
    uint32_t id_ = 0;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Script>> scripts_;
};

inline bool alive(const Object* o) { return o && o->alive(); }

}  // namespace eng
