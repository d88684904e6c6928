// One headless frame of a synthetic scene the size of a full game: 1000
// objects (ten rooms of nested props under a canvas), 200 colliders (ten of
// them dragged bodies), 100 running tweens, 50 pending delayed calls, a few
// running routines and a pointer that sweeps across the colliders.
//
// Reports CPU time per frame and `allocs_per_frame`, the heap allocations of
// a steady frame, counted by the replaced global operator new below. A
// second benchmark adds building the draw list, which a window backend does
// every frame. BM_Frame/1 is the same scene with nine of the ten rooms
// inactive, as during play.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/script.h"
#include "platform/world.h"

// --- allocation counter ----------------------------------------------------------------
// GCC takes the malloc/free pair inside replaced operators for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A prop script with a little per-frame work, like the game's pointer polling.
class Prop : public eng::Script {
public:
    int counter = 0;
    float phase = 0;
    void on_update() override {
        ++counter;
        if (world().pointer().down) phase += 1;
    }
    void tick_fun() { ++counter; }
    static void describe(eng::TypeBuilder<Prop>& t) {
        t.field("counter", &Prop::counter);
        t.method("tick_fun", &Prop::tick_fun);
    }
};

// An item that reacts to overlaps like a dragged inventory item.
class Item : public eng::Script {
public:
    int hits = 0;
    void on_overlap_begin(eng::Object*) override { ++hits; }
    void on_overlap_end(eng::Object*) override { --hits; }
    static void describe(eng::TypeBuilder<Item>&) {}
};

eng::Routine poll(Prop* p) {
    for (;;) {
        ++p->counter;
        co_await eng::next_frame();
    }
}

struct Scene {
    eng::Services services;
    eng::ScriptRegistry registry;
    std::unique_ptr<eng::World> world;
    std::vector<eng::Object*> bodies;
    int frame = 0;
    int objects = 0, colliders = 0, calls = 0;

    // one_room: only the first room is active, as in play (the other nine wait inactive).
    explicit Scene(bool one_room = false) {
        services.log.sink = nullptr;
        services.seed = 1;
        registry.add<Prop>("Prop");
        registry.add<Item>("Item");
        world = std::make_unique<eng::World>(services, registry);
        eng::World& w = *world;
        w.add_image("prop", "prop.png", 100, 100);

        eng::Object* canvas = w.create("Canvas");
        canvas->local_scale = {0.01f, 0.01f, 1};
        w.canvas_scaler().canvas = canvas;
        int made = 1, tweens = 0;
        std::vector<eng::Object*> movers;
        for (int room = 0; room < 10; ++room) {
            eng::Object* bg = w.create("Bg" + std::to_string(room + 1), canvas);
            ++made;
            for (int g = 0; g < 11 && made < 1000; ++g) {
                eng::Object* group = w.create("group" + std::to_string(g), bg);
                group->local_position = {float(g * 100 - 500), float(room * 60 - 300), 0};
                ++made;
                for (int k = 0; k < 8 && made < 1000; ++k) {
                    eng::Object* o = w.create("obj" + std::to_string(made), group);
                    ++made;
                    o->local_position = {float(k * 12), float(k * 5), 0};
                    o->local_scale = {100, 100, 1};
                    o->sprite = std::make_unique<eng::Sprite>();
                    o->sprite->image = "prop";
                    o->sprite->size = {0.3f, 0.3f};
                    o->sprite->sorting_order = k;
                    if (colliders < 200 && (made % 4 == 0)) {
                        auto& c = o->add_collider();
                        c.overlap_only = colliders % 3 == 0;
                        if (bodies.size() < 10 && colliders % 19 == 0) {
                            c.overlap_only = true;
                            c.body = true;
                            o->add<Item>();
                            bodies.push_back(o);
                        }
                        ++colliders;
                    }
                    if (made % 5 == 0) {
                        Prop* p = o->add<Prop>();
                        if (calls < 50) {
                            // Far in the future: pending all through the run.
                            p->invoke("tick_fun", 1e6f + float(calls));
                            ++calls;
                        }
                    }
                    if (tweens < 100 && made % 7 == 0) movers.push_back(o), ++tweens;
                }
            }
        }
        while (made < 1000) {
            w.create("filler" + std::to_string(made), canvas);
            ++made;
        }
        objects = made;
        if (one_room)
            for (int room = 1; room < 10; ++room) canvas->child(room)->set_active(false);
        w.begin();
        for (size_t i = 0; i < movers.size(); ++i) {
            eng::Object* o = movers[i];
            if (i % 2)
                w.tweens()
                    .move(o, o->local_position + eng::Vec3{30, 10, 0}, 1.5f)
                    .loops(-1, eng::LoopType::Yoyo);
            else
                w.tweens().scale(o, {120, 120, 1}, 0.8f).loops(-1, eng::LoopType::Yoyo);
        }
        // A few routines waiting frame by frame, like web requests.
        int routines = 0;
        for (eng::Object* o : movers)
            if (Prop* p = o->get<Prop>(); p && routines < 10) {
                p->start_routine(poll(p));
                ++routines;
            }
        // Warm up: every scratch list reaches its working size.
        for (int i = 0; i < 240; ++i) step();
    }

    void step() {
        eng::World& w = *world;
        // The pointer sweeps the screen and presses now and then; the bodies drift.
        float x = float((frame * 7) % 1280);
        float y = float((frame * 3) % 720);
        w.set_pointer({x, y}, (frame / 30) % 2 == 1);
        for (size_t i = 0; i < bodies.size(); ++i)
            bodies[i]->local_position.x += ((frame / 60) % 2 ? -1.0f : 1.0f) * float(i % 3 + 1);
        w.step(1.0f / 60);
        ++frame;
    }
};

void BM_Frame(benchmark::State& state) {
    Scene scene(state.range(0) == 1);
    long before = g_allocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.step();
        ++frames;
    }
    long allocs = g_allocations.load() - before;
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0;
    state.counters["tweens"] = scene.world->tweens().running_count();
    state.counters["objects"] = scene.objects;
    state.counters["colliders"] = scene.colliders;
    state.counters["calls"] = scene.calls;
}
// Argument 0: every room active; 1: one room active.
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameAndDrawList(benchmark::State& state) {
    Scene scene;
    eng::DrawList list;
    scene.world->build_draw_list(list);
    long before = g_allocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.step();
        scene.world->build_draw_list(list);
        ++frames;
    }
    long allocs = g_allocations.load() - before;
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0;
    state.counters["draw_items"] = double(list.items.size());
}
BENCHMARK(BM_FrameAndDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
