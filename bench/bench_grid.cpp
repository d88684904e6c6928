// The grid puzzles: one frame of the fixture scene while an exchange moves
// with the trail on (the trail copies one object a frame), and the solver on
// the largest fixed-table puzzles.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "checker/move_words.h"
#include "game.h"
#include "platform/engine.h"
#include "puzzles/grid/grid_scripts.h"
#include "state/Global.h"

namespace {

struct Room {
    std::string data;
    eng::Engine engine;
    eng::World* world = nullptr;

    Room() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_grid.XXXXXX").string();
        if (::mkdtemp(pattern.data())) data = pattern;
        engine.services.log.sink = nullptr;
        engine.services.log.keep = 1000;
        eng::EngineSetup setup;
        setup.scene = std::string(ESCAPE_SOURCE_DIR) + "/tests/grid/fixture/grid_scene.json";
        setup.data_dir = data;
        setup.register_scripts = game::register_scripts;
        engine.start(setup, eng::make_headless_backend());
        engine.begin();
        world = engine.world.get();
    }
    ~Room() {
        engine.runner.reset();
        engine.world.reset();
        engine.backend.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
    void click(const std::string& path) {
        eng::Object* o = world->find(path);
        eng::Vec2 at = world->camera().world_to_screen(o->collider_bounds().center());
        world->set_pointer(at, true);
        frames(1);
        world->set_pointer(at, false);
        frames(1);
    }
};

// Frames of the all-in-one exchange puzzle (zoom1 of the fixture) during
// moves: pieces 1 and 2 exchange again and again, each move 0.3 s with the
// trail and the full turn on.
void BM_FrameDuringTrailMove(benchmark::State& state) {
    Room r;
    r.frames(2);
    r.click("Canvas/Bg1/zoom1");
    r.frames(2);
    auto* p = r.world->find("Canvas/Zoom/zoom1/puzzle")->get<Swap_All_in_One>();
    int64_t moving = 0;
    for (auto _ : state) {
        if (p->move) {
            state.PauseTiming();
            r.click("Canvas/Zoom/zoom1/puzzle/b1");
            r.click("Canvas/Zoom/zoom1/puzzle/b2");
            state.ResumeTiming();
        }
        r.engine.frame();
        if (!p->move) ++moving;
    }
    state.counters["frames_moving"] = static_cast<double>(moving);
    state.counters["trail_copies"] = static_cast<double>(p->object()->child_count() - 9);
}
BENCHMARK(BM_FrameDuringTrailMove)->Unit(benchmark::kMicrosecond);

void BM_Solve(benchmark::State& state, const char* name) {
    grid::Grid g;
    grid::fixed_class(name, g);
    size_t seen = 0, moves = 0;
    for (auto _ : state) {
        grid::Solution s = grid::solve(g);
        seen = s.arrangements_seen;
        moves = s.moves.size();
        benchmark::DoNotOptimize(s);
    }
    state.counters["arrangements"] = static_cast<double>(seen);
    state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK_CAPTURE(BM_Solve, Swap_Move, "Swap_Move")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, move_puzzle1, "move_puzzle1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, Count_Equal_Swap, "Count_Equal_Swap")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, backup_Swap_Puzzle1, "backup_Swap_Puzzle1")->Unit(benchmark::kMillisecond);

// The hint's search for the next move: from the start, within the bound a
// press may spend (checker/move_words.h); `found` says whether it ended in a
// way to the answer or gave up at the bound.
void BM_HintSearch(benchmark::State& state, const char* name) {
    grid::Grid g;
    grid::fixed_class(name, g);
    size_t seen = 0;
    bool found = false;
    for (auto _ : state) {
        grid::Solution s = grid::solve(g, g.start, checker::kMoveSolveBound);
        seen = s.arrangements_seen;
        found = s.status == grid::Solution::Status::Solved;
        benchmark::DoNotOptimize(s);
    }
    state.counters["arrangements"] = static_cast<double>(seen);
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_HintSearch, Swap_Move, "Swap_Move")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HintSearch, move_puzzle1, "move_puzzle1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HintSearch, backup_Swap_Puzzle1, "backup_Swap_Puzzle1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HintSearch, Swap_Puzzle_No_crop, "Swap_Puzzle_No_crop")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
