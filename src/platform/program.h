// The escape-room program: command line, services, backend, scene and the
// per-frame callback, shared by the real executable and test programs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "engine.h"
#include "readable.h"
#include "script.h"
#include "world.h"

namespace eng {

struct ProgramOptions {
    std::string scene;     // scene file; default: the bundled one
    std::string data_dir;  // persistent-data folder; default: the per-user data folder
    std::string script;    // automation script
    bool headless = false;
    bool help = false;
    bool has_platform = false;
    PlatformKind platform = PlatformKind::Desktop;
    bool has_seed = false;
    uint32_t seed = 0;  // 0: from the clock; headless runs without --seed use a fixed one
    int width = 1280, height = 720;
    bool quiet = false;                  // no log lines on stderr
    bool verbose = false;                // every log line on stderr, not only warnings and errors
    std::vector<std::string> overrides;  // --set PATH:Script.field=VALUE, in order
    std::string app_id;                  // --app-id; empty: the platform's default
    bool check = false;                  // check the scene instead of playing it
    std::string plan;                    // with check: where to write the shortest plan
    bool frame_stats = false;            // time every frame; one summary line at the end
    int texture_budget_mib = 0;          // --texture-budget: rasters and textures held, MiB; 0: default
};

// Parses argv; on a bad option returns false with the message in `error`.
bool parse_options(int argc, char** argv, ProgramOptions& out, std::string& error);
std::string usage_text();

// The game's hooks: registering its scripts and reading its shared state for
// the driver's `expect state` and `dump`.
struct GameHooks {
    std::function<void(ScriptRegistry&)> register_scripts;
    // What the keyboard focus may land on (engine.h's EngineSetup::focus_rules).
    std::function<FocusRules(World&)> focus_rules;
    // Reads a field of the shared state ("obj_arr[7]", "inv_arr") as text; false if unknown.
    std::function<bool(World&, const std::string& field, std::string& value)> read_state;
    std::function<std::string(World&)> dump_state;  // JSON text
    // The game's invariants, checked by the driver's `monkey` after every
    // frame: "" while they hold, else what is wrong.
    std::function<std::string(World&)> check_invariants;
    // What the objects of the current frame are to the driver's `expect
    // readable` (fixed buttons, frames, layers, overlays); empty: only the
    // rules that need no roles apply.
    ReadableRolesFn readable_roles;
    std::string default_scene;  // path of the bundled scene
    // Makes the window backend (the desktop one when it is compiled in);
    // empty when the build has no window.
    std::function<std::unique_ptr<Backend>()> make_window_backend;
    // Makes the HTTP service; empty: the build makes no web requests.
    std::function<std::unique_ptr<Http>(Services&)> make_http;
    // What the player may see next (World::set_upcoming); empty: nothing.
    World::UpcomingFn upcoming;
    // `--check [SCENE] [--plan FILE]`: checks the scene file and returns the
    // exit status; empty when the game offers no checker.
    std::function<int(const std::string& scene, const std::string& plan)> check;
};

// Runs the program; returns the process exit code.
int run_program(int argc, char** argv, const GameHooks& hooks);

}  // namespace eng
