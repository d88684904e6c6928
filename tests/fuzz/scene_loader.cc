// The scene loader on any text, with every script type of the game: it
// refuses with messages or builds the scene, never crashes or hangs.
#include <cstdint>
#include <string>

#include "game.h"
#include "platform/scene_loader.h"
#include "platform/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::ScriptRegistry registry = [] {
        eng::ScriptRegistry r;
        game::register_scripts(r);
        return r;
    }();
    eng::Services services;
    services.log.sink = nullptr;
    eng::World world(services, registry);
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::load_scene_text(world, text, "fuzz.json", ESCAPE_ASSET_DIR);
    return 0;
}
