// A small scene with one zoom view per puzzle (tests/puzzles/puzzles_scene.json),
// played headless the way a player would: tap the spot "zoom" + n in the room
// to open view n, tap "zoom20" to read the clues of views 11-14 and 19.
//
//   11 sequence lock (3,1,4; offers skip)   15 count drag       19 rotation dial (180)
//   12 counting lock behind a background    16 clue pieces      20 the clues
//   13 dial lock (90 a press)               17 count puzzle
//   14 symbol wheels                        18 find the same
#pragma once

#include <functional>
#include <string>

#include "game_test_support.h"
#include "puzzles/small/small_puzzles.h"
#include "save_file/temp_folder.h"
#include "state/Property.h"

struct PuzzleData {
    TempFolder data;
};

struct Puzzles : PuzzleData, PlayedGame {
    static PlayOptions options(std::function<void(eng::World&)> before_begin = {},
                               eng::PlatformKind platform = eng::PlatformKind::Desktop) {
        PlayOptions o;
        o.scene = std::string(ESCAPE_SOURCE_DIR) + "/tests/puzzles/puzzles_scene.json";
        o.platform = platform;
        o.before_begin = std::move(before_begin);
        return o;
    }
    // Enters the room from the title as "Resume" does, after `prepare` has set
    // the progress the game should have been saved with.
    explicit Puzzles(std::function<void(eng::World&)> before_begin = {},
                     eng::PlatformKind platform = eng::PlatformKind::Desktop,
                     const std::function<void(Global&)>& prepare = {})
        : PlayedGame(data.path, options(std::move(before_begin), platform)) {
        enter(prepare);
    }
    // A second run on the same data folder: what the save file kept.
    Puzzles(const Puzzles& earlier, int) : PlayedGame(earlier.data.path, options()) { enter({}); }

    void enter(const std::function<void(Global&)>& prepare) {
        frames(2);
        if (prepare) prepare(g());
        g().resume = true;
        world->find("Canvas/Title")->get_script("Title")->call("resume_fun");
        frames(2);
    }

    static std::string view(int n) { return "Canvas/Zoom/zoom" + std::to_string(n); }
    void open(int n) {
        click("Canvas/Bg1/zoom" + std::to_string(n));
        frames(1);
    }
    void close() {
        click("Canvas/Zoom/zoom_close");
        wait(0.3);
    }
    void read_clues() {
        open(20);
        close();
    }
    // A key press and the check that follows it.
    void key(const std::string& path) {
        click(path);
        wait(0.25);
    }
    bool solved(int n) const { return flag(g().code_arr, n); }

    template <class T>
    T* script(const std::string& path) const {
        eng::Object* o = find(path);
        return o ? o->get<T>() : nullptr;
    }
    Property* prop(const std::string& path) const { return script<Property>(path); }

    // Pointer down on `from`, then to each world point in turn (a frame each,
    // in small steps), and up there.
    void drag_through(const std::string& from, std::initializer_list<eng::Vec2> points) {
        eng::Vec2 at = screen_of(from);
        world->set_pointer(at, true);
        frames(1);
        for (eng::Vec2 w : points) {
            eng::Vec2 to = world->camera().world_to_screen(w);
            for (int i = 1; i <= 6; ++i) {
                float t = i / 6.0f;
                world->set_pointer({eng::lerp(at.x, to.x, t), eng::lerp(at.y, to.y, t)}, true);
                frames(1);
            }
            at = to;
        }
        last_point = at;
        release();
    }
};
