// The solver's moves as automation-driver lines, for every grid puzzle of a
// scene: the fixture by default, or the scene named by ESCAPE_GRID_SCENE.
// Walkthrough scripts are written from what this prints:
//
//   ESCAPE_GRID_SCENE=assets/scene.json build/test_grid --gtest_filter=GridWalkthrough.*
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "game.h"
#include "platform/scene_loader.h"
#include "platform/world.h"
#include "puzzles/grid/grid_scripts.h"
#include "puzzles/puzzle_kinds.h"

namespace {

// The objects whose scripts are grid puzzles, by the table of puzzle kinds.
void collect(eng::Object* o, std::vector<eng::Object*>& out) {
    for (auto& s : o->scripts())
        if (const puzzles::Kind* k = puzzles::find(*o, *s).kind; k && k->grid) {
            out.push_back(o);
            break;
        }
    for (eng::Object* c : o->children()) collect(c, out);
}

}  // namespace

TEST(GridWalkthrough, PrintsTheSolverMovesOfEveryPuzzleOfAScene) {
    const char* env = std::getenv("ESCAPE_GRID_SCENE");
    const std::string scene =
        env && *env ? env : std::string(ESCAPE_SOURCE_DIR) + "/tests/grid/fixture/grid_scene.json";
    eng::Services services;
    services.log.sink = nullptr;
    eng::ScriptRegistry registry;
    game::register_scripts(registry);
    eng::World world(services, registry);
    eng::SceneLoadResult r = eng::load_scene_file(world, scene);
    ASSERT_TRUE(r.ok) << scene;
    std::vector<eng::Object*> puzzles;
    for (eng::Object* root : world.roots()) collect(root, puzzles);
    if (!env) {
        EXPECT_EQ(puzzles.size(), 10u);
    }
    for (eng::Object* p : puzzles) {
        std::vector<std::string> lines;
        std::string error;
        EXPECT_TRUE(grid::walkthrough_lines(*p, lines, error)) << p->path() << ": " << error;
        std::cout << "# " << p->path() << " (" << p->scripts().front()->type()->name << ")\n";
        for (auto& l : lines) std::cout << l << "\n";
    }
}
