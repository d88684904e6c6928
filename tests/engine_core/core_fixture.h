// A small World with a recording script for the engine core's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/world.h"

namespace core_test {

// Every event of every Recorder, as "object:event", in the order they ran.
struct Events {
    // Oldest first. Kept in the world's statics, so two worlds never mix their records.
    std::vector<std::string> lines;
};

// Writes a line for each engine event before it runs the matching hook, so whatever a hook causes
// appears after the event that triggered it. Tests steer a scene through the hooks and compare the
// resulting lines.
class Recorder : public eng::Script {
public:
    int value = 0;
    eng::Object* ref = nullptr;
    Recorder* peer = nullptr;
    std::vector<eng::Object*> refs;

    // Optional hooks a test sets to act from inside an event.
    std::function<void()> when_update, when_enable, when_create, when_start, when_press;

    // The object's name in front is what lets take_of() pick out one object's lines.
    void note(const std::string& what) {
        world().statics<Events>().lines.push_back(object()->name + ":" + what);
    }
    void on_create() override {
        note("create");
        if (when_create) when_create();
    }
    void on_enable() override {
        note("enable");
        if (when_enable) when_enable();
    }
    void on_disable() override { note("disable"); }
    void on_start() override {
        note("start");
        if (when_start) when_start();
    }
    void on_update() override {
        note("update");
        if (when_update) when_update();
    }
    void on_press() override {
        note("press");
        if (when_press) when_press();
    }
    void on_drag() override { note("drag"); }
    void on_release() override { note("release"); }
    void on_enter() override { note("enter"); }
    void on_exit() override { note("exit"); }
    // Both sides of an overlap record their own line, such as "item:begin target" and
    // "target:begin item".
    void on_overlap_begin(eng::Object* other) override { note("begin " + other->name); }
    void on_overlap_end(eng::Object* other) override { note("end " + other->name); }
    void on_destroy() override { note("destroy"); }

    void ping() { note("ping"); }
    void tick() { note("tick"); }
    // Records "click", not its own name, so tests look for "handler:click".
    void click_fun() { note("click"); }

    // The strings here are the names that invoke() and a button's on_click entries use. A method
    // left out would count as unknown there, even though it exists in C++.
    static void describe(eng::TypeBuilder<Recorder>& t) {
        t.field("value", &Recorder::value);
        t.field("ref", &Recorder::ref);
        t.field("peer", &Recorder::peer);
        t.field("refs", &Recorder::refs);
        t.method("ping", &Recorder::ping);
        t.method("tick", &Recorder::tick);
        t.method("click_fun", &Recorder::click_fun);
    }
};

constexpr float kDt = 1.0f / 60;

class CoreTest : public ::testing::Test {
protected:
    // The helpers fill in services and registry and hand back the same objects, so both are ready
    // before the world's constructor sees them.
    CoreTest() : world(make_services(services), registry_with_types(registry)) {}

    static eng::Services& make_services(eng::Services& s) {
        s.log.sink = nullptr;
        // A fixed seed keeps runs repeatable.
        s.seed = 7;
        return s;
    }
    static eng::ScriptRegistry& registry_with_types(eng::ScriptRegistry& r) {
        r.add<Recorder>("Recorder");
        return r;
    }

    // A reference to the live record, not a copy; take() empties the world's list through it.
    std::vector<std::string>& events() { return world.statics<Events>().lines; }
    // Events since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events());
        return out;
    }
    // Lines of one object only, dropping per-frame updates unless asked.
    std::vector<std::string> take_of(const std::string& name, bool updates = false) {
        // Takes everything, so lines of other objects are lost as well. Use take() when the order
        // between objects matters. The colon in the prefix keeps "a" from matching an object
        // called "ab".
        std::vector<std::string> out;
        for (auto& l : take())
            if (l.rfind(name + ":", 0) == 0 && (updates || l != name + ":update")) out.push_back(l);
        return out;
    }
    // Before begin() the new script stays silent. After it, create and enable run inside add(),
    // before the caller can set a hook.
    Recorder* rec(const std::string& name, eng::Object* parent = nullptr) {
        return world.create(name, parent)->add<Recorder>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kDt);
    }
    // A collider of `size` centred at world point `at`.
    eng::Object* box(const std::string& name, eng::Vec2 at, eng::Vec2 size = {1, 1},
                     eng::Object* parent = nullptr) {
        eng::Object* o = world.create(name, parent);
        // With a parent, `at` is an offset from it: {0, 0} under a slot at {-5, 3} lands on {-5,
        // 3}.
        o->local_position = {at.x, at.y, 0};
        o->add_collider().size = size;
        return o;
    }
    // Moves the pointer to a world point with the button held or not.
    void point(eng::Vec2 w, bool held) { world.set_pointer(world.camera().world_to_screen(w), held); }
    bool logged(const std::string& part) const {
        // Searches all lines the log holds, not just those since the last check.
        for (auto& l : services.log.lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }

    // Keep this order: members are built top to bottom, and the world is constructed from the two
    // above it. It is also destroyed before them.
    eng::Services services;
    eng::ScriptRegistry registry;
    eng::World world;
};

}  // namespace core_test
