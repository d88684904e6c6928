// A running game for the tests: the bundled scene in a World with the
// headless backend, a fresh data folder per test, and helpers that play
// frames and point at objects the way a player would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/backend.h"
#include "platform/program.h"
#include "platform/scene_loader.h"
#include "platform/world.h"
#include "save_file/temp_folder.h"
#include "state/Global.h"

struct Game {
    eng::Services services;
    std::unique_ptr<eng::Backend> backend;
    eng::ScriptRegistry registry;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::Runner> runner;

    // Starts the bundled scene with `data_dir` as the persistent-data folder.
    explicit Game(const std::string& data_dir, eng::PlatformKind platform = eng::PlatformKind::Desktop,
                  uint32_t seed = 7,
                  const std::string& scene = std::string(ESCAPE_ASSET_DIR) + "/scene.json") {
        services.log.sink = nullptr;
        services.platform = platform;
        services.seed = seed;
        services.data_dir = data_dir;
        backend = eng::make_headless_backend();
        backend->open(services, eng::BackendOptions{});
        game::register_scripts(registry);
        world = std::make_unique<eng::World>(services, registry);
        eng::SceneLoadResult r = eng::load_scene_file(*world, scene);
        for (auto& e : r.errors) ADD_FAILURE() << e.text();
        loaded = r.ok;
        backend->scene_loaded(*world);
        world->begin();
        runner = std::make_unique<eng::Runner>(*backend, *world);
    }
    ~Game() {
        // The world goes before the backend whose services its scripts use.
        runner.reset();
        world.reset();
        backend.reset();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool loaded = false;

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) runner->frame();
    }
    void wait(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }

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

    // How often a sound was started since the beginning.
    int plays(const std::string& name) const {
        const auto& p = services.audio->played;
        return static_cast<int>(std::count(p.begin(), p.end(), name));
    }
    bool logged(const std::string& text) const {
        for (const auto& l : services.log.lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    int log_count(const std::string& text) const {
        int n = 0;
        for (const auto& l : services.log.lines())
            if (l.text.find(text) != std::string::npos) ++n;
        return n;
    }
    std::string read_state(const std::string& field) const {
        std::string v;
        EXPECT_TRUE(game::read_global_state(*world, field, v)) << field;
        return v;
    }

    eng::Vec2 last_point{};
};

// A fresh, empty folder for one test's data.
struct DataFolder : TempFolder {
    std::string save() const { return path + "/tavorlin_template_v29.txt"; }
};
