#include "game.h"

namespace game {

void register_ads_scripts(eng::ScriptRegistry& /*r*/) {}

}  // namespace game
