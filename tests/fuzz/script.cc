// The automation driver on any script text, against the driver's fixture
// scene: bad lines are refused with a message, never a crash. Scripts that
// would run for long are cut to a bounded number of frames.
#include <cstdint>
#include <memory>
#include <string>

#include "fixtures/driver_scripts.h"
#include "platform/driver.h"
#include "platform/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    eng::EngineSetup setup;
    setup.scene = std::string(ESCAPE_SOURCE_DIR) + "/tests/fixtures/driver_scene.json";
    setup.register_scripts = fixture::register_scripts;
    if (!engine.start(setup, eng::make_headless_backend())) return 0;
    engine.begin();
    eng::GameHooks hooks = fixture::hooks();
    int frames = 0;
    // At most 20 s of game time an input: a long wait is not a finding.
    eng::Driver driver(*engine.world, hooks, [&] { return ++frames < 1200 && engine.frame(); });
    driver.run_text(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
