// The bundled game running in a World with the headless backend, shared by the
// game-state and the room tests: how the scene is started (platform, seed,
// test mode, changes before the first frame) and helpers that play frames and
// point at objects the way a player would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "platform/backend.h"
#include "platform/engine.h"
#include "platform/program.h"
#include "platform/world.h"
#include "state/Global.h"

// How a test starts the scene.
struct PlayOptions {
    eng::PlatformKind platform = eng::PlatformKind::Desktop;
    uint32_t seed = 7;
    std::string scene = std::string(ESCAPE_ASSET_DIR) + "/scene.json";
    eng::BackendOptions backend{};
    // Test mode of the controller. The shipped scene starts with it off; a test
    // of the test panel, or of what test mode holds back, switches it on here
    // before the first frame, as a scene with `"testing": true` would.
    std::optional<bool> test_mode;
    // Changes to the loaded scene before its first frame.
    std::function<void(eng::World&)> before_begin;
    // Script settings for the run, as the program's --set takes them, and its --app-id.
    std::vector<std::string> overrides;
    std::string app_id;

    PlayOptions with_test_mode(bool on = true) const {
        PlayOptions o = *this;
        o.test_mode = on;
        return o;
    }
};

struct PlayedGame {
    eng::Engine engine;
    eng::Services& services = engine.services;
    std::unique_ptr<eng::World>& world = engine.world;
    eng::Vec2 last_point{};
    bool loaded = false;  // the scene file loaded without errors
    // What the headless backend recorded: addresses opened, cursor, vibrations.
    eng::Recorder& recorded() const { return *engine.backend->recorder(); }

    // Starts the scene with `data_dir` as the persistent-data folder. No frame
    // has run yet.
    explicit PlayedGame(const std::string& data_dir, const PlayOptions& options = {}) {
        services.log.sink = nullptr;
        eng::EngineSetup setup = game::setup(options.scene);
        setup.platform = options.platform;
        setup.seed = options.seed;
        setup.data_dir = data_dir;
        setup.backend = options.backend;
        setup.overrides = options.overrides;
        setup.app_id = options.app_id;
        setup.loopback_only = true;  // tests reach only their own servers
        loaded = engine.start(setup, eng::make_headless_backend());
        for (auto& e : engine.loaded.errors) ADD_FAILURE() << e.text();
        if (!loaded) {
            ADD_FAILURE() << engine.error;
            return;
        }
        if (options.test_mode) {
            Global* g = world->find_script<Global>();
            EXPECT_NE(g, nullptr) << "no Global script to set test mode on";
            if (g) g->testing = *options.test_mode;
        }
        if (options.before_begin) options.before_begin(*world);
        engine.begin();
    }
    PlayedGame(const PlayedGame&) = delete;
    PlayedGame& operator=(const PlayedGame&) = delete;

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
    void wait(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }

    // A new game from the title: "Play", then "Start" on the instruction page,
    // and the half second the first room takes to come in.
    void start_new_game() {
        frames(2);
        click("Canvas/Title/Play_Page/Play");
        click("Canvas/Title/inst/Start");
        wait(0.5);
    }

    Global& g() const {
        Global* p = world->find_script<Global>();
        EXPECT_NE(p, nullptr);
        return *p;
    }
    eng::Object* find(const std::string& path) const {
        eng::Object* o = world->find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // Whether the object is shown; a missing object is a failure (a wrong path).
    bool active(const std::string& path) const {
        eng::Object* o = find(path);
        return o && o->active_in_hierarchy();
    }

    eng::Vec2 screen_of(const std::string& path) const {
        eng::Object* o = find(path);
        if (!o) return {};
        eng::Rect r = o->collider ? o->collider_bounds() : o->bounds();
        return world->camera().world_to_screen(r.center());
    }
    // Pointer down on the object for one frame, and up again.
    void press(const std::string& path) {
        last_point = screen_of(path);
        world->set_pointer(last_point, true);
        frames(1);
    }
    void release() {
        world->set_pointer(last_point, false);
        frames(1);
    }
    void click(const std::string& path) {
        press(path);
        release();
    }
    // Drags from one object to another in ten steps and lets go there.
    void drag(const std::string& from, const std::string& to) {
        eng::Vec2 a = screen_of(from), b = screen_of(to);
        world->set_pointer(a, true);
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            float t = i / 10.0f;
            world->set_pointer({eng::lerp(a.x, b.x, t), eng::lerp(a.y, b.y, t)}, true);
            frames(1);
        }
        last_point = b;
        release();
    }

    // How often a sound was started since the beginning.
    int plays(const std::string& name) const {
        const auto& p = services.audio->played;
        return static_cast<int>(std::count(p.begin(), p.end(), name));
    }
    int log_count(const std::string& text) const {
        int n = 0;
        for (const auto& l : services.log.lines())
            if (l.text.find(text) != std::string::npos) ++n;
        return n;
    }
    bool logged(const std::string& text) const { return log_count(text) > 0; }
    std::string read_state(const std::string& field) const {
        std::string v;
        EXPECT_TRUE(game::read_global_state(*world, field, v)) << field;
        return v;
    }
};
