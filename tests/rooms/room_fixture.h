// The bundled escape room in a World with the headless backend, for tests of
// rooms, zoom views, doors, collecting, the bar and the boards. A test may
// change the scene between loading and the first frame (`before_begin`), set
// progress before play starts (`enter`), and then play as a player would
// (game_test_support.h).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game_test_support.h"
#include "items/items_scripts.h"
#include "save_file/temp_folder.h"
#include "scene/scene_scripts.h"

// The room's own data folder, made before the game that uses it.
struct RoomData {
    TempFolder data;
};

struct Room : RoomData, PlayedGame {
    explicit Room(std::function<void(eng::World&)> before_begin = {},
                  eng::PlatformKind platform = eng::PlatformKind::Desktop, eng::BackendOptions backend = {})
        : Room(options(std::move(before_begin), platform, std::move(backend))) {}
    explicit Room(const PlayOptions& options) : PlayedGame(data.path, options) { frames(2); }

    // How the rooms start unless a test says otherwise.
    static PlayOptions options(std::function<void(eng::World&)> before_begin = {},
                               eng::PlatformKind platform = eng::PlatformKind::Desktop,
                               eng::BackendOptions backend = {}) {
        PlayOptions o;
        o.platform = platform;
        o.seed = 3;
        o.backend = std::move(backend);
        o.before_begin = std::move(before_begin);
        return o;
    }

    // Leaves the title into room 1 as "Resume" does, after `prepare` has set
    // the progress the game should have been saved with.
    void enter(const std::function<void(Global&)>& prepare = {}) {
        if (prepare) prepare(g());
        g().resume = true;
        world->find("Canvas/Title")->get_script("Title")->call("resume_fun");
        frames(2);
    }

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
