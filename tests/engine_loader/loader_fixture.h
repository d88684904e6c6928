// Shared pieces of the scene loader tests: a few script types with fields of
// every kind the scene file can set, and a World to load into.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene_loader.h"
#include "platform/script.h"
#include "platform/services.h"
#include "platform/world.h"

namespace loader_test {

// Supplies the scene loader tests with script types, a registry that knows them and a World to
// load into. Each script type lists its fields in describe, and register_test_scripts adds both
// types to a registry under the names that scene files use. LoaderTest prepares services and
// registry while its World is being constructed, so a test can load at once. A test that needs
// just the registry can call register_test_scripts without the fixture.
enum class Weather { Clear, Thunder1, Thunder2 };

class Other_script : public eng::Script {
public:
    int n = 0;
    static void describe(eng::TypeBuilder<Other_script>& t) { t.field("n", &Other_script::n); }
};

class Probe_script : public eng::Script {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    eng::Vec2 v2{};
    eng::Vec3 v3{};
    eng::Color tint{};
    Weather weather = Weather::Clear;
    eng::Object* target = nullptr;
    eng::Object* box = nullptr;
    // Starts as a non-null value that points at nothing, so finding null after a load proves the
    // loader wrote the field. It must not be dereferenced before then.
    eng::Object* nothing = reinterpret_cast<eng::Object*>(1);  // the file sets it to null
    Probe_script* buddy = nullptr;
    Other_script* other = nullptr;
    std::vector<eng::Object*> targets;
    std::vector<int> numbers;
    std::vector<Probe_script*> buddies;
    // Not listed in describe, so it is plain state of the class and not a registered field.
    int pings = 0;

    void ping() { ++pings; }

    static void describe(eng::TypeBuilder<Probe_script>& t) {
        t.field("count", &Probe_script::count);
        t.field("speed", &Probe_script::speed);
        t.field("flag", &Probe_script::flag);
        t.field("label", &Probe_script::label);
        t.field("v2", &Probe_script::v2);
        t.field("v3", &Probe_script::v3);
        t.field("tint", &Probe_script::tint);
        // An enum needs its names spelled out next to the values. The schema lists them in this
        // order, and a schema test compares that list.
        t.enum_field(
            "weather", &Probe_script::weather,
            {{"Clear", Weather::Clear}, {"Thunder1", Weather::Thunder1}, {"Thunder2", Weather::Thunder2}});
        t.field("target", &Probe_script::target);
        t.field("box", &Probe_script::box);
        t.field("nothing", &Probe_script::nothing);
        t.field("buddy", &Probe_script::buddy);
        t.field("other", &Probe_script::other);
        t.field("targets", &Probe_script::targets);
        t.field("numbers", &Probe_script::numbers);
        t.field("buddies", &Probe_script::buddies);
        // Registered by name, so a button's on_click entry can refer to it as "ping".
        t.method("ping", &Probe_script::ping);
    }
};

inline std::string fixture_dir() { return ESCAPE_SOURCE_DIR "/tests/engine_loader/fixtures"; }

// The order matters: the schema test expects Probe_script first, both in the list of type names
// and in the per-script rules.
inline void register_test_scripts(eng::ScriptRegistry& r) {
    r.add<Probe_script>("Probe_script");
    r.add<Other_script>("Other_script");
}

class LoaderTest : public ::testing::Test {
protected:
    LoaderTest() : world(quiet(services), registry_with_scripts(registry)) {}

    // Loads a scene text whose resources are looked up in the fixtures folder.
    eng::SceneLoadResult load_text(const std::string& text, const std::string& name = "test.json") {
        return eng::load_scene_text(world, text, name, fixture_dir());
    }

    // Puts each error on a line of its own, for failure messages and for tests that search the
    // text.
    static std::string all_errors(const eng::SceneLoadResult& r) {
        std::string out;
        for (auto& e : r.errors) out += e.text() + "\n";
        return out;
    }

    // Must stay declared before world. Members are constructed in the order of declaration, and
    // world's initialiser already passes services and registry through the helpers below.
    eng::Services services;
    eng::ScriptRegistry registry;
    eng::World world;

private:
    // Changes the services and hands back the same object, which lets the setup run inside the
    // constructor's initialiser list. The fixed seed gives each test the same start.
    static eng::Services& quiet(eng::Services& s) {
        s.log.sink = nullptr;
        s.seed = 3;
        return s;
    }
    static eng::ScriptRegistry& registry_with_scripts(eng::ScriptRegistry& r) {
        register_test_scripts(r);
        return r;
    }
};

}  // namespace loader_test
