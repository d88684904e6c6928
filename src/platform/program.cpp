// The escape-room program: options, services, backend, scene, then either the
// automation driver or the per-frame loop.
#include "program.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "driver.h"
#include "scene_loader.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <thread>  // sleeping between headless frames only; the web build has no threads
#endif

namespace eng {

namespace {

// Reads an option's value: "--scene FILE" or "--scene=FILE".
bool take_value(int argc, char** argv, int& i, const std::string& arg, const std::string& name,
                std::string& value, std::string& error) {
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= argc) {
        error = name + " needs a value";
        return false;
    }
    value = argv[++i];
    return true;
}

bool parse_uint32(const std::string& s, uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > 0xffffffffu) return false;
    out = uint32_t(v);
    return true;
}

// An application identifier as the platforms write them: com.example.game_2.
bool valid_app_id(const std::string& s) {
    if (s.empty() || s.size() > 255) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return false;
    return true;
}

constexpr uint32_t kMaxSide = 16384;  // pixels, either side of the window or virtual screen

// "1280x720" (or "1280X720"), each side 1..16384 pixels.
bool parse_size(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    uint32_t a = 0, b = 0;
    if (!parse_uint32(s.substr(0, x), a) || !parse_uint32(s.substr(x + 1), b)) return false;
    if (a < 1 || b < 1 || a > kMaxSide || b > kMaxSide) return false;
    w = int(a);
    h = int(b);
    return true;
}

bool parse_side(const std::string& s, int& out) {
    uint32_t v = 0;
    if (!parse_uint32(s, v) || v < 1 || v > kMaxSide) return false;
    out = int(v);
    return true;
}

// The per-user data folder: $XDG_DATA_HOME/escape-room, else
// ~/.local/share/escape-room. A relative XDG_DATA_HOME is ignored, as the
// base-directory convention asks: it would depend on where the game starts.
std::string default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/escape-room";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/escape-room";
    return "escape-room-data";
}

// Whether a window can be opened at all. On X11 and Wayland systems a
// missing DISPLAY and WAYLAND_DISPLAY means no window system to talk to (an
// explicit SDL_VIDEODRIVER, such as the offscreen one, is left to decide).
bool display_available(std::string& why) {
#if defined(__linux__) || defined(__FreeBSD__)
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) return true;
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
#else
    (void)why;
    return true;
#endif
}

const char* level_prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        default:
            return "";
    }
}

// Runs frames until the program should end. A headless run without a script
// has no vsync to pace it, so it keeps to the real clock instead of spinning.
void run_frame_loop(Runner& runner, Backend& backend) {
#ifdef __EMSCRIPTEN__
    (void)backend;
    // The browser calls the frame; simulating an infinite loop leaves this
    // function without returning. What the frames use lives on the heap.
    emscripten_set_main_loop_arg(
        [](void* r) {
            if (!static_cast<Runner*>(r)->frame()) emscripten_cancel_main_loop();
        },
        &runner, 0, 1);
#else
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / 60));
    while (runner.frame()) {
        if (!backend.headless()) continue;
        next += step;
        auto now = clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;  // fell behind: do not try to catch up
    }
#endif
}

}  // namespace

bool parse_options(int argc, char** argv, ProgramOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto is = [&](const char* name) {
            size_t n = std::char_traits<char>::length(name);
            return arg == name || (arg.size() > n && arg.compare(0, n, name) == 0 && arg[n] == '=');
        };
        std::string value;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--quiet") {
            out.quiet = true;
        } else if (arg == "--verbose") {
            out.verbose = true;
        } else if (arg == "--frame-stats") {
            out.frame_stats = true;
        } else if (arg == "--check") {
            out.check = true;
            // An optional scene file follows: `--check assets/scene.json`.
            if (i + 1 < argc && argv[i + 1][0] != '-') out.scene = argv[++i];
        } else if (is("--check")) {
            out.check = true;
            out.scene = arg.substr(std::string("--check=").size());
        } else if (is("--plan")) {
            if (!take_value(argc, argv, i, arg, "--plan", out.plan, error)) return false;
        } else if (is("--scene")) {
            if (!take_value(argc, argv, i, arg, "--scene", out.scene, error)) return false;
        } else if (is("--data-dir")) {
            if (!take_value(argc, argv, i, arg, "--data-dir", out.data_dir, error)) return false;
        } else if (is("--script")) {
            if (!take_value(argc, argv, i, arg, "--script", out.script, error)) return false;
        } else if (is("--platform")) {
            if (!take_value(argc, argv, i, arg, "--platform", value, error)) return false;
            if (!parse_platform(value, out.platform)) {
                error = "--platform must be android, web or desktop, not \"" + value + "\"";
                return false;
            }
            out.has_platform = true;
        } else if (is("--seed")) {
            if (!take_value(argc, argv, i, arg, "--seed", value, error)) return false;
            if (!parse_uint32(value, out.seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, not \"" + value + "\"";
                return false;
            }
            out.has_seed = true;
        } else if (is("--width") || is("--height")) {
            bool width = is("--width");
            const char* name = width ? "--width" : "--height";
            if (!take_value(argc, argv, i, arg, name, value, error)) return false;
            if (!parse_side(value, width ? out.width : out.height)) {
                error = std::string(name) + " needs a whole number of pixels from 1 to 16384, not \"" +
                        value + "\"";
                return false;
            }
        } else if (is("--texture-budget")) {
            if (!take_value(argc, argv, i, arg, "--texture-budget", value, error)) return false;
            uint32_t mib = 0;
            if (!parse_uint32(value, mib) || mib < 1 || mib > 65536) {
                error = "--texture-budget needs a whole number of MiB from 1 to 65536, not \"" + value + "\"";
                return false;
            }
            out.texture_budget_mib = int(mib);
        } else if (is("--set")) {
            if (!take_value(argc, argv, i, arg, "--set", value, error)) return false;
            if (value.find(':') == std::string::npos || value.find('=') == std::string::npos) {
                error = "--set needs PATH:Script.field=VALUE, not \"" + value + "\"";
                return false;
            }
            out.overrides.push_back(value);
        } else if (is("--app-id")) {
            if (!take_value(argc, argv, i, arg, "--app-id", value, error)) return false;
            if (!valid_app_id(value)) {
                error =
                    "--app-id needs an identifier of letters, digits, '.', '_' and '-' (at most 255), not "
                    "\"" +
                    value + "\"";
                return false;
            }
            out.app_id = value;
        } else if (is("--size")) {
            if (!take_value(argc, argv, i, arg, "--size", value, error)) return false;
            if (!parse_size(value, out.width, out.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels (such as 1280x720), not \"" + value + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    if (!out.plan.empty() && !out.check) {
        error = "--plan needs --check";
        return false;
    }
    return true;
}

std::string usage_text() {
    return "Usage: escape-room [OPTION]...\n"
           "A point-and-click escape room. With no options it opens a window on the bundled scene.\n"
           "\n"
           "  --scene FILE         play this scene file instead of the bundled one\n"
           "  --data-dir DIR       keep the save file in DIR (default: $XDG_DATA_HOME/escape-room,\n"
           "                       or ~/.local/share/escape-room); created when missing\n"
           "  --headless           run without a window: a virtual 1280x720 screen, fixed 1/60 s frames\n"
           "  --script FILE        play an automation script (see docs/automation.md); exits 0 when\n"
           "                       every expectation holds, 1 when one fails\n"
           "  --platform NAME      behave as the android, web or desktop build\n"
           "  --seed N             seed of the random source (default: from the clock; headless\n"
           "                       runs use 1 so that they repeat; 0 asks for the clock)\n"
           "  --width N            window or virtual screen width in pixels (default 1280)\n"
           "  --height N           window or virtual screen height in pixels (default 720)\n"
           "  --size WxH           both at once, such as 1280x720\n"
           "  --set PATH:Script.field=VALUE\n"
           "                       change a script setting of the scene for this run (repeatable),\n"
           "                       such as --set Canvas:Global.web_package=Q7B_game\n"
           "  --app-id ID          the application identifier the platform reports\n"
           "  --quiet              write no log lines to stderr\n"
           "  --verbose            write every log line to stderr (default: warnings and errors)\n"
           "  --frame-stats        time every frame; when the program ends, write one line of\n"
           "                       figures (median, p99, worst, frames over 16.7 and 33 ms) to\n"
           "                       stderr and the log\n"
           "  --texture-budget MIB keep the images' rasters and textures under MIB mebibytes\n"
           "                       (default: nine screens of the window, at least 40); those\n"
           "                       drawn longest ago are made again when needed\n"
           "  --check [SCENE]      check the scene (default: the bundled one) and exit: 0 nothing\n"
           "                       stands in a player's way, 1 a finding blocks progress, 2 the\n"
           "                       scene cannot be read\n"
           "  --plan FILE          with --check: write the shortest way through as a script\n"
           "  --help               show this text\n"
           "\n"
           "Exit codes: 0 success, 1 a failed script or no display, 2 a bad option or a broken scene.\n";
}

int run_program(int argc, char** argv, const GameHooks& hooks) {
    ProgramOptions options;
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "escape-room: %s\nTry 'escape-room --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (options.check) {
        if (!hooks.check) {
            std::fprintf(stderr, "escape-room: this build has no scene checker\n");
            return 2;
        }
        return hooks.check(options.scene.empty() ? hooks.default_scene : options.scene, options.plan);
    }

    // A mistyped script path must not read as a passing run.
    if (!options.script.empty()) {
        std::string problem = not_a_regular_file(options.script);
        if (problem.empty() && ::access(options.script.c_str(), R_OK) != 0) problem = std::strerror(errno);
        if (!problem.empty()) {
            std::fprintf(stderr, "escape-room: cannot read the script %s: %s\n", options.script.c_str(),
                         problem.c_str());
            return 2;
        }
    }

    // On the heap: the web build's frame loop outlives this function's frame
    // (see run_frame_loop), so the run must not live on the stack.
    auto owned = std::make_unique<Engine>();
    Engine& engine = *owned;
    Services& services = engine.services;
    if (options.quiet) {
        services.log.sink = nullptr;
    } else {
        // A player's terminal shows what went wrong; every line is still kept
        // for the driver and the game, and --verbose shows them all.
        bool verbose = options.verbose;
        services.log.sink = [verbose](const LogLine& line) {
            if (!verbose && line.level == LogLevel::Info) return;
            std::fprintf(stderr, "%s%s\n", level_prefix(line.level), line.text.c_str());
        };
    }
    // A player's run keeps only recent lines; a script may look back at all of them.
    if (options.script.empty()) services.log.keep = 1000;

    EngineSetup setup;
#ifdef __EMSCRIPTEN__
    setup.platform = PlatformKind::Web;
#endif
    if (options.has_platform) setup.platform = options.platform;
    // A headless run repeats frame for frame, so its random source is fixed too.
    setup.seed = options.has_seed ? options.seed : options.headless ? 1u : 0u;
    setup.data_dir = options.data_dir.empty() ? default_data_dir() : options.data_dir;
    setup.scene = options.scene.empty() ? hooks.default_scene : options.scene;
    setup.register_scripts = hooks.register_scripts;
    setup.focus_rules = hooks.focus_rules;
    setup.backend.width = options.width;
    setup.backend.height = options.height;
    setup.backend.scripted = !options.script.empty();
    setup.backend.texture_budget = size_t(options.texture_budget_mib) << 20;
    setup.make_http = hooks.make_http;
    setup.upcoming = hooks.upcoming;
    setup.overrides = options.overrides;
    setup.app_id = options.app_id;

    const char* headless_hint = "run with --headless to play without a window";
    std::unique_ptr<Backend> backend;
    if (options.headless) {
        backend = make_headless_backend();
    } else {
        std::string why;
        if (!display_available(why)) {
            std::fprintf(stderr, "escape-room: no display: %s, so no window can open (%s)\n", why.c_str(),
                         headless_hint);
            return 1;
        }
        if (hooks.make_window_backend) backend = hooks.make_window_backend();
        if (!backend) {
            std::fprintf(stderr, "escape-room: no display: this build has no window backend (%s)\n",
                         headless_hint);
            return 1;
        }
    }
    if (!engine.start(setup, std::move(backend))) {
        if (engine.failure == StartFailure::Backend) {
            std::fprintf(stderr, "escape-room: no display: cannot open a window: %s (%s)\n",
                         engine.error.c_str(), headless_hint);
            return 1;
        }
        if (engine.failure == StartFailure::Override) {
            std::fprintf(stderr, "escape-room: --set %s\n", engine.error.c_str());
            return 2;
        }
        for (const auto& e : engine.loaded.errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        if (engine.loaded.errors.empty()) std::fprintf(stderr, "%s\n", engine.error.c_str());
        return 2;
    }
    engine.begin();
    // Kept in the engine, which outlives this function in the web build.
    FrameStats& stats = engine.frame_stats;
    if (options.frame_stats) engine.runner->stats = &stats;
    // Once, when the run ends: on stderr (even with --quiet, as it was asked
    // for) and in the log, without writing it twice when the log shows it.
    auto report_stats = [&] {
        if (!options.frame_stats) return;
        const std::string line = stats.line();
        services.log.info(line);
        if (!options.verbose || options.quiet) std::fprintf(stderr, "%s\n", line.c_str());
    };

    if (!options.script.empty()) {
        Driver driver(*engine.world, hooks, [&engine] { return engine.frame(); });
        DriverResult result = driver.run_file(options.script);
        report_stats();
        if (!result.ok) {
            std::fprintf(stderr, "%s\n", result.message.c_str());
            return 1;
        }
        if (!options.quiet) std::fprintf(stderr, "%s: passed\n", options.script.c_str());
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // The browser calls the frames from now on, for the rest of the page's life.
    owned.release();
#endif
    run_frame_loop(*engine.runner, *engine.backend);
    report_stats();
    return 0;
}

}  // namespace eng
