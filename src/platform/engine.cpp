/*
 * Takes a run from its setup to its teardown. start() fills the shared services first, opens the
 * backend on them, and only then registers the script types, makes the World and loads the scene,
 * because each stage uses what the one before left. It stops at the first stage that fails,
 * keeping what was made so far for the destructor to release. begin() needs a start() that
 * succeeded, since it dereferences both the backend and the World.
 */
#include "engine.h"

#include "field_override.h"

#include <filesystem>
#include <system_error>

namespace eng {

bool Runner::frame() {
    if (!backend_.poll(world_)) return false;
    // Web requests move on once a frame and never hold the frame up.
    if (Http* http = world_.services().http) http->poll();
    // A quit raised while polling ends the run before the World steps again; one raised by a
    // script during the step is caught by the return below, after that frame was presented.
    if (world_.services().quit_requested) return false;
    world_.step(backend_.frame_time());
    if (draw_headless || !backend_.headless()) world_.build_draw_list(list_);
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
        if (http) http->loopback_only = setup.loopback_only || setup.backend.scripted;
    }
    services.scene_file = setup.scene;
    if (!setup.data_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(setup.data_dir, ec);
        // A folder that cannot be made is only logged, and the start goes on without it.
        if (ec) services.log.error("cannot create the data folder " + setup.data_dir + ": " + ec.message());
    }

    backend = std::move(made);
    // Remembered so that a failed open() is explained by a line it logged itself: with 3 lines
    // before and 5 after, the fifth becomes the error.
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
    runner = std::make_unique<Runner>(*backend, *world);
}

}  // namespace eng
