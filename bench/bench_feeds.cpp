// The feeds against the loopback HTTPS fixture server (tests/promo/):
//   BM_FeedLoad   from the first frame to popup_loaded, frames run back to
//                 back with the HTTP service polled once a frame; counters:
//                 the longest frame, the time to popup_loaded, frames run.
// Arg 0: the spreadsheet in "GoogleJson" mode (one document, five icons);
// arg 1: the spreadsheet host unreachable, so the chain falls to the
// portal's list (a failed connection, one list, five icons); arg 2: no
// feeds at all, for comparison: the longest of 4500 frames from the start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "../tests/promo/fixture.h"
#include "game.h"
#include "platform/backend.h"
#include "platform/engine.h"
#include "state/Global.h"

namespace {

using clock_type = std::chrono::steady_clock;
using nlohmann::json;

// Builds the fixture on the first call and gives the same server to every later one, so its setup
// is never part of a timed loop. Callers must check up() before using it.
FixtureServer& server() {
    static FixtureServer* s = [] {
        std::string dir =
            std::filesystem::temp_directory_path() / ("escape-bench-feeds-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        auto* f = new FixtureServer(dir);
        for (int i = 0; i < 6; ++i) f->put("icons/" + std::to_string(i) + ".png", make_png(128, 128));
        json rows = json::array();
        auto text = [](const std::string& v) { return json{{"userEnteredValue", {{"stringValue", v}}}}; };
        // The first row carries the mode; each of the five after it holds six cells, with the name
        // third, the link fifth and the icon's address last.
        rows.push_back({{"values", {text("m"), text("GoogleJson")}}});
        for (int i = 1; i <= 5; ++i)
            rows.push_back({{"values",
                             {text("Android"), text("-"), text("Game " + std::to_string(i)), text("-"),
                              text("https://games.example.org/" + std::to_string(i)),
                              text(f->url("/icons/" + std::to_string(i) + ".png"))}}});
        // The number of braces decides between object and array here. The result is an object
        // whose "sheets" is an array of one sheet, with the title "TVR" and a "data" array of one
        // object that holds the rows.
        json doc = {{"sheets", {{{"properties", {{"title", "TVR"}}}, {"data", {{{"rowData", rows}}}}}}}};
        f->put("sheets/bench.json", doc.dump());
        json list = json::array();
        for (int i = 0; i < 6; ++i)
            list.push_back({{"Name", "Game " + std::to_string(i)},
                            {"Play_Type", "Web"},
                            {"IconUrl", f->url("/icons/" + std::to_string(i) + ".png")}});
        f->put("portal/TVR_Popup.json", list.dump());
        return f;
    }();
    return *s;
}

void BM_FeedLoad(benchmark::State& state) {
    FixtureServer& s = server();
    if (!s.up()) {
        state.SkipWithError(s.start_error.c_str());
        return;
    }
    const bool chain = state.range(0) == 1;
    const bool baseline = state.range(0) == 2;
    double longest = 0, to_loaded = 0, frames = 0;
    for (auto _ : state) {
        // Each iteration starts a new engine, so every load begins with popup_loaded unset by the
        // run before.
        eng::Engine engine;
        engine.services.log.sink = nullptr;
        eng::EngineSetup setup = game::setup(std::string(ESCAPE_ASSET_DIR) + "/scene.json");
        setup.seed = 1;
        setup.loopback_only = true;
        setup.data_dir =
            std::filesystem::temp_directory_path() / ("escape-bench-feeds-data-" + std::to_string(getpid()));
        const std::string f = "Canvas/Feeds:Feed_Settings.";
        // Port 1 on the loopback address stands for the unreachable host: with nothing listening
        // there, the connection is refused and the feeds move on to the portal.
        setup.overrides = {f + "sheets_host=" + (chain ? std::string("127.0.0.1:1") : s.host()),
                           f + "portal_host=" + s.host(),
                           f + "popup_sheet_id=bench",
                           f + "api_key=benchkey",
                           f + "popup_folder=portal",
                           f + "ca_file=" + s.ca_file()};
        // The comparison run drops all feed settings and keeps the rest of the setup the same.
        if (baseline) setup.overrides.clear();
        if (!engine.start(setup, eng::make_headless_backend())) {
            state.SkipWithError(engine.error.c_str());
            return;
        }
        engine.begin();
        Global* g = engine.world->find_script<Global>();
        // The counters start here, after the scene is loaded and begun, while the benchmark's own
        // time also includes starting the engine.
        auto start = clock_type::now();
        double run_longest = 0;
        int n = 0;
        // The baseline has no popup to wait for and stops after 4500 frames; the others stop when
        // the popup has loaded. Twenty seconds end either loop.
        while ((baseline ? n < 4500 : !g->popup_loaded) &&
               clock_type::now() - start < std::chrono::seconds(20)) {
            auto a = clock_type::now();
            engine.frame();
            double ms = std::chrono::duration<double, std::milli>(clock_type::now() - a).count();
            run_longest = std::max(run_longest, ms);
            ++n;
        }
        if (!g->popup_loaded && !baseline) {
            state.SkipWithError("the popup did not load within 20 s");
            return;
        }
        // The longest frame is the worst over all iterations, while the other two counters are
        // averages. Runs with longest frames of 4, 9 and 5 ms report 9.
        longest = std::max(longest, run_longest);
        // In the baseline this is just the time its frames took.
        to_loaded += std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
        frames += n;
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["to_popup_loaded_ms"] = to_loaded / double(state.iterations());
    state.counters["frames"] = frames / double(state.iterations());
}
BENCHMARK(BM_FeedLoad)->Arg(0)->Arg(1)->Arg(2)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
