// Tween pool, timelines and easing.
//
// Every tween, sequence and sequence callback is a Node in one pool. A node
// has a position `pos` on its own timeline: [0, delay) waits, then the body
// plays `loops` times (each `duration` long). A sequence's body moves a
// playhead `head` over its children; each child sits at a start time on the
// sequence's timeline and is set to (head - start) on its own timeline, so
// children are plain nodes that are simply driven by their parent instead of
// by update().
//
// No user code runs while positions are being set: setter values and
// callbacks are queued in `pending_` and run by flush() once every tween has
// advanced, so callbacks can create and kill tweens without invalidating the
// references and loops of the update.
#include "tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "object.h"

namespace eng {

namespace {

// Selects what capture() reads from the target and what apply() writes back. Kinds that animate a
// single number keep it in the x of `to`, `start` and `end`, even when they drive y, z or an
// alpha.
enum Kind : int {
    kMove,
    kMoveX,
    kMoveY,
    kMoveZ,
    kMoveWorld,
    kMoveWorldX,
    kMoveWorldY,
    kScale,
    kRotate,
    kFadeSprite,
    kFadeMaterial,
    kFadeImage,
    kFadeText,
    kShake,
    kValue,
    kSequence,
    kCallback,
};

// Marks a node without a parent, that is, one driven by update() through `running_`.
constexpr uint32_t kNone = 0xffffffffu;
// Frame times are summed in float: positions this close to an end count as
// on it, so a 0.1 s tween ends after exactly 6 frames of 1/60 s.
constexpr float kTimeEps = 1e-4f;
// The length of an endless tween. Taking kTimeEps off infinity still gives infinity, so the end
// test in advance() stays false.
constexpr float kForever = std::numeric_limits<float>::infinity();
constexpr size_t kInitialPool = 256;
// Bounds the work when one frame jumps over many loops of a short sequence; see the loop stepping
// in set_time().
constexpr int kMaxLoopsPerFrame = 16;

// Four parabolas with the same curvature, each meeting the next at height 1. The first reaches
// 7.5625 / 2.75^2 = 1 at t = 1 / 2.75. The second dips to 0.75 and is back at 0.25 + 0.75 = 1 at t
// = 2 / 2.75. The constants depend on each other, so changing one opens a jump between arcs.
float bounce_out(float t) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// Turns `delta` into the equivalent angle in (-180, 180].
float shortest_delta(float delta) {
    // fmod keeps the sign and leaves a value within (-360, 360), so one correction is enough: 350
    // becomes -10, -190 becomes 170, and -180 becomes 180.
    float d = std::fmod(delta, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Times from callers: negative, NaN and infinite ones count as 0.
float time_arg(float t) { return std::isfinite(t) && t > 0 ? t : 0.0f; }

// The state must not be zero, because shifts and xors of zero stay zero. Callers keep the state by
// reference, so each draw moves it on.
uint32_t xorshift(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
// Dropping 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 then gives a value in
// [0, 1) that cannot round up to 1.
float unit_random(uint32_t& s) { return static_cast<float>(xorshift(s) >> 8) / 16777216.0f; }

float pow_int(float x, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

// In, out and in-out forms of t^n.
float power_in(float t, int n) { return pow_int(t, n); }
float power_out(float t, int n) { return 1 - pow_int(1 - t, n); }
float power_in_out(float t, int n) {
    if (t < 0.5f) return pow_int(2 * t, n) / 2;
    return 1 - pow_int(2 - 2 * t, n) / 2;
}

// clang-format off
const char* const kEaseNames[kEaseCount] = {
    "Linear",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InSine", "OutSine", "InOutSine",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
    "InElastic", "OutElastic", "InOutElastic",
};
// clang-format on

}  // namespace

// Maps linear progress to eased progress. The result is exactly 0 or 1 at and beyond the ends, but
// the Back and Elastic curves leave [0, 1] in between, so callers that need a bounded value have
// to clamp it.
float ease(Ease e, float t) {
    // The early returns are needed for exact ends: the InExpo formula, for one, gives 2^-10 rather
    // than 0 at t = 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // c3 is c1 + 1 so that InBack ends on c3 - c1 = 1. In the same way (c2 + 1) - c2 = 1 makes
    // both halves of InOutBack meet at 0.5.
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    const float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return power_in(t, 2);
        case Ease::OutQuad:
            return power_out(t, 2);
        case Ease::InOutQuad:
            return power_in_out(t, 2);
        case Ease::InCubic:
            return power_in(t, 3);
        case Ease::OutCubic:
            return power_out(t, 3);
        case Ease::InOutCubic:
            return power_in_out(t, 3);
        case Ease::InQuart:
            return power_in(t, 4);
        case Ease::OutQuart:
            return power_out(t, 4);
        case Ease::InOutQuart:
            return power_in_out(t, 4);
        case Ease::InQuint:
            return power_in(t, 5);
        case Ease::OutQuint:
            return power_out(t, 5);
        case Ease::InOutQuint:
            return power_in_out(t, 5);
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return (1 - std::cos(kPi * t)) / 2;
        case Ease::InExpo:
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return std::pow(2.0f, 20 * t - 10) / 2;
            return (2 - std::pow(2.0f, 10 - 20 * t)) / 2;
        case Ease::InCirc:
            // The max() in the circular curves keeps a rounding error from handing sqrt a negative
            // number, which would give NaN.
            return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
        case Ease::OutCirc:
            return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
        case Ease::InOutCirc: {
            if (t < 0.5f) return (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2;
            float u = 2 - 2 * t;
            return (std::sqrt(std::max(0.0f, 1 - u * u)) + 1) / 2;
        }
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                float u = 2 * t;
                return u * u * ((c2 + 1) * u - c2) / 2;
            }
            float u = 2 * t - 2;
            return (u * u * ((c2 + 1) * u + c2) + 2) / 2;
        }
        case Ease::InBounce:
            return 1 - bounce_out(1 - t);
        case Ease::OutBounce:
            return bounce_out(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - bounce_out(1 - 2 * t)) / 2 : (1 + bounce_out(2 * t - 1)) / 2;
        case Ease::InElastic:
            return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            if (t < 0.5f) return -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2;
            return std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5) / 2 + 1;
    }
    return t;
}

// Indexes the name table with the enum value, so kEaseNames and Ease must keep the same order. A
// value outside the table reads as "Linear".
const char* ease_name(Ease e) {
    int i = static_cast<int>(e);
    return i >= 0 && i < kEaseCount ? kEaseNames[i] : "Linear";
}

// Exact, case-sensitive lookup by linear search. `out` is written only on a match, so a caller can
// preload it with a default.
bool ease_from_name(std::string_view name, Ease& out) {
    for (int i = 0; i < kEaseCount; ++i)
        if (name == kEaseNames[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

std::vector<std::pair<std::string, Ease>> ease_names() {
    std::vector<std::pair<std::string, Ease>> out;
    out.reserve(kEaseCount);
    for (int i = 0; i < kEaseCount; ++i) out.emplace_back(kEaseNames[i], static_cast<Ease>(i));
    return out;
}

// One pool slot. It is reused after release(), which resets all fields except the generation and
// the capacity of `children`. References to it last only until make() grows the pool, so
// longer-lived links are stored as indices or as index and generation.
struct Tweens::Node {
    struct Child {
        uint32_t index;
        float start;  // on the parent's timeline
    };

    // --- identity
    uint32_t generation = 1;
    bool in_use = false;
    int kind = kMove;
    Object* target = nullptr;
    // Index of the sequence that drives this node. A node with a parent is not in `running_`.
    uint32_t parent = kNone;
    // Creation order across the whole pool. kill_target() uses it to leave alone tweens created
    // while it is running.
    uint64_t serial = 0;

    // --- settings
    float duration = 0;  // one loop; for a sequence, the length of its timeline
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1 endless
    LoopType loop_type = LoopType::Restart;
    bool keep_alive = false;
    bool relative = false;
    bool shortest = false;
    Vec3 to{};  // as given; scalars use x
    std::function<void()> on_complete;
    std::function<void(float)> setter;

    // shake
    Vec3 strength{};
    int vibrato = 10;
    float randomness = 90;
    bool snapping = false;
    bool fade_out = true;
    uint32_t shake_seed = 1;

    // sequence
    std::vector<Child> children;  // sorted by start, ties in insertion order
    float last_start = 0;         // where join() puts the next child
    // Compared with the new head to find the direction of travel; an unchanged head does nothing.
    float head = -1;              // playhead; -1 is before everything

    // --- playback
    float pos = 0;
    bool started = false;  // start values captured
    // When false, apply() writes nothing, yet the tween still runs for its full time and
    // completes.
    bool has_part = true;  // the animated part exists on the target
    bool completed = false;
    bool paused = false;
    bool backwards = false;
    // Set by advance() when the target has gone. The node stays in the list until update() has
    // finished its loop, because releasing it at once would shift `running_` under that loop.
    bool aborted = false;
    Vec3 start{};
    Vec3 end{};       // the exact value written at the end
    Vec3 lerp_end{};  // the value interpolated towards (differs for shortest turns)

    int loop_count() const { return loops < 0 ? -1 : std::max(loops, 1); }
    // Length of the whole node; endless loops never end.
    float total() const {
        // A delay of 0.5 with 3 loops of 2 seconds gives 6.5. An endless tween with no duration
        // would never get anywhere, so its length is just the delay and it completes.
        int l = loop_count();
        if (l < 0) return duration > 0 ? kForever : delay;
        return delay + duration * static_cast<float>(l);
    }
    // Length of the node inside a sequence, where endless loops play once.
    float span() const { return delay + duration * static_cast<float>(std::max(loops, 1)); }
};

// Work put off until flush(). The generation lets flush() drop an entry whose node was released in
// the meantime, and `value` holds the setter's argument as it was when queued. Release is for
// tweens that finished playing backwards, which end without calling on_complete.
struct Tweens::Pending {
    enum What : uint8_t { SetValue, ChildComplete, Complete, Release };
    uint32_t index;
    uint32_t generation;
    What what;
    float value;
};

// --- Tween handle -------------------------------------------------------------------

bool Tween::active() const { return owner_ && owner_->get(id_); }

bool Tween::playing() const {
    if (!owner_) return false;
    auto* n = owner_->get(id_);
    return n && !n->paused && !n->completed;
}

// Like the other chained calls, this looks the node up again each time and does nothing on an
// empty or stale handle. It returns the handle either way, so a chain keeps working after its
// tween has ended.
Tween& Tween::ease(Ease e) {
    if (auto* n = owner_ ? owner_->get(id_) : nullptr) n->ease = e;
    return *this;
}

Tween& Tween::delay(float seconds) {
    if (auto* n = owner_ ? owner_->get(id_) : nullptr) n->delay = time_arg(seconds);
    return *this;
}

Tween& Tween::loops(int count, LoopType type) {
    if (auto* n = owner_ ? owner_->get(id_) : nullptr) {
        // Any negative count becomes -1, the single mark for endless, and 0 becomes 1, since the
        // body plays at least once.
        n->loops = count < 0 ? -1 : std::max(count, 1);
        n->loop_type = type;
    }
    return *this;
}

Tween& Tween::keep_alive(bool keep) {
    if (auto* n = owner_ ? owner_->get(id_) : nullptr) n->keep_alive = keep;
    return *this;
}

Tween& Tween::on_complete(std::function<void()> fn) {
    if (auto* n = owner_ ? owner_->get(id_) : nullptr) n->on_complete = std::move(fn);
    return *this;
}

Tween& Tween::relative(bool rel) {
    if (auto* n = owner_ ? owner_->get(id_) : nullptr) n->relative = rel;
    return *this;
}

bool Tween::completed() const {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    return n && n->completed;
}

Tween& Tween::append(Tween t) {
    // The sequence's current duration is the end of its timeline, so the child starts after
    // everything added so far, including intervals.
    if (auto* n = owner_ ? owner_->get(id_) : nullptr) owner_->add_child(*n, t, n->duration);
    return *this;
}

Tween& Tween::join(Tween t) {
    // Starts together with the child added last, or at the beginning of an interval appended after
    // it.
    if (auto* n = owner_ ? owner_->get(id_) : nullptr) owner_->add_child(*n, t, n->last_start);
    return *this;
}

Tween& Tween::insert(float at, Tween t) {
    if (auto* n = owner_ ? owner_->get(id_) : nullptr) owner_->add_child(*n, t, time_arg(at));
    return *this;
}

Tween& Tween::prepend(Tween t) {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    auto* c = owner_ && t.owner_ == owner_ ? owner_->get(t.id()) : nullptr;
    if (!n || !c || n->kind != kSequence || c->parent != kNone || t.id() == id_) return *this;
    // Opens a gap as long as the new child, then puts the child at 0. With children at 0 and 1 and
    // a new child 2 seconds long, the old ones move to 2 and 3. add_child() also sets `last_start`
    // to 0, so a following join() starts with the prepended child.
    float shift = c->span();
    for (auto& ch : n->children) ch.start += shift;
    n->duration += shift;
    owner_->add_child(*n, t, 0);
    return *this;
}

Tween& Tween::append_interval(float seconds) {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    seconds = time_arg(seconds);
    if (n && n->kind == kSequence && seconds > 0) {
        // An interval is only extra length; no node is created for it. After a 1 second interval
        // on a 2 second sequence, a join() starts at 2 and an append() at 3.
        n->last_start = n->duration;
        n->duration += seconds;
    }
    return *this;
}

Tween& Tween::prepend_interval(float seconds) {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    seconds = time_arg(seconds);
    if (n && n->kind == kSequence && seconds > 0) {
        // Every stored time moves together, `last_start` included, so a later join() still lines
        // up with the child it would have joined before.
        for (auto& c : n->children) c.start += seconds;
        n->last_start += seconds;
        n->duration += seconds;
    }
    return *this;
}

Tween& Tween::append_callback(std::function<void()> fn) {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    // Passes the id instead of the node, because creating the callback node may move the pool.
    if (n) owner_->add_callback(id_, n->duration, std::move(fn));
    return *this;
}

Tween& Tween::insert_callback(float at, std::function<void()> fn) {
    if (owner_) owner_->add_callback(id_, time_arg(at), std::move(fn));
    return *this;
}

void Tween::kill(bool complete) {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    // A child belongs to its sequence, whose list holds its index. Releasing it alone would leave
    // that index pointing at a free slot, so calls on children are ignored.
    if (!n || n->parent != kNone) return;
    if (complete)
        owner_->complete_now(id_.index);
    else
        owner_->release(id_.index);
}

// Rewinds to the start values captured the first time; they are not read again from the target. A
// sequence rewinds by moving its playhead before all children, which puts back those that had
// started. A tween still waiting in its delay has nothing to restore.
void Tween::restart() {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    if (!n || n->parent != kNone) return;
    owner_->abort_ = false;
    if (n->kind == kSequence)
        owner_->move_head(*n, -1);
    else if (n->started)
        owner_->apply(*n, 0);
    // The target was found dead while its start value was being written, so there is nothing left
    // to play.
    if (owner_->abort_) {
        owner_->release(id_.index);
        return;
    }
    n->pos = 0;
    n->completed = n->paused = n->backwards = false;
    // Rewinding value tweens queues their start values. Called from inside a callback, this
    // returns at once and the running flush() delivers them.
    owner_->flush();
}

// Runs from the current position back to 0, delay included. Clearing `completed` is what makes
// update() pick up a finished tween that was kept alive.
void Tween::play_backwards() {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    if (!n || n->parent != kNone) return;
    n->backwards = true;
    n->completed = n->paused = false;
}

void Tween::pause() {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    if (n && n->parent == kNone) n->paused = true;
}

void Tween::play() {
    auto* n = owner_ ? owner_->get(id_) : nullptr;
    if (n && n->parent == kNone) n->paused = false;
}

// --- pool ------------------------------------------------------------------------------

Tweens::Tweens() {
    nodes_.reserve(kInitialPool);
    free_.reserve(kInitialPool);
    running_.reserve(kInitialPool);
    pending_.reserve(64);
}

Tweens::~Tweens() = default;

// The one check behind every handle: the index must be in range, the slot in use, and the
// generation the one the handle was made with. The pointer must not be kept across make(), which
// may reallocate the pool.
Tweens::Node* Tweens::get(TweenId id) {
    if (!id.valid() || id.index >= nodes_.size()) return nullptr;
    Node& n = nodes_[id.index];
    return n.in_use && n.generation == id.generation ? &n : nullptr;
}

const Tweens::Node* Tweens::get(TweenId id) const {
    if (!id.valid() || id.index >= nodes_.size()) return nullptr;
    const Node& n = nodes_[id.index];
    return n.in_use && n.generation == id.generation ? &n : nullptr;
}

// Takes a free slot or grows the pool, and lists the node as running, so a tween plays without a
// start call. Growing invalidates every Node reference held by the caller. The generation is not
// touched here, since release() has already moved it on.
Tween Tweens::make(int kind, Object* target, float duration) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(nodes_.size());
        nodes_.emplace_back();
        // Gives the free list room for every slot, so release() can push an index without
        // allocating.
        if (free_.capacity() < nodes_.capacity()) free_.reserve(nodes_.capacity());
    }
    Node& n = nodes_[index];
    n.in_use = true;
    n.kind = kind;
    n.target = target;
    n.duration = time_arg(duration);
    n.serial = ++serial_;
    // Shakes and sequences default to Linear because their ease warps the whole timeline: the walk
    // through the shake points or the speed of the playhead.
    n.ease = (kind == kShake || kind == kSequence || kind == kCallback) ? Ease::Linear : Ease::OutQuad;
    running_.push_back(index);
    return Tween(this, TweenId{index, n.generation});
}

// Frees a node and, recursively, all its children, without running callbacks. Only roots are
// searched for in `running_`, as children were taken out when they were added. Releasing a free
// slot does nothing.
void Tweens::release(uint32_t index) {
    Node& n = nodes_[index];
    if (!n.in_use) return;
    n.in_use = false;  // first, so a child never walks back into a dying parent
    for (const auto& c : n.children) release(c.index);
    if (n.parent == kNone) {
        auto it = std::find(running_.begin(), running_.end(), index);
        if (it != running_.end()) running_.erase(it);
    }
    Node& m = nodes_[index];
    uint32_t gen = m.generation + 1;
    // On wrap-around the counter skips 0, so a live node never has generation 0.
    if (gen == 0) gen = 1;
    // Reset in place, keeping the children's capacity for the next sequence.
    m.children.clear();
    auto children = std::move(m.children);
    m = Node{};
    m.children = std::move(children);
    m.generation = gen;
    free_.push_back(index);
}

// Climbs the parent links to the node that update() drives. The loop ends because add_child()
// refuses cycles.
uint32_t Tweens::root_of(uint32_t index) const {
    while (nodes_[index].parent != kNone) index = nodes_[index].parent;
    return index;
}

// --- builders ------------------------------------------------------------------------

Tween Tweens::move(Object* target, Vec3 to, float duration) {
    Tween t = make(kMove, target, duration);
    get(t.id())->to = to;
    return t;
}

Tween Tweens::move_x(Object* target, float to, float duration) {
    Tween t = make(kMoveX, target, duration);
    get(t.id())->to.x = to;
    return t;
}

Tween Tweens::move_y(Object* target, float to, float duration) {
    Tween t = make(kMoveY, target, duration);
    get(t.id())->to.x = to;
    return t;
}

Tween Tweens::move_z(Object* target, float to, float duration) {
    Tween t = make(kMoveZ, target, duration);
    get(t.id())->to.x = to;
    return t;
}

Tween Tweens::move_world(Object* target, Vec3 to, float duration) {
    Tween t = make(kMoveWorld, target, duration);
    get(t.id())->to = to;
    return t;
}

Tween Tweens::move_world_x(Object* target, float to, float duration) {
    Tween t = make(kMoveWorldX, target, duration);
    get(t.id())->to.x = to;
    return t;
}

Tween Tweens::move_world_y(Object* target, float to, float duration) {
    Tween t = make(kMoveWorldY, target, duration);
    get(t.id())->to.x = to;
    return t;
}

Tween Tweens::scale(Object* target, Vec3 to, float duration) {
    Tween t = make(kScale, target, duration);
    get(t.id())->to = to;
    return t;
}

Tween Tweens::rotate(Object* target, Vec3 to, float duration, bool shortest) {
    Tween t = make(kRotate, target, duration);
    Node* n = get(t.id());
    n->to = to;
    n->shortest = shortest;
    return t;
}

Tween Tweens::fade_sprite(Object* target, float to_alpha, float duration) {
    Tween t = make(kFadeSprite, target, duration);
    get(t.id())->to.x = to_alpha;
    return t;
}

Tween Tweens::fade_material(Object* target, float to_alpha, float duration) {
    Tween t = make(kFadeMaterial, target, duration);
    get(t.id())->to.x = to_alpha;
    return t;
}

Tween Tweens::fade_image(Object* target, float to_alpha, float duration) {
    Tween t = make(kFadeImage, target, duration);
    get(t.id())->to.x = to_alpha;
    return t;
}

Tween Tweens::fade_text(Object* target, float to_alpha, float duration) {
    Tween t = make(kFadeText, target, duration);
    get(t.id())->to.x = to_alpha;
    return t;
}

// Stores the settings only; the points are worked out in apply() from the seed. Strength is per
// axis, and a randomness that is not finite falls back to 90 degrees.
Tween Tweens::shake_position(Object* target, float duration, Vec3 strength, int vibrato, float randomness,
                             bool snapping, bool fade_out) {
    Tween t = make(kShake, target, duration);
    Node* n = get(t.id());
    n->strength = strength;
    // The shake walks its points from the first each frame: keep them few.
    n->vibrato = std::clamp(vibrato, 1, 1000);
    n->randomness = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 90.0f;
    n->snapping = snapping;
    n->fade_out = fade_out;
    // Setting the low bit keeps the seed from being zero, a state xorshift() cannot leave.
    n->shake_seed = xorshift(rng_) | 1u;
    return t;
}

// `from` goes straight into `start`, which capture() leaves alone for this kind. `owner` may be
// null; if given, the tween is dropped once the owner is dead.
Tween Tweens::value(float from, float to, float duration, std::function<void(float)> set, Object* owner) {
    Tween t = make(kValue, owner, duration);
    Node* n = get(t.id());
    n->start.x = from;
    n->to.x = to;
    n->setter = std::move(set);
    return t;
}

Tween Tweens::sequence() { return make(kSequence, nullptr, 0); }

// Hands a root tween over to a sequence: it leaves `running_` and is from then on moved only by
// its parent. Nothing happens if `seq` is not a sequence, or if the child is stale, comes from
// another pool, already has a parent, or would make a cycle.
void Tweens::add_child(Node& seq, Tween child, float start) {
    if (seq.kind != kSequence || child.owner_ != this) return;
    Node* c = get(child.id());
    uint32_t ci = child.id().index;
    uint32_t si = static_cast<uint32_t>(&seq - nodes_.data());
    if (!c || c->parent != kNone || ci == si) return;
    // A sequence cannot contain one of its own ancestors.
    for (uint32_t p = seq.parent; p != kNone; p = nodes_[p].parent)
        if (p == ci) return;
    auto it = std::find(running_.begin(), running_.end(), ci);
    if (it != running_.end()) running_.erase(it);
    c->parent = si;
    // Puts the child before its own start. With 0 here, a child at the playhead's first position
    // would look already placed and move_head() would skip it.
    c->pos = -1;
    c->paused = c->completed = c->backwards = false;
    // upper_bound inserts after children with the same start, which keeps ties in the order they
    // were added.
    auto at = std::upper_bound(seq.children.begin(), seq.children.end(), start,
                               [](float s, const Node::Child& ch) { return s < ch.start; });
    seq.children.insert(at, Node::Child{ci, start});
    seq.last_start = start;
    // Uses the child's length as it is now. Settings changed on the child later are picked up by
    // capture().
    seq.duration = std::max(seq.duration, start + c->span());
}

// A callback is a zero-length child whose on_complete is the function, so it fires through the
// same path as the end of any other child.
void Tweens::add_callback(TweenId seq, float at, std::function<void()> fn) {
    Node* n = get(seq);
    if (!n || n->kind != kSequence) return;
    Tween cb = make(kCallback, nullptr, 0);
    // make() may have grown the pool: look the sequence up again.
    n = get(seq);
    get(cb.id())->on_complete = std::move(fn);
    add_child(*n, cb, at);
}

// Length of a node's own timeline: inside a sequence endless loops play once.
float Tweens::length(const Node& n) const { return n.parent != kNone ? n.span() : n.total(); }

// An endless child counts as one loop, in step with span(); otherwise its sequence could not reach
// an end.
int Tweens::loops_of(const Node& n) const {
    int l = n.loop_count();
    return l < 0 && n.parent != kNone ? 1 : l;
}

// --- playback ----------------------------------------------------------------------

void Tweens::capture(Node& n) {
    Object* o = n.target;
    if (n.kind == kSequence) {
        // A child's delay or loops may have been set after it was added, so the timeline is
        // stretched to cover its present length. It is never shortened, which keeps intervals.
        for (const auto& c : n.children) n.duration = std::max(n.duration, c.start + nodes_[c.index].span());
        return;
    }
    if (n.kind == kCallback) return;
    if (n.kind == kValue) {
        if (o && !o->alive()) {
            abort_ = true;
            return;
        }
        n.end.x = n.relative ? n.start.x + n.to.x : n.to.x;
        n.lerp_end = n.end;
        return;
    }
    if (!alive(o)) {
        abort_ = true;
        return;
    }
    auto scalar = [&](float current) {
        n.start.x = current;
        n.end.x = n.relative ? current + n.to.x : n.to.x;
    };
    switch (n.kind) {
        case kMove:
            n.start = o->local_position;
            break;
        case kMoveX:
            scalar(o->local_position.x);
            break;
        case kMoveY:
            scalar(o->local_position.y);
            break;
        case kMoveZ:
            scalar(o->local_position.z);
            break;
        case kMoveWorld:
            n.start = o->world_position();
            break;
        case kMoveWorldX:
            scalar(o->world_position().x);
            break;
        case kMoveWorldY:
            scalar(o->world_position().y);
            break;
        case kScale:
            n.start = o->local_scale;
            break;
        case kRotate:
            n.start = o->local_rotation;
            break;
        case kShake:
            n.start = o->local_position;
            break;
        case kFadeSprite:
            // Without the part there is no start value to read, so the fade is turned off instead
            // of aborting the tween.
            n.has_part = o->sprite != nullptr;
            if (n.has_part) scalar(o->sprite->color.a);
            break;
        case kFadeMaterial:
            n.has_part = o->sprite != nullptr;
            if (n.has_part) scalar(o->sprite->material_alpha);
            break;
        case kFadeImage:
            n.has_part = o->image != nullptr;
            if (n.has_part) scalar(o->image->color.a);
            break;
        case kFadeText:
            n.has_part = o->text != nullptr;
            if (n.has_part) scalar(o->text->color.a);
            break;
        default:
            break;
    }
    if (n.kind == kMove || n.kind == kMoveWorld || n.kind == kScale || n.kind == kRotate)
        n.end = n.relative ? n.start + n.to : n.to;
    // A shake finishes exactly where it began, whatever `to` or `relative` say.
    if (n.kind == kShake) n.end = n.start;
    n.lerp_end = n.end;
    if (n.kind == kRotate && n.shortest) {
        // For a turn from 350 to 10 the difference of -340 becomes 20, so the tween runs towards
        // 370. apply() then writes `end`, here 10, on the last step.
        n.lerp_end = {n.start.x + shortest_delta(n.end.x - n.start.x),
                      n.start.y + shortest_delta(n.end.y - n.start.y),
                      n.start.z + shortest_delta(n.end.z - n.start.z)};
    }
}

// Writes the value for one progress to the target, or queues it for a setter. Progress at or
// beyond 0 and 1 uses the captured values directly, so the ends carry no interpolation error. A
// dead target sets `abort_` and nothing is written.
void Tweens::apply(Node& n, float progress) {
    if (n.kind == kSequence || n.kind == kCallback || !n.has_part) return;
    Vec3 v;
    if (progress >= 1)
        v = n.end;
    else if (progress <= 0)
        v = n.start;
    else if (n.kind == kShake) {
        // Shake points P1..Pv around the start, then back to it: v + 1 equal
        // segments. Each point turns roughly opposite to the last one, off by
        // up to `randomness` degrees; with fade_out the strength shrinks.
        float e = eng::ease(n.ease, progress);
        // With vibrato 10 there are 11 segments. A linear progress of 0.5 gives f = 5.5, so the
        // position is halfway between P5 and P6. The min() keeps an eased value that rounds to 1
        // inside the last segment.
        int segments = n.vibrato + 1;
        float f = e * static_cast<float>(segments);
        int seg = std::min(static_cast<int>(f), segments - 1);
        float local = f - static_cast<float>(seg);
        // Works on a copy of the seed, so each call makes the same points again. The shake then
        // depends only on progress and can be rewound or looped.
        uint32_t s = n.shake_seed;
        float angle = unit_random(s) * 360.0f;
        // Zero offsets stand for the start position: `a` stays zero in the first segment and `b`
        // in the last.
        Vec3 a{}, b{};
        for (int k = 1; k <= seg + 1 && k <= n.vibrato; ++k) {
            if (k > 1) angle += 180.0f + (unit_random(s) * 2 - 1) * n.randomness;
            float zr = unit_random(s) * 2 - 1;
            // The skip has to come after the random draws. Leaving them out for early points would
            // change every point that follows.
            if (k < seg) continue;  // only the two ends of this segment are needed
            // P1 has full strength. With vibrato 10, P6 has 1 - 5/10 = 0.5 and P10 has 0.1.
            float fade = n.fade_out ? 1.0f - static_cast<float>(k - 1) / static_cast<float>(n.vibrato) : 1.0f;
            float r = deg_to_rad(angle);
            Vec3 p{std::cos(r) * n.strength.x * fade, std::sin(r) * n.strength.y * fade,
                   zr * n.strength.z * fade};
            (k == seg ? a : b) = p;
        }
        v = n.start + lerp(a, b, local);
        if (n.snapping) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
    } else {
        v = lerp(n.start, n.lerp_end, eng::ease(n.ease, progress));
    }
    Object* o = n.target;
    if (n.kind == kValue) {
        if (o && !o->alive()) {
            abort_ = true;
            return;
        }
        uint32_t index = static_cast<uint32_t>(&n - nodes_.data());
        // The setter is user code, so only its argument is stored here and flush() makes the call.
        pending_.push_back(Pending{index, n.generation, Pending::SetValue, v.x});
        return;
    }
    if (!alive(o)) {
        abort_ = true;
        return;
    }
    switch (n.kind) {
        case kMove:
        case kShake:
            o->local_position = v;
            break;
        case kMoveX:
            o->local_position.x = v.x;
            break;
        case kMoveY:
            o->local_position.y = v.x;
            break;
        case kMoveZ:
            o->local_position.z = v.x;
            break;
        case kMoveWorld:
            o->set_world_position(v);
            break;
        case kMoveWorldX:
        case kMoveWorldY: {
            // Reads the position afresh and replaces one axis, so another tween can move the other
            // axis at the same time.
            Vec3 w = o->world_position();
            (n.kind == kMoveWorldX ? w.x : w.y) = v.x;
            o->set_world_position(w);
            break;
        }
        case kScale:
            o->local_scale = v;
            break;
        case kRotate:
            o->local_rotation = v;
            break;
        // A part removed while its fade runs is simply no longer written.
        case kFadeSprite:
            if (o->sprite) o->sprite->color.a = v.x;
            break;
        case kFadeMaterial:
            if (o->sprite) o->sprite->material_alpha = v.x;
            break;
        case kFadeImage:
            if (o->image) o->image->color.a = v.x;
            break;
        case kFadeText:
            if (o->text) o->text->color.a = v.x;
            break;
        default:
            break;
    }
}

namespace {

// A place within the body of a node: the loop, counted from 0, and the time inside that loop,
// before any yoyo or ease is applied.
struct Phase {
    int loop;
    float within;
};

}  // namespace

// Places a node at `pos` on its own timeline (negative: before it began).
void Tweens::set_time(Node& n, float pos, bool backwards) {
    float old = n.pos;
    // The direction follows from the positions; `backwards` only breaks ties.
    bool forward = pos > old || (pos == old && !backwards);
    n.pos = pos;
    // Kept from before capture(), because the old phase of a node that had not started must count
    // as the very beginning of loop 0.
    bool was_started = n.started;
    float total = length(n);
    bool before = pos < n.delay - kTimeEps;
    if (before) {
        // A node that has not started has changed nothing, so there is nothing to put back.
        if (!was_started) return;
        if (n.kind == kSequence)
            move_head(n, -1);
        else
            apply(n, 0);
        return;
    }
    if (!was_started) {
        capture(n);
        n.started = true;
        if (abort_) return;
        // Capturing a sequence may have lengthened it.
        total = length(n);
    }
    // The largest int stands in for endless, so the loop limit below needs no special case.
    int loops = loops_of(n) < 0 ? std::numeric_limits<int>::max() : loops_of(n);
    float dur = n.duration;
    auto phase_of = [&](float p, bool started_then) -> Phase {
        if (!started_then || p < n.delay) return {0, 0};
        // The end belongs to the last loop, at its full length, instead of opening a loop that
        // does not exist. A body with no duration is at its end at once.
        if (p >= total - kTimeEps || dur <= 0) return {loops - 1, dur};
        float body = std::max(p - n.delay, 0.0f);
        float l = std::floor(body / dur);
        float within = std::clamp(body - l * dur, 0.0f, dur);
        // A hair from a loop boundary counts as on it, at the end of the loop
        // before (or the very start of the first), so that boundaries show
        // exact values like the end does.
        if (within < kTimeEps) {
            // With no delay and a duration of 1, position 2.0 gives l = 2 and within = 0, which
            // becomes loop 1 at 1.0. Position 2.5 stays loop 2 at 0.5.
            if (l >= 1) {
                l -= 1;
                within = dur;
            } else {
                within = 0;
            }
        } else if (within > dur - kTimeEps) {
            within = dur;
        }
        if (l >= static_cast<float>(loops)) return {loops - 1, dur};
        return {static_cast<int>(l), within};
    };
    Phase b = phase_of(pos, true);
    // Odd loops of a yoyo run from end to start: a quarter into the second loop is progress 0.75.
    // The ease is applied after mirroring, so the way back retraces the way out.
    bool reversed_loop = n.loop_type == LoopType::Yoyo && (b.loop & 1);
    if (n.kind != kSequence) {
        float p = dur > 0 ? b.within / dur : 1.0f;
        if (b.within >= dur) p = 1;
        apply(n, reversed_loop ? 1 - p : p);
        return;
    }
    // A sequence moves its playhead through every loop boundary it crosses,
    // so each child sees its loop end (or its restart) in order. A frame
    // longer than many loops plays only its last few out step by step.
    auto head_at = [&](Phase ph) {
        float w = (n.loop_type == LoopType::Yoyo && (ph.loop & 1)) ? dur - ph.within : ph.within;
        // The clamp matters for Back and Elastic curves: an overshoot would push the playhead off
        // the timeline, and a negative head means that no child has begun.
        if (n.ease != Ease::Linear && dur > 0) w = std::clamp(eng::ease(n.ease, w / dur), 0.0f, 1.0f) * dur;
        return w;
    };
    // A restarting sequence puts its playhead back before every loop, so its children and
    // callbacks play again. A yoyo needs no such jump, as one loop ends where the next begins.
    bool restart = n.loop_type == LoopType::Restart;
    Phase a = phase_of(old, was_started);
    if (forward) {
        if (b.loop > a.loop) {
            move_head(n, head_at({a.loop, dur}));
            // Going from loop 0 to loop 100, loop 0 is finished first, then loops 84 to 100 are
            // played and those between are skipped. An abort in any child ends the stepping.
            for (int k = std::max(a.loop + 1, b.loop - kMaxLoopsPerFrame); k <= b.loop && !abort_; ++k) {
                if (restart) move_head(n, -1);
                move_head(n, head_at(k == b.loop ? b : Phase{k, dur}));
            }
        } else {
            move_head(n, head_at(b));
        }
    } else if (b.loop < a.loop) {
        // The same steps mirrored: return to the start of the current loop, then enter each
        // earlier loop from its end.
        move_head(n, head_at({a.loop, 0}));
        for (int k = std::min(a.loop - 1, b.loop + kMaxLoopsPerFrame); k >= b.loop && !abort_; --k) {
            if (restart) move_head(n, dur);
            move_head(n, head_at(k == b.loop ? b : Phase{k, 0}));
        }
    } else {
        move_head(n, head_at(b));
    }
}

// Sets the playhead and moves each child whose own position changes. Going forward, children run
// in start order, so of two moves on one object the second captures its start after the first was
// set to its end. Going back, the order is reversed, so the earliest start value is written last
// and wins.
void Tweens::move_head(Node& seq, float head) {
    float old = seq.head;
    if (head == old) return;
    seq.head = head;
    bool forward = head > old;
    size_t count = seq.children.size();
    for (size_t i = 0; i < count && !abort_; ++i) {
        const Node::Child& c = seq.children[forward ? i : count - 1 - i];
        Node& child = nodes_[c.index];
        float span = child.span();
        float t = head - c.start;
        // Positions a hair from a child's start or end count as on it.
        if (head < 0 || t < -kTimeEps)
            t = -1;
        else if (t >= span - kTimeEps)
            t = span;
        else if (t < kTimeEps)
            t = 0;
        // Children that are waiting or finished keep the same position and are skipped, so a
        // finished child stops writing to its target.
        if (t == child.pos) continue;
        float was = child.pos;
        set_time(child, t, !forward);
        // Fires only when the child's end is crossed going forward. Rewinding it and crossing
        // again, as a restarting loop does, fires it again. For a callback, `was` is -1 and the
        // span is 0.
        if (!abort_ && child.on_complete && was < span && t >= span)
            pending_.push_back(Pending{c.index, child.generation, Pending::ChildComplete, 0});
    }
}

// Moves one root by `dt` in its direction and notes whether it finished. The last step is set to
// exactly the total or 0, so overshoot from a long frame is dropped. Completion is only queued
// here; the node is released later by flush().
void Tweens::advance(Node& n, float dt) {
    uint32_t index = static_cast<uint32_t>(&n - nodes_.data());
    // The flag is shared by the whole pool, so it is cleared before each root; a dead target in
    // one tween must not stop the next.
    abort_ = false;
    // The final length has to be known before the end test below. set_time() captures the sequence
    // again, which changes nothing, as the duration only grows to the same maximum.
    if (!n.started && n.kind == kSequence) capture(n);
    float total = n.total();
    bool done;
    if (!n.backwards) {
        float p = std::max(n.pos, 0.0f) + dt;
        done = p >= total - kTimeEps;
        set_time(n, done ? total : p, false);
    } else {
        float p = n.pos - dt;
        done = p <= kTimeEps;
        set_time(n, done ? 0 : p, true);
    }
    if (abort_) {
        n.aborted = true;
        return;
    }
    // Keep endless loops near the start of their timeline so float time keeps
    // its precision. Taking off an even number of loops keeps the yoyo
    // direction, and keeping at least one pair keeps a position on a loop
    // boundary where it was (the end of the loop before).
    if (!done && n.loop_count() < 0 && n.duration > 0) {
        float body = n.pos - n.delay;
        float pair = 2 * n.duration;
        // With a duration of 0.5 a pair is 1 second. A body time of 2.25 loses (2 - 1) * 1 and
        // becomes 1.25, the same place in an even loop.
        if (body >= 2 * pair) n.pos -= (std::floor(body / pair) - 1) * pair;
    }
    if (done) {
        n.completed = true;
        // Only the forward end reports completion. A backward end releases the tween quietly, or
        // leaves it stopped at the start if it is kept alive.
        if (!n.backwards)
            pending_.push_back(Pending{index, n.generation, Pending::Complete, 0});
        else if (!n.keep_alive)
            pending_.push_back(Pending{index, n.generation, Pending::Release, 0});
    }
}

// Advances every root, then drops the aborted ones, then runs user code. A call from inside a
// callback is ignored. A negative, NaN or infinite `dt` counts as 0, which still lets zero-length
// tweens start and complete.
void Tweens::update(float dt) {
    if (updating_ || flushing_) return;
    if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
    updating_ = true;
    // No user code runs in this loop, so running_ and nodes_ stay put.
    for (size_t i = 0; i < running_.size(); ++i) {
        Node& n = nodes_[running_[i]];
        if (n.paused || n.completed || n.aborted) continue;
        advance(n, dt);
    }
    // Runs from the back because release() erases from `running_`, which moves only entries
    // already looked at.
    for (size_t i = running_.size(); i-- > 0;)
        if (nodes_[running_[i]].aborted) release(running_[i]);
    updating_ = false;
    flush();
}

void Tweens::flush() {
    if (flushing_) return;  // the outer flush goes on through the queue
    flushing_ = true;
    while (flush_pos_ < pending_.size()) {
        // Copied, since user code may queue more entries and reallocate `pending_`. Reading by
        // position also lets entries added during the loop be handled in the same pass.
        Pending p = pending_[flush_pos_++];
        Node* n = get(TweenId{p.index, p.generation});
        if (!n) continue;
        switch (p.what) {
            case Pending::SetValue: {
                // The function is moved out before the call because it may kill its own tween or
                // grow the pool, either of which would destroy or move it while it runs. It goes
                // back only if the same tween is still there and has no new setter.
                auto fn = std::move(n->setter);
                if (fn) fn(p.value);
                n = get(TweenId{p.index, p.generation});
                if (n && !n->setter) n->setter = std::move(fn);
                break;
            }
            case Pending::ChildComplete:
            case Pending::Complete: {
                if (p.what == Pending::Complete && !n->completed) break;  // restarted meanwhile
                auto fn = std::move(n->on_complete);
                if (fn) fn();
                n = get(TweenId{p.index, p.generation});
                if (!n) break;
                // Put back for tweens that can complete again, such as kept ones or children of
                // looping sequences, unless the callback installed a new function.
                if (!n->on_complete) n->on_complete = std::move(fn);
                // `completed` is tested again because the callback may have restarted the tween or
                // turned it around.
                if (p.what == Pending::Complete && n->completed && !n->keep_alive) release(p.index);
                break;
            }
            case Pending::Release:
                // Skipped if the tween was set playing again after the entry was queued.
                if (n->completed) release(p.index);
                break;
        }
    }
    pending_.clear();
    flush_pos_ = 0;
    flushing_ = false;
}

// Jumps a root to its forward end, releases it and calls its on_complete last. By then the slot is
// already free, so the callback can create tweens without touching this one.
void Tweens::complete_now(uint32_t index) {
    Node& n = nodes_[index];
    TweenId id{index, n.generation};
    if (n.completed && !n.backwards) {  // kept alive at its end: it has completed already
        release(index);
        return;
    }
    abort_ = false;
    // An endless tween has no end to jump to, so it finishes as if it had a single loop.
    if (n.loops < 0) n.loops = 1;
    n.backwards = false;
    set_time(n, n.total(), false);
    if (abort_) {
        release(index);
        return;
    }
    n.completed = true;
    flush();  // setter values and sequence callbacks raised on the way
    // Callbacks run by the flush may have killed this tween, so it is looked up by id again; the
    // reference `n` may also be out of date.
    Node* m = get(id);
    if (!m) return;
    auto fn = std::move(m->on_complete);
    release(index);
    if (fn) fn();
}

// Counts roots only: a sequence is one however many children it has. Paused tweens count, finished
// ones that are kept alive do not.
int Tweens::running_count() const {
    int count = 0;
    for (uint32_t i : running_)
        if (!nodes_[i].completed) ++count;
    return count;
}

// A sequence counts as belonging to an object when its targeted children all use that object and
// there is at least one. Direct children without a target, such as callbacks, neither qualify nor
// rule it out.
bool Tweens::only_targets(const Node& seq, const Object* target) const {
    bool any = false;
    for (const auto& c : seq.children) {
        const Node& child = nodes_[c.index];
        if (child.kind == kSequence) {
            if (child.children.empty()) continue;
            if (!only_targets(child, target)) return false;
            any = true;
        } else if (child.target) {
            if (child.target != target) return false;
            any = true;
        }
    }
    return any;
}

int Tweens::kill_target(Object* target, bool complete) {
    // Without this, null would match every tween that has no target, such as a value tween without
    // an owner.
    if (!target) return 0;
    // Tweens created by completion callbacks get higher serials and are spared. This also ends the
    // loop when a callback starts a new tween on the same target.
    uint64_t newest = serial_;
    int killed = 0;
    for (size_t i = 0; i < running_.size();) {
        uint32_t index = running_[i];
        const Node& n = nodes_[index];
        bool match =
            n.serial <= newest && (n.kind == kSequence ? only_targets(n, target) : n.target == target);
        if (!match) {
            ++i;
            continue;
        }
        ++killed;
        if (complete)
            complete_now(index);
        else
            release(index);
        i = 0;  // callbacks may have reordered the list
    }
    return killed;
}

// Drops everything without completing it: no end values are written and no callbacks run.
// Releasing the roots frees their children too.
void Tweens::kill_all() {
    while (!running_.empty()) release(running_.back());
}

// Scans the whole pool, not just `running_`, to find children as well. The entire root goes, even
// if its other children have different targets, so no node in use still points at the object
// afterwards.
void Tweens::forget_target(Object* target) {
    if (!target) return;
    for (uint32_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].in_use && nodes_[i].target == target) release(root_of(i));
}

}  // namespace eng
