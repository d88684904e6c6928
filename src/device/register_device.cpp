/*
 * Binds the two device script classes to their registry names.
 */
#include "device/device_scripts.h"

namespace game {

void register_device_scripts(eng::ScriptRegistry& r) {
    r.add<VoDod>("VoDod");
    r.add<PopupView>("PopupView");
}

}  // namespace game
