/*
 * Enters both advertising scripts by name and lets Ad_Controller lookups find ZED_Script.
 */
#include "ads/Banner_Script.h"
#include "ads/ZED_Script.h"

namespace game {

void register_ads_scripts(eng::ScriptRegistry& r) {
    r.add<ZED_Script>("ZED_Script");
    r.add_interface<Ad_Controller, ZED_Script>();
    r.add<Banner_Script>("Banner_Script");
}

}  // namespace game
