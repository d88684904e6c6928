#include "game.h"

namespace game {

void register_items_scripts(eng::ScriptRegistry& /*r*/) {}

}  // namespace game
