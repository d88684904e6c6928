#include "game.h"

namespace game {

void register_state_scripts(eng::ScriptRegistry& /*r*/) {}

}  // namespace game
