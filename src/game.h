// The game as the program sees it: its script types and the hooks through
// which the automation driver reads the shared state.
#pragma once

#include "platform/program.h"

namespace game {

// Registers every script type of the game.
void register_scripts(eng::ScriptRegistry& registry);
// Hooks for run_program: scripts, state read-out for the driver, bundled scene.
eng::GameHooks hooks(const std::string& asset_dir);

// What the keyboard focus lands on and what Backspace presses (game_focus.cpp).
eng::FocusRules focus_rules(eng::World& world);
// How a test or benchmark starts the game on `scene`: the game's scripts,
// the engine's other defaults (adjust platform, seed, data folder as needed).
eng::EngineSetup setup(const std::string& scene);

// One registration function per subsystem folder. Each is defined in its
// folder (register_*.cpp) without including this header: the folders sit below the program and
// include only the folders beneath them (docs/engine.md); a definition that
// no longer fits its declaration here fails to link.
void register_state_scripts(eng::ScriptRegistry& r);         // state/
void register_scene_scripts(eng::ScriptRegistry& r);         // scene/
void register_items_scripts(eng::ScriptRegistry& r);         // items/
void register_device_scripts(eng::ScriptRegistry& r);        // device/
void register_ads_scripts(eng::ScriptRegistry& r);           // ads/
void register_promo_scripts(eng::ScriptRegistry& r);         // promo/
void register_small_puzzle_scripts(eng::ScriptRegistry& r);  // puzzles/small/

// puzzles/grid/
void register_grid_puzzle_scripts(eng::ScriptRegistry& r);
void register_checker_scripts(eng::ScriptRegistry& r);  // checker/: the hint button

}  // namespace game

namespace game {
// The driver's view of the shared state (state_hooks.cpp): "obj_arr[7]" -> "true".
bool read_global_state(eng::World& world, const std::string& field, std::string& value);
std::string dump_global_state(eng::World& world);
// What must hold after every frame of any play (game_invariants.cpp): "" or what is wrong.
std::string check_game_invariants(eng::World& world);
// What the objects of the current frame are to `expect readable` (game_readable.cpp).
eng::ReadableRoles readable_roles(const eng::World& world);
}  // namespace game
