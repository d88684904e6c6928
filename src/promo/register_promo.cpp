/*
 * Registers the promo scripts with the engine's registry, each under a text equal to its class
 * name.
 */
#include "promo/My_Ads.h"
#include "promo/popup.h"

namespace game {

void register_promo_scripts(eng::ScriptRegistry& r) {
    r.add<Feed_Settings>("Feed_Settings");
    r.add<Android_Game_Popup>("Android_Game_Popup");
    r.add<swipe>("swipe");
    r.add<My_Ads>("My_Ads");
    r.add<House_Banner_Look>("House_Banner_Look");
}

}  // namespace game
