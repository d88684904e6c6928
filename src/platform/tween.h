// Tweens: animations of an object's position, scale, rotation or alpha over
// time, alone or in sequences, with easing, delays and loops.
//
//   auto& tw = world.tweens();
//   tw.scale(button, {0.9f, 0.9f, 1}, 0.1f);
//   auto seq = tw.sequence();
//   seq.append(tw.move(piece, start, 0)).append(tw.move(piece, home, 0.3f))
//      .join(tw.scale(piece, big, 0.1f)).append_interval(0.2f);
//   tw.fade_sprite(star, 0, 0.4f).ease(eng::Ease::OutQuad).loops(-1, eng::LoopType::Yoyo);
//
// A tween takes its start value when it first runs (after its delay), ends
// exactly on its end value, and is removed when it completes unless it is
// kept alive. A tween whose target object is destroyed ends silently.
// Tweens live in a pool that grows when needed and is reused, so running them
// does not allocate.
//
// Defaults: tweens ease with OutQuad, except shakes and sequences (Linear).
// A tween inside a sequence is driven by the sequence alone: it takes its
// start value when the sequence's playhead first reaches it, its own delay
// and loops count inside the sequence (endless loops play once there), and
// playback calls on its handle (kill, restart, pause, ...) do nothing.
// Callbacks (on_complete, sequence callbacks, value setters) raised while
// tweens advance run after every tween has advanced, in the order raised; a
// callback may create or kill tweens freely. Killing a tween from outside
// runs no callback unless it is completed (kill(true)).
//
// Time is the sum of frame times in float: a position within 0.1 ms of an
// end, a loop boundary or a step of a sequence counts as on it, so a 0.1 s
// tween ends on its 6th frame of 1/60 s and boundaries show exact values.
// Tweens run whether their objects are active or not.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "math.h"

namespace eng {

class Object;
class Tweens;

// clang-format off
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    InElastic, OutElastic, InOutElastic,
};
// clang-format on
constexpr int kEaseCount = static_cast<int>(Ease::InOutElastic) + 1;
// Eased progress for t in 0..1; exactly 0 at 0 and exactly 1 at 1.
float ease(Ease e, float t);
// "Linear", "InQuad", "OutQuad", ... as the enumerators are spelled.
const char* ease_name(Ease e);
// Reads a name written by ease_name; false (and `out` untouched) otherwise.
bool ease_from_name(std::string_view name, Ease& out);
// Every curve with its name, in enumerator order (for scene-file enum fields).
std::vector<std::pair<std::string, Ease>> ease_names();

enum class LoopType { Restart, Yoyo };

struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a tween
    bool valid() const { return generation != 0; }
    friend bool operator==(TweenId a, TweenId b) {
        return a.index == b.index && a.generation == b.generation;
    }
};

// Fluent handle to one tween or sequence. Cheap to copy; a handle to a tween
// that ended does nothing.
class Tween {
public:
    Tween() = default;
    Tween(Tweens* owner, TweenId id) : owner_(owner), id_(id) {}
    TweenId id() const { return id_; }
    bool active() const;   // exists (running, waiting or kept alive)
    bool playing() const;  // exists and not paused or completed

    Tween& ease(Ease e);
    Tween& delay(float seconds);
    // count -1 loops for ever; Yoyo plays back and forth.
    Tween& loops(int count, LoopType type = LoopType::Restart);
    Tween& keep_alive(bool keep = true);
    // Called once when the tween has played all its loops (also by
    // kill(true)); never when it ends because its target was destroyed.
    Tween& on_complete(std::function<void()> fn);
    Tween& relative(bool rel = true);  // end value is added to the start value
    bool completed() const;            // played to its end and kept alive

    // Sequences only.
    Tween& append(Tween t);
    Tween& join(Tween t);  // runs with the last appended tween
    Tween& insert(float at, Tween t);
    // Puts `t` at the start and moves everything else later by its length.
    Tween& prepend(Tween t);
    Tween& append_interval(float seconds);
    Tween& prepend_interval(float seconds);
    // Calls `fn` when the playhead passes this point going forward.
    Tween& append_callback(std::function<void()> fn);
    Tween& insert_callback(float at, std::function<void()> fn);

    // complete: jump to the end value (endless loops: the end of one loop)
    // and call on_complete first.
    void kill(bool complete = false);
    // Back to the start values captured on the first run, then plays again.
    void restart();
    // Plays towards the start; a tween not kept alive is removed there.
    void play_backwards();
    void pause();
    void play();

private:
    friend class Tweens;
    Tweens* owner_ = nullptr;
    TweenId id_{};
};

class Tweens {
public:
    Tweens();
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Local position, whole or one axis.
    Tween move(Object* target, Vec3 to, float duration);
    Tween move_x(Object* target, float to, float duration);
    Tween move_y(Object* target, float to, float duration);
    Tween move_z(Object* target, float to, float duration);
    // World position, whole or one axis (the parents may move meanwhile).
    Tween move_world(Object* target, Vec3 to, float duration);
    Tween move_world_x(Object* target, float to, float duration);
    Tween move_world_y(Object* target, float to, float duration);
    Tween scale(Object* target, Vec3 to, float duration);
    // Local rotation in degrees; `shortest` turns the short way round.
    Tween rotate(Object* target, Vec3 to, float duration, bool shortest = false);
    Tween fade_sprite(Object* target, float to_alpha, float duration);
    Tween fade_material(Object* target, float to_alpha, float duration);
    Tween fade_image(Object* target, float to_alpha, float duration);
    Tween fade_text(Object* target, float to_alpha, float duration);
    // Shakes the local position around where it is and comes back to it.
    Tween shake_position(Object* target, float duration, Vec3 strength, int vibrato = 10,
                         float randomness = 90, bool snapping = false, bool fade_out = true);
    // Any float, through a setter. With an `owner`, the tween ends silently
    // (the setter no longer called) once that object is destroyed, and
    // kill_target(owner) kills it.
    Tween value(float from, float to, float duration, std::function<void(float)> set,
                Object* owner = nullptr);
    Tween sequence();

    // Kills every tween that animates `target` (not those inside sequences
    // unless the sequence itself targets nothing else).
    int kill_target(Object* target, bool complete = false);
    void kill_all();

    // Advances every running tween; the World calls it once a frame.
    void update(float dt);
    // Top-level tweens and sequences that have not completed (paused ones count).
    int running_count() const;
    // Ends tweens of destroyed objects; the World calls it at the end of a frame.
    void forget_target(Object* target);
    // Random source for shakes; the World seeds it so runs repeat.
    void seed(uint32_t s) { rng_ = s ? s : 1; }

private:
    friend class Tween;
    struct Node;
    struct Pending;
    Node* get(TweenId id);
    const Node* get(TweenId id) const;
    Tween make(int kind, Object* target, float duration);
    void advance(Node& n, float dt);
    void set_time(Node& n, float t, bool backwards);
    void release(uint32_t index);
    // Helpers of the above, in tween.cpp.
    void capture(Node& n);
    void apply(Node& n, float progress);
    void move_head(Node& seq, float head);
    void add_child(Node& seq, Tween child, float start);
    void add_callback(TweenId seq, float at, std::function<void()> fn);
    float length(const Node& n) const;
    int loops_of(const Node& n) const;
    void complete_now(uint32_t index);
    void flush();
    uint32_t root_of(uint32_t index) const;
    bool only_targets(const Node& seq, const Object* target) const;

    std::vector<Node> nodes_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> running_;  // top-level tweens, in start order
    std::vector<Pending> pending_;   // callbacks raised while advancing, run by flush()
    size_t flush_pos_ = 0;
    uint64_t serial_ = 0;  // creation counter, so kill_target spares tweens its callbacks create
    uint32_t rng_ = 1;
    bool updating_ = false;
    bool flushing_ = false;
    bool abort_ = false;  // a write found its target destroyed
};

}  // namespace eng
