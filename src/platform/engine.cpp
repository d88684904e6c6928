/*
 * Starts a run, drives its frames and sums up their times. Engine::start fills the services, opens
 * the backend, then builds the World and loads the scene into it, stopping at the first failure
 * with `failure` and `error` set. Engine::begin must follow a successful start, since it makes the
 * Runner that each frame goes through. The backend, the World and the script code share one
 * Services, whose `quit_requested` flag ends the run.
 */
#include "engine.h"

#include "field_override.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace eng {

std::string FrameStats::line() const {
    // With one frame or none, `rest` is empty and the median, p99, max and both counts come out as
    // 0.
    std::vector<float> rest(times_.size() > 1 ? times_.begin() + 1 : times_.end(), times_.end());
    std::sort(rest.begin(), rest.end());
    auto at_rank = [&rest](double q) {  // nearest rank
        if (rest.empty()) return 0.0f;
        // With 10 later frames, q 0.5 gives rank 5, so rest[4], and q 0.99 rounds 9.9 up to rank
        // 10, the slowest.
        size_t rank = size_t(std::max(1.0, std::ceil(q * double(rest.size()))));
        return rest[std::min(rank, rest.size()) - 1];
    };
    // A 40 ms frame counts here and in `over_33` as well.
    const long over_16 = std::count_if(rest.begin(), rest.end(), [](float t) { return t > 16.7f; });
    const long over_33 = std::count_if(rest.begin(), rest.end(), [](float t) { return t > 33.0f; });
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "frames: %zu, first %.2f ms, median %.2f ms, p99 %.2f ms, max %.2f ms, over 16.7 ms: %ld, "
                  "over 33 ms: %ld",
                  times_.size(), times_.empty() ? 0.0 : double(times_.front()), double(at_rank(0.5)),
                  double(at_rank(0.99)), rest.empty() ? 0.0 : double(rest.back()), over_16, over_33);
    return buf;
}

bool Runner::frame() {
    if (!stats) return run_frame();
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const bool go_on = run_frame();
    const double ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
    // A frame over the slower goal is named, so the log shows what it did.
    if (stats->frames() > 0 && ms > 33.0)
        world_.log().info("frame-stats: frame " + std::to_string(stats->frames()) + " took " +
                          std::to_string(int(ms)) + " ms");
    // Added after the check above, so frames() there is still this frame's index from 0, and the
    // first frame is never named.
    stats->add(ms);
    return go_on;
}

bool Runner::run_frame() {
    if (!backend_.poll(world_)) return false;
    // Web requests move on once a frame and never hold the frame up.
    if (Http* http = world_.services().http) http->poll();
    // Polling may have asked to quit; the World is then neither stepped nor drawn again. A quit
    // asked for during the step still presents that frame before false is returned.
    if (world_.services().quit_requested) return false;
    world_.step(backend_.frame_time());
    if (draw_headless || stats || !backend_.headless()) world_.build_draw_list(list_);
    backend_.present(world_, list_);
    return !world_.services().quit_requested;
}

Engine::~Engine() {
    // The World goes before the backend whose services its scripts use.
    runner.reset();
    world.reset();
    backend.reset();
    http.reset();
}

bool Engine::start(const EngineSetup& setup, std::unique_ptr<Backend> made) {
    services.platform = setup.platform;
    services.seed = setup.seed;
    services.data_dir = setup.data_dir;
    if (!setup.app_id.empty()) services.app_id = setup.app_id;
    if (setup.make_http) {
        http = setup.make_http(services);
        services.http = http.get();
        // A scripted backend forces this on, whatever the setup says.
        if (http) http->loopback_only = setup.loopback_only || setup.backend.scripted;
    }
    services.scene_file = setup.scene;
    if (!setup.data_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(setup.data_dir, ec);
        // Only logged: the run goes on without the folder.
        if (ec) services.log.error("cannot create the data folder " + setup.data_dir + ": " + ec.message());
    }

    backend = std::move(made);
    // Lets a failed open be told by the last line it logged itself, not by an older one.
    size_t lines_before = services.log.lines().size();
    if (!backend || !backend->open(services, setup.backend)) {
        const auto& lines = services.log.lines();
        failure = StartFailure::Backend;
        error = !backend                      ? "there is no backend to open"
                : lines.size() > lines_before ? lines.back().text
                                              : "the backend did not open";
        return false;
    }

    if (setup.register_scripts) setup.register_scripts(registry);
    world = std::make_unique<World>(services, registry);
    world->set_upcoming(setup.upcoming);
    if (setup.focus_rules) world->set_focus_rules(setup.focus_rules(*world));
    if (!setup.scene.empty()) {
        loaded = load_scene_file(*world, setup.scene);
        if (!loaded.ok) {
            failure = StartFailure::Scene;
            error = loaded.errors.empty() ? setup.scene + ": the scene could not be loaded"
                                          : loaded.errors.front().text();
            return false;
        }
    }
    if (!apply_field_overrides(*world, setup.overrides, error)) {
        failure = StartFailure::Override;
        return false;
    }
    return true;
}

void Engine::begin() {
    // After any objects a caller added in code, so their images are prepared too.
    backend->scene_loaded(*world);
    world->begin();
    // The Runner keeps references to both, so it is made last and destroyed first.
    runner = std::make_unique<Runner>(*backend, *world);
}

}  // namespace eng
