#include "game.h"

namespace game {

void register_scene_scripts(eng::ScriptRegistry& /*r*/) {}

}  // namespace game
