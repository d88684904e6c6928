// The bundled escape room in a World with the headless backend, for tests of
// rooms, zoom views, doors, collecting, the bar and the boards. A test may
// change the scene between loading and the first frame (`before_begin`), set
// progress before play starts (`enter`), and then play as a player would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "game.h"
#include "items/items_scripts.h"
#include "platform/backend.h"
#include "platform/program.h"
#include "platform/scene_loader.h"
#include "platform/world.h"
#include "save_file/temp_folder.h"
#include "scene/scene_scripts.h"
#include "state/Global.h"

struct Room {
    TempFolder data;
    eng::Services services;
    std::unique_ptr<eng::Backend> backend;
    eng::ScriptRegistry registry;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::Runner> runner;
    eng::Vec2 last_point{};

    explicit Room(std::function<void(eng::World&)> before_begin = {},
                  eng::PlatformKind platform = eng::PlatformKind::Desktop, eng::BackendOptions options = {}) {
        services.log.sink = nullptr;
        services.platform = platform;
        services.seed = 3;
        services.data_dir = data.path;
        backend = eng::make_headless_backend();
        backend->open(services, options);
        game::register_scripts(registry);
        world = std::make_unique<eng::World>(services, registry);
        eng::SceneLoadResult r = eng::load_scene_file(*world, std::string(ESCAPE_ASSET_DIR) + "/scene.json");
        for (auto& e : r.errors) ADD_FAILURE() << e.text();
        backend->scene_loaded(*world);
        if (before_begin) before_begin(*world);
        world->begin();
        runner = std::make_unique<eng::Runner>(*backend, *world);
        frames(2);
    }
    ~Room() {
        runner.reset();
        world.reset();
        backend.reset();
    }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // Leaves the title into room 1 as "Resume" does, after `prepare` has set
    // the progress the game should have been saved with.
    void enter(const std::function<void(Global&)>& prepare = {}) {
        if (prepare) prepare(g());
        g().resume = true;
        world->find("Canvas/Title")->get_script("Title")->call("resume_fun");
        frames(2);
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) runner->frame();
    }
    void wait(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }

    Global& g() const { return *world->find_script<Global>(); }
    eng::Object* find(const std::string& path) const {
        eng::Object* o = world->find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    bool active(const std::string& path) const {
        eng::Object* o = world->find(path);
        return o && o->active_in_hierarchy();
    }
    eng::Vec2 screen_of(const std::string& path) const {
        eng::Object* o = find(path);
        if (!o) return {};
        eng::Rect r = o->collider ? o->collider_bounds() : o->bounds();
        return world->camera().world_to_screen(r.center());
    }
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
    std::vector<int> inventory() const { return g().inv_arr.items(); }
    // The bar slot object of item `n` (its graphic is slot/n).
    std::string item(int n) const {
        return "Canvas/inventory/Boxes/slot" + std::to_string(n) + "/" + std::to_string(n);
    }
};

// A new object with a collider under `parent`, as a scene would place it.
inline eng::Object* add_object(eng::World& w, const std::string& parent, const std::string& name,
                               eng::Vec3 pos = {}, eng::Vec2 size = {1, 1}) {
    eng::Object* o = w.create(name, w.find(parent));
    o->local_position = pos;
    o->add_collider().size = size;
    return o;
}
