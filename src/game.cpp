#include "game.h"

namespace game {

void register_scripts(eng::ScriptRegistry& r) {
    register_state_scripts(r);
    register_scene_scripts(r);
    register_items_scripts(r);
    register_device_scripts(r);
    register_ads_scripts(r);
    register_promo_scripts(r);
    register_grid_puzzle_scripts(r);
}

}  // namespace game

namespace game {

eng::GameHooks hooks(const std::string& asset_dir) {
    eng::GameHooks h;
    h.register_scripts = register_scripts;
    h.read_state = read_global_state;
    h.dump_state = dump_global_state;
    h.default_scene = asset_dir + "/scene.json";
    return h;
}

}  // namespace game
