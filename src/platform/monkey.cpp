// The driver's random player, `monkey SECONDS`: presses, drags and releases
// on active colliders and random points, the escape and back keys, and
// waits, seeded by the run's seed, checking invariants after every frame.
// The platform checks what needs no knowledge of the game (no error log
// line, a bounded number of objects); the game's own invariants come from
// GameHooks::check_invariants. A failure names the seed and the frame.
#include <algorithm>
#include <random>

#include "driver.h"

namespace eng {

namespace {

// Active objects a player can press: an enabled collider, or a button.
void pressable(Object* o, std::vector<Object*>& out) {
    if (!o->active_in_hierarchy()) return;
    if ((o->collider && o->collider->enabled) || o->button) out.push_back(o);
    for (Object* c : o->children()) pressable(c, out);
}

}  // namespace

bool Driver::monkey(long frames, std::string& error) {
    const uint32_t seed = world_.services().seed;
    std::mt19937 rng(seed * 2654435761u + uint32_t(line_));
    const auto below = [&rng](int n) { return int(rng() % uint32_t(std::max(n, 1))); };
    const Vec2 screen = world_.camera().screen;

    // Error lines are collected as they are written (the log keeps only its latest lines).
    Log& log = world_.services().log;
    std::vector<std::string> errors;
    auto old_sink = log.sink;
    log.sink = [&errors, &old_sink](const LogLine& l) {
        if (l.level == LogLevel::Error) errors.push_back(l.text);
        if (old_sink) old_sink(l);
    };
    const size_t object_limit = world_.object_count() * 4 + 2000;

    long done = 0;
    std::string failure;
    // One frame, then the invariants; false stops the run.
    const auto frame = [&] {
        if (ended()) return false;
        if (!frame_()) {
            ended_line_ = line_;
            return false;
        }
        ++done;
        if (!errors.empty())
            failure = "error log line \"" + errors.front() + "\"";
        else if (world_.object_count() > object_limit)
            failure = std::to_string(world_.object_count()) + " objects, more than " +
                      std::to_string(object_limit) + " (copies are not destroyed)";
        else if (hooks_.check_invariants)
            failure = hooks_.check_invariants(world_);
        return failure.empty();
    };
    const auto frames_of = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (!frame()) return false;
        return true;
    };
    const auto random_point = [&] { return Vec2{float(below(int(screen.x))), float(below(int(screen.y)))}; };
    // The screen point of an active pressable object, or a random point when there is none.
    const auto some_target = [&] {
        std::vector<Object*> objects;
        for (Object* r : world_.roots()) pressable(r, objects);
        if (objects.empty()) return random_point();
        Object* o = objects[size_t(below(int(objects.size())))];
        Rect r = o->collider ? o->collider_bounds() : o->bounds();
        Vec2 p = world_.camera().world_to_screen(r.center());
        return Vec2{std::clamp(p.x, 0.0f, screen.x), std::clamp(p.y, 0.0f, screen.y)};
    };
    const auto pointer = [&](Vec2 p, bool held) {
        held_ = held;
        world_.set_pointer(p, held);
    };

    bool going = true;
    while (going && done < frames) {
        const int action = below(100);
        if (action < 45) {  // a click on something that takes presses
            Vec2 p = some_target();
            pointer(p, true);
            going = frames_of(1 + below(3));
            pointer(p, false);
            going = going && frames_of(1);
        } else if (action < 60) {  // a drag from something to anywhere or something else
            Vec2 from = some_target(), to = below(2) ? some_target() : random_point();
            const int steps = 2 + below(12);
            pointer(from, true);
            going = frames_of(1);
            for (int i = 1; going && i <= steps; ++i) {
                float t = float(i) / float(steps);
                pointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, true);
                going = frames_of(1);
            }
            pointer(to, false);
            going = going && frames_of(1);
        } else if (action < 72) {  // a tap anywhere
            Vec2 p = random_point();
            pointer(p, true);
            going = frames_of(1);
            pointer(p, false);
            going = going && frames_of(1);
        } else if (action < 76) {
            world_.press_key(below(2) ? Key::Escape : Key::Back);
            going = frames_of(1);
        } else if (action < 80) {  // a release wherever the pointer is
            pointer(world_.pointer().screen, false);
            going = frames_of(1);
        } else {  // a wait, mostly short
            going = frames_of(below(4) ? 1 + below(30) : 1 + below(240));
        }
    }
    log.sink = old_sink;
    if (!failure.empty()) {
        error = "monkey: seed " + std::to_string(seed) + ", frame " + std::to_string(done) +
                " of this run (world frame " + std::to_string(world_.frame()) + "): " + failure +
                " (replay with --seed " + std::to_string(seed) + ")";
        return false;
    }
    world_.log().info("monkey: " + std::to_string(done) + " frames, seed " + std::to_string(seed) +
                      ", invariants held");
    return true;
}

}  // namespace eng
