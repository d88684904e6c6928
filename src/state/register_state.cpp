/*
 * Adds the state scripts to the registry, each under a string equal to its class name; renaming a
 * class leaves its registered name unchanged until the string is edited too.
 */
#include "state/AudioManager.h"
#include "state/Click_fun.h"
#include "state/Custom_Script.h"
#include "state/Global.h"
#include "state/Menu_Script.h"
#include "state/Property.h"
#include "state/Title.h"

namespace game {

void register_state_scripts(eng::ScriptRegistry& r) {
    r.add<Global>("Global");
    r.add<Custom_Script>("Custom_Script");
    r.add<AudioManager>("AudioManager");
    r.add<Title>("Title");
    r.add<Menu_Script>("Menu_Script");
    r.add<Click_fun>("Click_fun");
    r.add<Property>("Property");
}

}  // namespace game
