// One headless frame with a puzzle view open: find the same, with all ten
// cards turning at once (more than play allows, two at a time), on the small
// puzzles' fixture scene. The engine step alone, and with the draw list.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/engine.h"
#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"

namespace {

struct OpenView {
    std::string data;
    eng::Engine engine;
    eng::World* world = nullptr;
    FindSame* puzzle = nullptr;
    std::vector<eng::Object*> cards;
    std::vector<eng::Tween> turns;
    int face = 1;

    OpenView() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_puzzle.XXXXXX").string();
        if (::mkdtemp(pattern.data())) data = pattern;
        engine.services.log.sink = nullptr;
        engine.services.log.keep = 100;
        eng::EngineSetup setup;
        setup.scene = std::string(ESCAPE_SOURCE_DIR) + "/tests/puzzles/puzzles_scene.json";
        setup.data_dir = data;
        setup.register_scripts = game::register_scripts;
        engine.start(setup, eng::make_headless_backend());
        world = engine.world.get();
        // The fixture draws nothing (its sprites name no image): give every
        // sprite one, so the draw list holds what a real view shows.
        std::vector<eng::Object*> todo(world->roots().begin(), world->roots().end());
        while (!todo.empty()) {
            eng::Object* o = todo.back();
            todo.pop_back();
            if (o->sprite && o->sprite->image.empty()) o->sprite->image = "box";
            for (eng::Object* c : o->children()) todo.push_back(c);
        }
        engine.begin();
        step(2);
        Global& g = *world->find_script<Global>();
        g.resume = true;
        world->find("Canvas/Title")->get_script("Title")->call("resume_fun");
        step(2);
        // Into the view as a tap on its spot does it.
        world->find("Canvas/Bg1/zoom18")->get_script("Zoom_Touch")->on_release();
        step(2);
        puzzle = world->find("Canvas/Zoom/zoom18/cards")->get<FindSame>();
        for (int i = 1; i <= 10; ++i)
            cards.push_back(world->find("Canvas/Zoom/zoom18/cards/b" + std::to_string(i)));
        turns.resize(cards.size());
        step(120);
    }
    ~OpenView() {
        engine.runner.reset();
        engine.world.reset();
        engine.backend.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Every card keeps turning, face up and down in turn.
            if (puzzle)
                for (size_t c = 0; c < cards.size(); ++c)
                    if (!turns[c].active()) {
                        turns[c] = puzzle->turn(cards[c], static_cast<float>(face));
                        face = 1 - face;
                    }
            world->step(1.0f / 60);
        }
    }
};

void BM_FindSameFrame(benchmark::State& state) {
    OpenView view;
    if (!view.puzzle) {
        state.SkipWithError("the fixture scene has no find-the-same view");
        return;
    }
    for (auto _ : state) view.step();
    state.counters["tweens"] = view.world->tweens().running_count();
}
BENCHMARK(BM_FindSameFrame)->Unit(benchmark::kMicrosecond);

void BM_FindSameFrameAndDrawList(benchmark::State& state) {
    OpenView view;
    eng::DrawList list;
    for (auto _ : state) {
        view.step();
        view.world->build_draw_list(list);
    }
    state.counters["draw_items"] = double(list.items.size());
}
BENCHMARK(BM_FindSameFrameAndDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
