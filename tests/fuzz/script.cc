// The automation driver on any script text, against the driver's fixture
// scene: bad lines are refused with a message, never a crash. Scripts that
// would run for long are cut to a bounded number of frames.
//
// `dump` and `screenshot` write the file an input names; here every line
// that could be one of them (its text holds the command's name once quotes
// and backslashes are taken out, whatever spelling the driver's quoting
// allows) is replaced by the command writing to one file of a temporary
// folder, so no input writes outside it or fills the disk. Only the first
// of each in an input writes at all (the others become comments): the name
// is ours anyway, each screenshot encodes a whole PNG, and inputs of dozens
// of them made the fuzzer, and the replay of its corpus, spend most of their
// time there.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fixtures/driver_scripts.h"
#include "platform/driver.h"
#include "platform/engine.h"

namespace {

void remove_output_folder();

// Never destroyed: the removal registered while it is made runs at exit
// after its destructor would have.
const std::string& output_folder() {
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/fuzz_script.XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("fuzz_script: cannot make a temporary folder");
            std::abort();
        }
        std::atexit(remove_output_folder);
        return new std::string(pattern);
    }();
    return *folder;
}

void remove_output_folder() {
    for (const char* name : {"/shot.png", "/dump.json"}) std::remove((output_folder() + name).c_str());
    std::remove(output_folder().c_str());
}

// The script with every line that may write a file pointed at the folder.
std::string confined(const std::string& text) {
    bool shot_written = false, dump_written = false;
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        std::string bare;
        for (char c : line)
            if (c != '"' && c != '\\') bare += c;
        const bool shot = bare.find("screenshot") != std::string::npos;
        const bool dump = !shot && bare.find("dump") != std::string::npos;
        if ((shot && shot_written) || (dump && dump_written))
            out += "# a write past the first";
        else if (shot)
            out += "screenshot " + output_folder() + "/shot.png";
        else if (dump)
            out += "dump " + output_folder() + "/dump.json";
        else
            out += line;
        shot_written |= shot;
        dump_written |= dump;
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    eng::EngineSetup setup;
    setup.scene = std::string(ESCAPE_SOURCE_DIR) + "/tests/fixtures/driver_scene.json";
    setup.register_scripts = fixture::register_scripts;
    setup.data_dir = output_folder();
    if (!engine.start(setup, eng::make_headless_backend())) return 0;
    engine.begin();
    eng::GameHooks hooks = fixture::hooks();
    int frames = 0;
    // At most 20 s of game time an input: a long wait is not a finding.
    eng::Driver driver(*engine.world, hooks, [&] { return ++frames < 1200 && engine.frame(); });
    driver.run_text(confined(std::string(reinterpret_cast<const char*>(data), size)));
    return 0;
}
