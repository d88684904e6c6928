// The scene checker and the hints on the bundled scene: building the
// progress model, the whole check (model, static checks, search), and one
// hint from the start of a game (the work of a press of the hint button
// once its model is made).
#include <benchmark/benchmark.h>

#include <string>

#include "checker/check.h"
#include "checker/hints.h"
#include "game.h"
#include "platform/backend.h"
#include "platform/engine.h"

namespace {

struct Loaded {
    eng::Engine engine;
    explicit Loaded(const std::string& file) {
        engine.services.log.sink = nullptr;
        if (!engine.start(game::setup(file), eng::make_headless_backend())) std::abort();
    }
};

std::string scene(int which) {
    return which == 0 ? std::string(ESCAPE_ASSET_DIR) + "/scene.json"
                      : std::string(ESCAPE_SOURCE_DIR) + "/tests/checker/fixtures/puzzles_game.json";
}

void BM_BuildModel(benchmark::State& state) {
    Loaded l(scene(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::vector<checker::Finding> f;
        checker::Model m = checker::build_model(*l.engine.world, f, state.range(1) != 0);
        benchmark::DoNotOptimize(m.actions.size());
    }
}
// Second argument: with the puzzles' plan lines (1) or without, as the hint button builds it (0).
BENCHMARK(BM_BuildModel)->Args({0, 1})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);

void BM_CheckWorld(benchmark::State& state) {
    Loaded l(scene(0));
    size_t states = 0;
    for (auto _ : state) {
        checker::Report r = checker::check_world(*l.engine.world);
        states = r.exploration.states.size();
    }
    state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(BM_CheckWorld)->Unit(benchmark::kMillisecond);

void BM_HintFromStart(benchmark::State& state) {
    Loaded l(scene(static_cast<int>(state.range(0))));
    std::vector<checker::Finding> f;
    checker::Model m = checker::build_model(*l.engine.world, f);
    for (auto _ : state) {
        checker::Hint h = checker::hint_for(m, m.start);
        benchmark::DoNotOptimize(h.action);
    }
}
BENCHMARK(BM_HintFromStart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
