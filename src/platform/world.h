// The World: one running scene with its objects, clock, input routing,
// overlap events, delayed calls, timed routines and tweens.
//
// A frame (step) runs, in order:
//   1. first-frame work (on_start) of scripts activated since the last frame
//   2. pointer events: press, drag, release, enter, exit
//   3. per-frame work (on_update) of active scripts, in hierarchy order
//   4. delayed calls that are due
//   5. timed routines
//   6. tweens and animation clips
//   7. overlap begin / end between colliders that moved
//   8. destruction of objects destroyed during the frame
// then the clock advances by the frame time. Nothing in a steady frame
// allocates.
//
// Input (pointer edges, keys) is sampled at the start of step; the canvas is
// scaled to the screen just before the pointer events. A delayed call never
// runs in the frame that scheduled it. A routine first runs in the routines
// phase of the frame it was started in (at the next step when started
// between frames). Scripts activated after the first-frame work of a frame
// start at the beginning of the next one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "draw_list.h"
#include "math.h"
#include "object.h"
#include "routine.h"
#include "script.h"
#include "services.h"
#include "tween.h"

namespace eng {

// Scales the canvas object so that its reference size fits the screen:
// match 0 follows the screen width, 1 the height, values between blend the two.
struct CanvasScaler {
    Object* canvas = nullptr;
    Vec2 reference{1280, 720};
    float match = 0;
};

// Orthographic camera looking at the origin; it always shows `view_height`
// world units from the bottom to the top of the screen.
struct Camera {
    Vec2 screen{1280, 720};  // pixels
    float view_height = 7.2f;
    Vec2 position{0, 0};
    float pixels_per_unit() const { return screen.y / view_height; }
    // Screen pixels have their origin at the top-left corner, y pointing down.
    Vec2 screen_to_world(Vec2 s) const;
    Vec2 world_to_screen(Vec2 w) const;
};

// Keys the World routes. Tab to Backspace move and use the keyboard focus
// (world_focus.cpp); a gamepad's buttons are pressed as these keys.
enum class Key { Escape, Back, Space, Tab, ShiftTab, Left, Right, Up, Down, Enter, Backspace };
constexpr int kKeyCount = 11;

// What the keyboard focus may land on. The game says which objects are
// targets: `group` orders them (the lowest group first: a view's pieces
// before the fixed buttons), -1 for none; `drag` for a thing whose press
// starts a drag (an item, a piece), which Enter picks up and the next Enter
// drops on another target.
struct FocusKind {
    int group = -1;
    bool drag = false;
};
struct FocusArrow {
    bool taken = false;
    Object* press = nullptr;
    Object* focus = nullptr;
};
struct FocusRules {
    std::function<FocusKind(const Object&)> kind;
    // What Backspace presses when nothing is held (the open view's close
    // button); nullptr for nothing.
    std::function<Object*()> back;
    // The open view over the room, or a menu opened beside it (nullptr for
    // none). When it opens, its first piece takes the focus (the thing that
    // had it gets it back once the view's pieces go). A place to drop a held
    // thing on in it is focused even where the view's backdrop (a collider
    // no press acts on) lies in front of it, as the drop reaches it by overlap.
    std::function<Object*()> view;
    // An arrow the open view takes for itself instead of moving the focus
    // (a carousel pages with left and right): `taken` keeps the arrow from
    // the focus; `press` is clicked as Enter clicks (nothing when null), and
    // `focus` takes the focus (it stays when null; one not yet on the screen,
    // a page still gliding in, takes it as soon as it is). Unset, or not
    // taken: the arrow moves the focus.
    std::function<FocusArrow(Key arrow, const Object* focused)> arrow;
};

// A shape a script draws over its own object without scene objects of its
// own (the marks of what a puzzle's control will do): a plain box of one
// colour turned by `angle` degrees, or a line of text, in the owner's local
// units, so it follows the owner's moves and the canvas's scale.
struct OverlayShape {
    enum Kind { Box, Text } kind = Box;
    Vec2 center{}, size{};
    float angle = 0;  // degrees
    Color color{};
    int sorting_order = 0;
    std::string text;     // Text
    float font_size = 0;  // Text: local units
};

struct PointerState {
    Vec2 screen{};      // pixels
    Vec2 world{};       // world units
    bool held = false;  // button or first finger is down
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
};

class World {
public:
    World(Services& services, const ScriptRegistry& registry);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Services& services() const { return services_; }
    Log& log() const { return services_.log; }
    const ScriptRegistry& registry() const { return registry_; }
    Tweens& tweens() { return *tweens_; }
    Camera& camera() { return camera_; }
    CanvasScaler& canvas_scaler() { return scaler_; }
    std::mt19937& random() { return rng_; }
    // Uniform integer in [lo, hi).
    int random_range(int lo, int hi);
    float random_range(float lo, float hi);

    // --- objects ----------------------------------------------------------------
    // A new scene object at the root (active, not yet started).
    Object* create(std::string name, Object* parent = nullptr);
    // A template: kept outside the scene, never active, only copied.
    Object* create_template(std::string name);
    Object* find_template(std::string_view name) const;
    // Deep copy of `original` (with its scripts and their settings) under `parent`.
    Object* instantiate(const Object* original, Object* parent);
    // Destroys at the end of the frame (the object and its subtree).
    void destroy(Object* o);
    const std::vector<Object*>& roots() const { return roots_; }
    // Every object and template the World holds (destroyed ones until the frame ends).
    size_t object_count() const { return objects_.size(); }
    // First root object with this name, or a path from the roots ("Canvas/inventory/Boxes").
    Object* find(std::string_view path) const;
    // First object anywhere in the scene with this name (depth-first).
    Object* find_anywhere(std::string_view name) const;
    // Every script of type T in the scene, active or not.
    template <class T>
    T* find_script() const {
        for (auto& o : objects_)
            if (o->in_scene_ && o->alive())
                if (auto* s = o->get<T>()) return s;
        return nullptr;
    }

    // After a scene load: creation and activation work of every object active
    // at load, all before any first frame.
    void begin();
    // Removes every object and template at once, running no script event.
    // Only before begin(): the scene loader calls it when a file turns out to
    // be broken after its objects were made, so that the World stays empty.
    // (world_reset.cpp)
    void discard_all_objects();

    // --- frame -------------------------------------------------------------------
    void set_pointer(Vec2 screen, bool held);
    void press_key(Key k);
    void step(float dt);
    bool key_down(Key k) const;  // went down this frame
    const PointerState& pointer() const { return pointer_; }

    // --- keyboard focus (world_focus.cpp) ------------------------------------
    // The focus moves over the objects a press could act on: enabled
    // colliders and buttons the rules name, whose centre is on the screen
    // and not covered by anything in front. Keys are handled at the start of
    // a step; Enter plays a press and release at the focused object's centre
    // (a drop plays a drag there), so a key reaches the game exactly as the
    // pointer does.
    void set_focus_rules(FocusRules rules) { focus_rules_ = std::move(rules); }
    // Every target now, in Tab order: by group, then top left to bottom right.
    std::vector<Object*> focus_targets() const;
    Object* focused() const { return focus_; }
    // Where an arrow key moves the focus from `from` among `targets`
    // (focus_targets()); nullptr when nothing lies that way.
    Object* focus_neighbour(const std::vector<Object*>& targets, const Object* from, Key arrow) const;
    Object* focus_held() const { return focus_held_; }  // picked up by Enter, not yet dropped
    bool focus_shown() const { return focus_shown_; }   // a pointer move hides it until the next key
    // Pointer events a key still has to play (a click takes two frames, a drop more).
    bool focus_busy() const { return !synthetic_.empty(); }
    double time() const { return time_; }
    float delta_time() const { return dt_; }
    uint64_t frame() const { return frame_; }

    // --- physics queries ----------------------------------------------------
    // Front-most enabled collider at a world point (sorting order, then
    // hierarchy order). A button without a collider counts with its rect.
    // Overlaps are looked for between bodies (a collider marked `body`, the
    // colliders below it, and the pressed object with its children) and every
    // other collider, for pairs where at least one is overlap-only.
    Object* collider_at(Vec2 world_point) const;
    // Whether a world point lies in the canvas's letter-box (always, without a
    // canvas): the pointer presses nothing outside it, where nothing is drawn.
    bool in_view(Vec2 world_point) const;
    Object* pressed_object() const { return pressed_; }
    Object* hovered_object() const { return hovered_; }
    // What the player points at: the focused object while its outline shows
    // (a key moved it last), else the one under the pointer. A control that
    // shows what it will do when hovered asks this, so a keyboard or gamepad
    // player sees the same; the pointer's enter and exit events are unchanged.
    Object* pointed_object() const;

    // --- drawing -----------------------------------------------------------------
    void build_draw_list(DrawList& out);
    // The subtrees the game may show next (the room the player is in with
    // what it hides, the rooms and views one step away), most wanted first,
    // so a backend can prepare their images ahead. The game sets it; by
    // default nothing is named.
    using UpcomingFn = std::function<void(const World&, std::vector<const Object*>&)>;
    void set_upcoming(UpcomingFn fn) { upcoming_ = std::move(fn); }
    // The sprites and images those subtrees would draw, where they stand now,
    // whatever their own and their children's active flags and alpha say; in
    // the game's order, not sorted. Empty without a game hook.
    void build_upcoming_list(DrawList& out);
    // Outlines of world rectangles drawn above everything until the World's
    // time passes `until` (the hotspot reveal); an empty list draws none.
    void show_outlines(std::vector<Rect> rects, double until, Color color = {1.0f, 0.85f, 0.2f, 1});
    const std::vector<Rect>& outlines() const { return outlines_; }
    double outlines_until() const { return outlines_until_; }
    // Shapes drawn over `owner` while it is active in the hierarchy, until
    // they are replaced, cleared (an empty list) or the owner is destroyed.
    void set_overlay(const Object* owner, std::vector<OverlayShape> shapes);
    // The shapes set for `owner`, nullptr when none.
    const std::vector<OverlayShape>* overlay(const Object* owner) const;

    // --- resources ---------------------------------------------------------------
    struct ImageResource {
        std::string name, path;
        int width = 0, height = 0;  // pixels
        bool loaded = true;         // false after unload_image, until used again
    };
    int add_image(const std::string& name, const std::string& path, int width, int height);
    int image_id(std::string_view name) const;
    const ImageResource* image(int id) const;
    const std::vector<ImageResource>& images() const { return images_; }
    void unload_image(std::string_view name);
    struct SoundResource {
        std::string name, path;
        int id = -1;  // audio backend id
    };
    int add_sound(const std::string& name, const std::string& path);
    const SoundResource* sound(std::string_view name) const;
    void set_asset_root(std::string root) { asset_root_ = std::move(root); }
    const std::string& asset_root() const { return asset_root_; }

    // --- used by Script and Object --------------------------------------------
    void schedule(Script* s, std::string_view method, float delay, float period);
    void cancel(Script* s, std::string_view method);  // "" cancels all of the script's calls
    bool scheduled(const Script* s, std::string_view method) const;
    void start_routine(Script* s, Routine r);
    void stop_routines(Script* s);
    void on_attached(Object* o, Script* s);
    void hierarchy_changed(Object* o);

    // Per-world storage for what a game keeps in static fields, so each World
    // (and each test) starts fresh: world.statics<Title_statics>().alert_display.
    template <class T>
    T& statics() {
        auto& slot = statics_[std::type_index(typeid(T))];
        if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

private:
    friend class Object;
    struct DelayedCall {
        Script* script;
        const std::function<void(Script&)>* fn;
        const char* name;  // points into the type table
        double due;
        float period;  // 0 for a single call
        uint64_t seq;
        uint64_t scheduled_frame;
    };
    struct RunningRoutine {
        Script* script;  // nullptr once ended
        Routine routine;
        double resume_at;     // -1 before its first run; the end of a wait_seconds
        uint64_t not_before;  // first frame it may resume in
    };
    struct OverlapPair {
        Object* a;
        Object* b;
        uint64_t seen_frame;
        bool begun;  // begin events sent; an end event only follows a begin
    };

    void refresh_active(Object* o, bool parent_active);
    void update_transforms();
    void update_collider_transforms();
    void dispatch_pointer();
    void run_starts();
    void run_updates();
    void run_delayed_calls();
    void run_routines();
    void run_animations(float dt);
    void run_overlaps();
    void flush_destroyed();
    // Helpers of the above (world.cpp, world_input.cpp, world_draw.cpp).
    Object* new_object(std::string name);
    void apply_activation(Object* root);
    void refresh_order();
    void refresh_parts();  // also brings every world transform and collider rect up to date
    void refresh_collider_rects();
    void sample_input();
    void apply_canvas_scaler();
    Object* hit_test(Vec2 world_point, bool cached) const;
    void send_click(Object* o);
    void mark_pair(Object* a, Object* b);
    void end_pairs_of(Object* o);
    void fire_overlap(Object* a, Object* b, bool begin);
    void destroy_now(Object* o);
    void apply_animation(Object* o, Animation& a, float t);
    void emit_particles(const Object* o, int carry);
    void emit_overlays();
    int resolve_image(const std::string& name, int& id);
    void sort_draw_items(DrawList& out);
    void reconcile(Script* s);
    void collect_subtree(Object* o, std::vector<Object*>& out) const;
    Object* copy_tree(const Object* src, Object* parent, std::vector<std::pair<const Object*, Object*>>& map);
    void send_pointer(Object* o, void (Script::*event)());
    // Where a press reaches the object: its collider, else its sprite, else its rect.
    static Rect press_rect(const Object& o);
    void run_focus_keys();
    bool focus_target_ok(const Object* o, FocusKind* kind) const;
    void focus_revalidate();
    void focus_follow_view(const Object* before);
    Object* focus_view_first(const Object* view, const Object* besides) const;
    void focus_move(Key k);
    bool focus_arrow(Key k);
    void focus_click(const Object* o);
    void focus_enter();
    void focus_backspace();
    void set_focus(Object* o);
    void emit_focus_outline();
    // A plain quad of `color` over everything (the reveal's and the focus's
    // outlines are four of them), added to the frame's draw items.
    void push_overlay_quad(const Rect& e, Color color);

    Services& services_;
    const ScriptRegistry& registry_;
    std::unique_ptr<Tweens> tweens_;
    Camera camera_;
    CanvasScaler scaler_;
    std::mt19937 rng_;

    // Every object ever made, in creation order. Objects live side by side in
    // blocks so the per-frame passes read memory in order.
    std::vector<Object*> objects_;
    std::vector<std::unique_ptr<unsigned char[]>> object_blocks_;
    size_t block_used_ = 0;  // objects made in the last block
    void delete_all_objects();
    std::vector<Object*> roots_;
    std::vector<Object*> templates_;
    std::vector<Object*> to_destroy_;
    std::vector<Script*> start_queue_;
    std::vector<Object*> ordered_;  // scene objects in hierarchy order, refreshed when the tree changes
    bool order_dirty_ = true;
    std::vector<uint32_t> subtree_end_;    // per hierarchy index: the index after its subtree
    std::vector<int32_t> order_parent_;    // per hierarchy index: the parent's, -1 for a root
    std::vector<uint8_t> collider_below_;  // per hierarchy index: a listed collider in its subtree
    std::vector<Script*> update_list_;
    std::vector<DelayedCall> calls_;
    std::vector<RunningRoutine> routines_;
    std::vector<OverlapPair> overlaps_;
    std::vector<Object*> colliders_;  // enabled colliders of active scene objects, in hierarchy order
    std::vector<uint32_t> bodies_;    // indices into colliders_ of the moving ones
    std::unordered_map<std::type_index, std::shared_ptr<void>> statics_;

    UpcomingFn upcoming_;
    std::vector<const Object*> upcoming_roots_;
    std::vector<Object*> upcoming_chain_;

    std::vector<ImageResource> images_;
    std::vector<SoundResource> sounds_;
    std::string asset_root_;

    PointerState pointer_;
    bool pointer_held_raw_ = false;
    Vec2 pointer_screen_raw_{};
    std::vector<Rect> outlines_;
    double outlines_until_ = 0;
    Color outline_color_{};
    std::vector<std::pair<const Object*, std::vector<OverlayShape>>> overlays_;
    bool keys_pending_[kKeyCount] = {};
    bool keys_down_[kKeyCount] = {};
    FocusRules focus_rules_;
    Object* focus_ = nullptr;
    Object* focus_held_ = nullptr;
    bool focus_shown_ = false;
    Object* focus_view_ = nullptr;      // the open view as the rules last named it
    int focus_view_wait_ = 0;           // frames left to look for its first piece
    int focus_view_settle_ = 0;         // frames left to keep the focus on its first piece
    bool focus_fallback_ = false;       // the focus fell to the first target when its own was covered
    Object* focus_pending_ = nullptr;   // an arrow rule's focus, taken once it can be focused
    int focus_pending_wait_ = 0;        // frames left to wait for it
    std::vector<Object*> focus_stack_;  // focused objects covered by a view, restored when it closes
    struct SyntheticPointer {
        Vec2 screen;
        bool held;
    };
    std::deque<SyntheticPointer> synthetic_;  // pointer states a key plays, one a frame
    Vec2 real_pointer_{};                     // as the backend last gave it
    bool real_held_ = false;
    bool real_pointer_known_ = false;
    Object* pressed_ = nullptr;
    Object* body_pressed_ = nullptr;  // pressed_ when the in-body flags were worked out
    Object* hovered_ = nullptr;

    double time_ = 0;
    float dt_ = 1.0f / 60;
    uint64_t frame_ = 0;
    uint64_t call_seq_ = 0;
    uint32_t next_id_ = 1;
    bool begun_ = false;
    int building_ = 0;  // > 0 while instantiate builds a copy: no script event runs

    // Frame bookkeeping and scratch space, reused so steady frames do not allocate.
    bool in_step_ = false;
    bool update_dirty_ = true;
    bool parts_dirty_ = true;                              // colliders_, animated_, masks_ need rebuilding
    size_t current_routine_ = SIZE_MAX;                    // index of the routine being resumed
    std::deque<std::vector<Object*>> activation_scratch_;  // one per nesting level of set_active
    size_t activation_depth_ = 0;
    std::vector<Object*> animated_, masks_;  // scene objects with clips or particles, with masks
    std::vector<Object*> begin_scratch_, destroy_scratch_;
    std::vector<uint32_t> due_scratch_;
    std::vector<OverlapPair> ended_scratch_;
    std::vector<Rect> collider_rects_;
    std::vector<uint8_t> meets_any_, meets_trigger_;  // per collider, for the overlap test
    std::vector<uint8_t> collider_flags_;             // kBody, kOverlapOnly, kEnabled per collider
    std::vector<std::pair<int, int>> mask_ranges_;    // (back, front] per clip
    std::vector<DrawItem> draw_scratch_;
    std::vector<int> order_carry_;       // per hierarchy index: the order shift its parts are drawn with
    std::vector<uint32_t> sort_counts_;  // counting sort of draw_scratch_ by sorting order
    std::vector<uint64_t> sort_keys_;    // (sorting order, emission index) of draw_scratch_
    std::map<std::string, int, std::less<>> image_index_, sound_index_;
};

}  // namespace eng
