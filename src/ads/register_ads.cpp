#include "ads/ZED_Script.h"
#include "game.h"

namespace game {

void register_ads_scripts(eng::ScriptRegistry& r) { r.add<ZED_Script>("ZED_Script"); }

}  // namespace game
