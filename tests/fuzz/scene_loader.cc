// The scene loader on any text, with every script type of the game: it
// refuses with messages or builds the scene, never crashes or hangs. A scene
// that loads then plays a few frames headless (no network: the backend is
// scripted, so only loopback addresses would be asked for), so the scripts'
// start and first updates on what the input set are fuzzed too.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"
#include "platform/world.h"

namespace {

void remove_data_folder();

// The data folder the played scenes save to, removed at exit. Never
// destroyed: the removal registered while it is made runs at exit after its
// destructor would have.
const std::string& data_folder() {
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/fuzz_scene.XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("fuzz_scene_loader: cannot make a temporary folder");
            std::abort();
        }
        std::atexit(remove_data_folder);
        return new std::string(pattern);
    }();
    return *folder;
}

void remove_data_folder() {
    std::error_code ec;
    std::filesystem::remove_all(data_folder(), ec);
}

constexpr int kFrames = 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    eng::EngineSetup setup = game::setup("");
    setup.data_dir = data_folder();
    setup.backend.scripted = true;
    setup.loopback_only = true;
    if (!engine.start(setup, eng::make_headless_backend())) {
        std::fprintf(stderr, "fuzz_scene_loader: %s\n", engine.error.c_str());
        std::abort();
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!eng::load_scene_text(*engine.world, text, "fuzz.json", ESCAPE_ASSET_DIR).ok) return 0;
    engine.begin();
    for (int i = 0; i < kFrames && engine.frame(); ++i) {
    }
    return 0;
}
