// A running game for the tests: the bundled scene in a World with the
// headless backend, a fresh data folder per test, and helpers that play
// frames and point at objects the way a player would (game_test_support.h).
#pragma once

#include <cstdint>
#include <string>

#include "game_test_support.h"
#include "save_file/temp_folder.h"

struct Game : PlayedGame {
    // Starts the bundled scene (or `scene`) with `data_dir` as the
    // persistent-data folder.
    explicit Game(const std::string& data_dir, eng::PlatformKind platform = eng::PlatformKind::Desktop,
                  uint32_t seed = 7, const std::string& scene = std::string(ESCAPE_ASSET_DIR) + "/scene.json")
        : PlayedGame(data_dir, options(platform, seed, scene)) {}
    Game(const std::string& data_dir, const PlayOptions& options) : PlayedGame(data_dir, options) {}

private:
    static PlayOptions options(eng::PlatformKind platform, uint32_t seed, const std::string& scene) {
        PlayOptions o;
        o.platform = platform;
        o.seed = seed;
        o.scene = scene;
        return o;
    }
};

// A fresh, empty folder for one test's data.
struct DataFolder : TempFolder {
    std::string save() const { return path + "/tavorlin_template_v29.txt"; }
};

// Tests that begin in room 1 of a new game, started from the title.
struct NewGameTest : ::testing::Test {
    DataFolder dir;
    Game game{dir.path};
    void SetUp() override { game.start_new_game(); }
    Global& g() { return game.g(); }
};
