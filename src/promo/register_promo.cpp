#include "game.h"

namespace game {

void register_promo_scripts(eng::ScriptRegistry& /*r*/) {}

}  // namespace game
