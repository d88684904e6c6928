// Loading a scene file of 1000 objects: parsing, checking every member and
// reference, reading image headers and building the objects with their
// scripts. Goal: under 10 ms.
//
// The generated scene looks like a game's: a canvas with 10 rooms, each
// with 9 groups of 10 objects (sprites, colliders, texts, click listeners),
// a quarter of them carrying a script whose fields name other objects.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#if ESCAPE_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include "platform/json_reader.h"
#include "platform/scene_loader.h"
#include "platform/script.h"
#include "platform/services.h"
#include "platform/world.h"

namespace {

// One generator writes the scene text, and the benchmarks below run that same text through
// different readers, so their times can be compared. Two of them go through run_load, which builds
// a whole world per iteration from the text in memory or from a file on disk; the others stop
// after parsing. This class is the script that the generated objects carry. Its registered field
// names have to match the keys the generator writes, and run_load must register the class before
// it loads anything.
class Bench_item : public eng::Script {
public:
    int item_num = 0;
    float speed = 0;
    std::string label;
    eng::Vec3 home{};
    // The pointers start as null and hold objects that the scene names by path; this class deletes
    // none of them.
    eng::Object* room = nullptr;
    std::vector<eng::Object*> hide_arr;
    Bench_item* next = nullptr;
    // Empty, because it only has to exist as the target of the on_click entries in the generated
    // buttons.
    void take() {}
    static void describe(eng::TypeBuilder<Bench_item>& t) {
        // Each name here is also a key in the script entry written by generated_scene; rename a
        // field in both places.
        t.field("item_num", &Bench_item::item_num);
        t.field("speed", &Bench_item::speed);
        t.field("label", &Bench_item::label);
        t.field("home", &Bench_item::home);
        t.field("room", &Bench_item::room);
        t.field("hide_arr", &Bench_item::hide_arr);
        t.field("next", &Bench_item::next);
        t.method("take", &Bench_item::take);
    }
};

constexpr int kRooms = 10, kGroups = 9, kItems = 10;  // 1 + 10 * (1 + 9 * (1 + 10)) = 1001 objects
// Even numbers map to room.svg and odd ones to door.png, so 40 image names share two files.
constexpr int kImages = 40;

std::string generated_scene() {
    std::string s = R"({ "format": 1, "images": {)";
    // The first entry gets a blank and later ones a comma, since JSON allows no trailing comma.
    // The std::string in the middle is needed because two plain literals cannot be joined with +.
    for (int i = 0; i < kImages; ++i)
        s += (i ? ", " : " ") + std::string("\"img") + std::to_string(i) +
             "\": " + (i % 2 ? "\"door.png\"" : "\"room.svg\"");
    s +=
        R"( }, "sounds": { "Clk_snd": "click.ogg" }, "objects": [ { "name": "Canvas", "scale": [0.01, 0.01, 1], "children": [)";
    for (int r = 0; r < kRooms; ++r) {
        // References in the scene are full paths from the root, so the path is built up beside the
        // nesting: Canvas/room2, then Canvas/room2/group5.
        std::string room = "Canvas/room" + std::to_string(r);
        // Only room0 starts active; the other nine are loaded inactive but with the same contents.
        s += (r ? ",\n" : "\n") + std::string(R"({ "name": "room)") + std::to_string(r) + R"(", "active": )" +
             (r == 0 ? "true" : "false") + R"(, "sprite": { "image": "img0", "order": -10 }, "children": [)";
        for (int g = 0; g < kGroups; ++g) {
            std::string group = room + "/group" + std::to_string(g);
            // Groups are spread evenly around the room's centre: g = 0 gives x = -400, g = 4 gives
            // 0 and g = 8 gives 400.
            s += (g ? ", " : "") + std::string(R"({ "name": "group)") + std::to_string(g) +
                 R"(", "position": [)" + std::to_string(g * 100 - 400) + R"(, 0, 0], "children": [)";
            for (int i = 0; i < kItems; ++i) {
                std::string n = std::to_string(i);
                s += i ? ", " : "";
                s += R"({ "name": "item)" + n + R"(", "position": [)" + std::to_string(i * 10) +
                     R"(, -20, 0], )";
                // Ten items give three scripted sprites (0, 4, 8), three texts (1, 5, 9), two
                // buttons (2, 6) and two inactive masked sprites (3, 7).
                switch (i % 4) {
                    case 0:
                        // The image number needs the modulo: room 9, item 8 gives 71, which wraps
                        // to img31. The modulo 12 in "next" links the scripted items in a ring, 0
                        // to 4 to 8 and back to 0. With modulo 10, item 8 would point at item 2,
                        // which carries no Bench_item.
                        s +=
                            R"("sprite": { "image": "img)" + std::to_string((r * 7 + i) % kImages) +
                            R"(", "order": 2, "color": "#ffffffcc" }, "collider": {}, "scripts": [ { "type": "Bench_item", "item_num": )" +
                            n + R"(, "speed": 1.5, "label": "3,4", "home": [1, 2, 0], "room": ")" + room +
                            R"(", "hide_arr": [")" + group + R"(/item1", ")" + group +
                            R"(/item2"], "next": ")" + group + "/item" + std::to_string((i + 4) % 12) +
                            R"(" } ] })";
                        break;
                    case 1:
                        s += R"("rect": [120, 40], "text": { "text": "Label )" + n +
                             R"(", "size": 28, "color": "#f4efe6", "align": "left", "order": 5 } })";
                        break;
                    case 2:
                        // The click target is item0 because that item carries a Bench_item in
                        // every group.
                        s +=
                            R"("rect": [80, 80], "image": { "image": "img3", "order": 4 }, "collider": {}, "button": { "on_click": [ { "object": ")" +
                            group +
                            R"(/item0", "script": "Bench_item", "method": "take" } ] }, "audio": [ { "clip": "Clk_snd" } ] })";
                        break;
                    default:
                        s +=
                            R"("active": false, "sprite": { "image": "img5", "size": [0.5, 0.5], "mask": "inside" } })";
                        break;
                }
            }
            s += "] }";
        }
        s += "] }";
    }
    // Closes the canvas's children, the canvas, the object list and the document, in that order.
    s += "] } ] }";
    return s;
}

// The literals are joined at compile time, so ESCAPE_SOURCE_DIR has to be defined as a quoted
// string.
const std::string kFixtures = ESCAPE_SOURCE_DIR "/tests/engine_loader/fixtures";

void run_load(benchmark::State& state, bool from_file) {
    namespace fs = std::filesystem;
    eng::Services services;
    services.log.sink = nullptr;
    eng::ScriptRegistry registry;
    registry.add<Bench_item>("Bench_item");
    // Built once before the loop, so the cost of generating the text is not measured.
    const std::string text = generated_scene();
    // The file variant reads the scene from a folder of its own, with the
    // images beside it.
    fs::path dir = fs::temp_directory_path() / ("bench_scene_load_" + std::to_string(::getpid()));
    if (from_file) {
        fs::create_directories(dir);
        // These are the files that the images and sounds tables of the generated scene name; a new
        // file there has to be copied here too.
        for (const char* f : {"door.png", "room.svg", "click.ogg"})
            fs::copy_file(kFixtures + "/" + f, dir / f, fs::copy_options::overwrite_existing);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the first load.
        std::ofstream(dir / "scene.json") << text;
    }
    size_t objects = 0;
    for (auto _ : state) {
        // Creating the empty world is part of the measured time; services and registry are shared
        // by all iterations.
        auto world = std::make_unique<eng::World>(services, registry);
        eng::SceneLoadResult r = from_file ? eng::load_scene_file(*world, (dir / "scene.json").string())
                                           : eng::load_scene_text(*world, text, "bench.json", kFixtures);
        if (!r.ok) {
            // After SkipWithError the loop has to be left by hand. The break still reaches the
            // folder's removal below.
            state.SkipWithError(r.errors.front().text().c_str());
            break;
        }
        // Counts the root objects only, not the whole tree; it serves to keep the result in use.
        objects = world->roots().size();
        benchmark::DoNotOptimize(objects);
        // Tearing down about a thousand objects is not loading, so it happens while the clock is
        // stopped.
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    if (from_file) fs::remove_all(dir);
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_LoadScene1000(benchmark::State& state) { run_load(state, false); }
void BM_LoadSceneFile1000(benchmark::State& state) { run_load(state, true); }

// The JSON text alone, read by the loader's own reader and by the general
// library; with simdjson installed also by it (its parse and a walk over
// every value, the least a loader needs).
void BM_ParseScene1000(benchmark::State& state) {
    const std::string text = generated_scene();
    for (auto _ : state) {
        // The tree is local to the iteration, so freeing it counts towards the time, as it does
        // for the library below.
        eng::JValue root;
        eng::JsonReader reader(text);
        bool ok = reader.read(root);
        benchmark::DoNotOptimize(ok);
    }
}

void BM_ParseSceneLibrary1000(benchmark::State& state) {
    const std::string text = generated_scene();
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
}

#if ESCAPE_HAVE_SIMDJSON
size_t visit_all(simdjson::dom::element e) {
    // Counts one for each value plus the length of each key, so that keys are touched too. For
    // {"a":[1,2]} that is 1 for the object, 1 for the key and 3 for the array with its numbers: 5.
    size_t n = 1;
    if (e.is_array()) {
        // The unchecked access is allowed only because the type was tested just before.
        simdjson::dom::array a = e.get_array().value_unsafe();
        for (simdjson::dom::element c : a) n += visit_all(c);
    } else if (e.is_object()) {
        simdjson::dom::object o = e.get_object().value_unsafe();
        for (simdjson::dom::key_value_pair f : o) n += f.key.size() + visit_all(f.value);
    }
    return n;
}

void BM_ParseSceneSimdjson1000(benchmark::State& state) {
    const std::string text = generated_scene();
    // Kept outside the loop so that its buffers are reused. A parsed document lives in the parser
    // and is valid only until the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::padded_string padded(text);  // the loader is handed a plain string
        simdjson::dom::element doc;
        // get returns an error code, where zero means success; a failed parse therefore yields 0
        // and doc is not visited.
        size_t n = parser.parse(padded).get(doc) ? 0 : visit_all(doc);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ParseSceneSimdjson1000)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSceneFile1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseScene1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseSceneLibrary1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
