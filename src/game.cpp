#include "game.h"

namespace game {

namespace {

// Every folder of scripts registers its types through one function; a new
// folder adds one line here.
constexpr void (*kScriptSets[])(eng::ScriptRegistry&) = {
    register_state_scripts,         // state/
    register_scene_scripts,         // scene/
    register_items_scripts,         // items/
    register_small_puzzle_scripts,  // puzzles/small/
    register_grid_puzzle_scripts,   // puzzles/grid/
    register_device_scripts,        // device/
    register_ads_scripts,           // ads/
    register_promo_scripts,         // promo/
};

}  // namespace

void register_scripts(eng::ScriptRegistry& r) {
    for (auto set : kScriptSets) set(r);
}

eng::GameHooks hooks(const std::string& asset_dir) {
    eng::GameHooks h;
    h.register_scripts = register_scripts;
    h.read_state = read_global_state;
    h.dump_state = dump_global_state;
    h.check_invariants = check_game_invariants;
    h.default_scene = asset_dir + "/scene.json";
    return h;
}

eng::EngineSetup setup(const std::string& scene) {
    eng::EngineSetup s;
    s.scene = scene;
    s.register_scripts = register_scripts;
    return s;
}

}  // namespace game
