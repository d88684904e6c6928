// A small scene with one room whose zoom spots 1..10 open one grid puzzle
// each (tests/grid/fixture/grid_scene.json), played headless as a player
// would: tap the spot, tap the pieces, wait for the moves.
//
//   zoom1  Swap_All_in_One, exchange mode, 3 x 3 with lists, trail and turn
//   zoom2  Swap_All_in_One, one empty cell on 2 x 2, needs its clue
//   zoom3  Swap_All_in_One, two empty cells on a row of four, pieces 1 and 2 tagged
//   zoom4  backup_Swap_Puzzle1     zoom5  Swap_Puzzle_No_crop   zoom6  Count_Equal_Swap
//   zoom7  backup_empty1           zoom8  backup_swap_empty1    zoom9  move_puzzle1
//   zoom10 Swap_Move
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game_test_support.h"
#include "puzzles/grid/grid_scripts.h"
#include "save_file/temp_folder.h"

struct GridData {
    TempFolder data;
};

struct GridRoom : GridData, PlayedGame {
    static PlayOptions options(eng::PlatformKind platform = eng::PlatformKind::Desktop,
                               std::function<void(eng::World&)> before_begin = {}) {
        PlayOptions o;
        o.platform = platform;
        o.before_begin = std::move(before_begin);
        o.seed = 5;
        o.scene = std::string(ESCAPE_SOURCE_DIR) + "/tests/grid/fixture/grid_scene.json";
        return o;
    }
    explicit GridRoom(eng::PlatformKind platform = eng::PlatformKind::Desktop)
        : PlayedGame(data.path, options(platform)) {
        frames(2);
    }
    // The fixture changed before its first frame.
    explicit GridRoom(std::function<void(eng::World&)> before_begin)
        : PlayedGame(data.path, options(eng::PlatformKind::Desktop, std::move(before_begin))) {
        frames(2);
    }

    static std::string view(int n) { return "Canvas/Zoom/zoom" + std::to_string(n); }
    static std::string piece(int n, int i) { return view(n) + "/puzzle/b" + std::to_string(i); }
    static std::string target(int n, const std::string& name) {
        return name == "skip" ? "Canvas/Zoom/skip" : view(n) + "/puzzle/" + name;
    }

    // Opens zoom view n from its spot and lets the puzzle set itself up.
    Grid_Frame* open(int n) {
        click("Canvas/Bg1/zoom" + std::to_string(n));
        frames(2);
        return puzzle(n);
    }
    void close() { click("Canvas/Zoom/zoom_close"); }
    Grid_Frame* puzzle(int n) const {
        eng::Object* o = world->find(view(n) + "/puzzle");
        return o ? o->get<Grid_Frame>() : nullptr;
    }
    // Taps and waits until the puzzle takes presses again (or 3 s).
    void tap(int n, const std::string& name) {
        click(target(n, name));
        Grid_Frame* p = puzzle(n);
        for (int i = 0; i < 180 && p && !p->move; ++i) frames(1);
    }
    void tap_piece(int n, int i) { tap(n, "b" + std::to_string(i)); }
    // An inner view covers the zoom view and goes away again.
    void cover_and_uncover(int n) {
        g().inner_open = true;
        world->find(view(n))->set_active(false);
        frames(1);
        world->find(view(n))->set_active(true);
        g().inner_open = false;
        frames(1);
    }
    bool solved(int n) { return flag(g().code_arr, n); }
};
