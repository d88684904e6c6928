// One run of the engine: the services, the backend, the script types, the
// World and the frame runner, owned together and started in one place.
//
// The program, the tests, the benchmarks and the web build all start a game
// the same way:
//
//   eng::Engine engine;
//   engine.services.log.sink = nullptr;            // optional: adjust services
//   eng::EngineSetup setup;                        // scene, data folder, seed...
//   setup.register_scripts = game::register_scripts;
//   if (!engine.start(setup, eng::make_headless_backend())) ...  // engine.error says why
//   engine.begin();                                // first frame may now run
//   while (engine.frame()) {}
//
// Between start() and begin() the loaded scene can still be changed (a test
// switching on test mode, say). A caller that builds its scene in code leaves
// `setup.scene` empty and creates objects in `engine.world` before begin().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "http.h"
#include "scene_loader.h"
#include "script.h"
#include "services.h"
#include "world.h"

namespace eng {

// The wall-clock time of each frame, from the start of its input handling
// until its present returns (headless: until its draw list is built).
class FrameStats {
public:
    void add(double ms) { times_.push_back(float(ms)); }
    size_t frames() const { return times_.size(); }
    // "frames: N, first F ms, median X ms, p99 Y ms, max Z ms, over 16.7 ms: A,
    // over 33 ms: B": N counts every frame; the first (which waits for what the
    // first screen needs) is given apart and left out of the other figures.
    std::string line() const;

private:
    std::vector<float> times_;  // milliseconds, in frame order
};

// One frame of a running program: poll, step, draw. The desktop loop calls it
// repeatedly; the web build hands it to the browser.
class Runner {
public:
    Runner(Backend& backend, World& world) : backend_(backend), world_(world) {}
    // false once the program should end.
    bool frame();
    DrawList& draw_list() { return list_; }
    // Headless runs skip building the draw list, which nothing renders;
    // a test that looks at the list turns this on.
    bool draw_headless = false;
    // Times every frame when set (--frame-stats); a headless run then builds
    // its draw lists too, so its frames do the work a window's do.
    FrameStats* stats = nullptr;

private:
    bool run_frame();
    Backend& backend_;
    World& world_;
    DrawList list_;
};

// What a run starts with.
struct EngineSetup {
    std::string scene;     // scene file; empty: the caller builds the scene itself
    std::string data_dir;  // persistent-data folder, created when missing; empty: none
    PlatformKind platform = PlatformKind::Desktop;
    uint32_t seed = 1;  // 0 asks for the clock
    BackendOptions backend;
    std::function<void(ScriptRegistry&)> register_scripts;
    // What the keyboard focus may land on and what Backspace presses; empty:
    // every button and scripted collider, and Backspace presses nothing.
    std::function<FocusRules(World&)> focus_rules;
    // Makes the HTTP service; empty: the run makes no web requests.
    std::function<std::unique_ptr<Http>(Services&)> make_http;
    // Requests may reach only the loopback address (tests; scripted runs always).
    bool loopback_only = false;
    // The application identifier the platform reports; empty: the default.
    std::string app_id;
    // What the game may show next, for the backend to prepare (World::set_upcoming).
    World::UpcomingFn upcoming;
    // Script settings changed for this run ("PATH:Script.field=VALUE"),
    // applied after the scene loads (see field_override.h).
    std::vector<std::string> overrides;
};

// How far start() got.
enum class StartFailure { None, Backend, Scene, Override };

class Engine {
public:
    Engine() = default;
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Declared in this order so that the runner and the World go first, then
    // the backend, and the services the backend filled go last.
    Services services;
    std::unique_ptr<Http> http;
    std::unique_ptr<Backend> backend;
    ScriptRegistry registry;
    std::unique_ptr<World> world;
    std::unique_ptr<Runner> runner;
    FrameStats frame_stats;  // filled when the runner's `stats` points here

    // The scene load's outcome (its errors name the file and JSON location).
    SceneLoadResult loaded;
    StartFailure failure = StartFailure::None;
    std::string error;  // one line: why start() failed

    // Fills the services from `setup`, opens `backend`, registers the script
    // types, makes the World and loads the scene. false, with `failure` and
    // `error` set, when the backend does not open or the scene does not load
    // (a scene that loads with errors is not started). The World has not
    // begun: call begin().
    bool start(const EngineSetup& setup, std::unique_ptr<Backend> backend);
    // Hands the finished scene to the backend (its images are prepared),
    // begins the World (its first scripts are created) and makes the runner.
    void begin();
    // Runs one frame; false once the program should end.
    bool frame() { return runner && runner->frame(); }
};

}  // namespace eng
