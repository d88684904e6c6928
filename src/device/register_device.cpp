#include "game.h"

namespace game {

void register_device_scripts(eng::ScriptRegistry& /*r*/) {}

}  // namespace game
