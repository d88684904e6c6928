// The bundled escape room played from a new game to the game-complete page
// by its walkthrough script, headless, on the fixed 1/60 s clock and as fast
// as the machine allows. Reports the wall time of one play-through, how many
// saves it makes and what those saves cost.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "game.h"
#include "platform/backend.h"
#include "platform/driver.h"
#include "platform/program.h"
#include "platform/scene_loader.h"
#include "platform/world.h"
#include "state/Global.h"

namespace {

struct Play {
    std::string data;
    eng::Engine engine;
    eng::GameHooks hooks = game::hooks(ESCAPE_ASSET_DIR);
    std::unique_ptr<eng::World>& world = engine.world;

    Play() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_walkthrough.XXXXXX").string();
        if (::mkdtemp(pattern.data())) data = pattern;
        engine.services.log.sink = nullptr;
        engine.services.log.keep = 1000;
        eng::EngineSetup setup = game::setup(hooks.default_scene);
        setup.data_dir = data;
        setup.backend.scripted = true;
        if (engine.start(setup, eng::make_headless_backend())) engine.begin();
    }
    ~Play() {
        engine.world.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    Global& g() const { return *world->find_script<Global>(); }
};

void BM_Walkthrough(benchmark::State& state) {
    const std::string script = std::string(ESCAPE_ASSET_DIR) + "/walkthrough.txt";
    int saves = 0;
    double per_save = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto play = std::make_unique<Play>();
        eng::Driver driver(*play->world, play->hooks, [&] { return play->engine.frame(); });
        state.ResumeTiming();
        eng::DriverResult r = driver.run_file(script);
        state.PauseTiming();
        if (!r.ok) {
            state.SkipWithError(r.message.c_str());
            break;
        }
        saves = play->g().saves_written;
        // What one save costs on this state and disk, to price the play's saves.
        const int n = 20;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) play->g().SaveGame();
        per_save = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
        play.reset();
        state.ResumeTiming();
    }
    state.counters["saves"] = saves;
    state.counters["save_ms_each"] = per_save * 1e3;
    state.counters["save_ms_total"] = saves * per_save * 1e3;
}
BENCHMARK(BM_Walkthrough)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
