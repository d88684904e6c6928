// Numbers a scene gives that index the progress arrays are bounded: the
// loader refuses one outside 0..104, naming the object and field, and an
// index from an object's name past the arrays is ignored, so no array (and no
// save file) grows past what the save reader takes.
#include <gtest/gtest.h>

#include <string>

#include "game.h"
#include "platform/scene_loader.h"
#include "platform/world.h"
#include "state/Global.h"

namespace {

TEST(FlagBounds, TheLoaderRefusesAFlagIndexOutsideTheArrays) {
    eng::ScriptRegistry registry;
    game::register_scripts(registry);
    struct Case {
        const char* script;
        const char* field;
        const char* value;
        const char* kind;
    };
    const Case cases[] = {
        {"Door_script", "door_val", "100000000", "integer"},
        {"Door_script", "saw_another_hint", "2147483647", "integer"},
        {"HitScript", "Saw_Another_Hint", "70000000", "integer"},
        {"HitScript", "hit_arr", "[1, 105]", "array of integers"},
        {"NumberLock", "saw_another_hint", "-1", "integer"},
        {"Zoom_Touch", "zoom_num", "105", "integer"},
        {"Inventory_Script", "drag_val", "1000", "integer"},
        {"Swap_All_in_One", "saw_another_hint", "99999999", "integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + "." + c.field + " = " + c.value);
        eng::Services services;
        services.log.sink = nullptr;
        eng::World world(services, registry);
        const std::string text = std::string(R"({ "format": 1, "objects": [ { "name": "Canvas", "children": [
            { "name": "piece", "scripts": [ { "type": ")") +
                                 c.script + R"(", ")" + c.field + R"(": )" + c.value + " } ] } ] } ] }";
        const eng::SceneLoadResult r = eng::load_scene_text(world, text, "bounds.json", ESCAPE_ASSET_DIR);
        EXPECT_FALSE(r.ok);
        const std::string expected = std::string("bounds.json: objects[0].children[0].scripts[0].") +
                                     c.field + ": field '" + c.field + "' of '" + c.script + "' must be " +
                                     c.kind + " from 0 to 104";
        bool found = false;
        for (const eng::SceneError& e : r.errors) found |= e.text() == expected;
        EXPECT_TRUE(found) << "expected " << expected
                           << (r.errors.empty() ? "" : ", first " + r.errors[0].text());
    }
}

// The number a count-puzzle block shows (and any other Property marker) is
// bounded too: a million either way.
TEST(FlagBounds, TheLoaderRefusesAPropertyNumberBeyondAMillion) {
    eng::ScriptRegistry registry;
    game::register_scripts(registry);
    for (const char* value : {"2147483647", "1000001", "-1000001"}) {
        SCOPED_TRACE(value);
        eng::Services services;
        services.log.sink = nullptr;
        eng::World world(services, registry);
        const std::string text = std::string(R"({ "format": 1, "objects": [ { "name": "Canvas", "children": [
            { "name": "b1", "scripts": [ { "type": "Property", "pro": )") +
                                 value + " } ] } ] } ] }";
        const eng::SceneLoadResult r = eng::load_scene_text(world, text, "bounds.json", ESCAPE_ASSET_DIR);
        EXPECT_FALSE(r.ok);
        ASSERT_FALSE(r.errors.empty());
        EXPECT_EQ(r.errors[0].text(),
                  "bounds.json: objects[0].children[0].scripts[0].pro: field 'pro' of 'Property' "
                  "must be integer from -1000000 to 1000000");
    }
    for (const char* value : {"1000000", "-1000000", "7"}) {
        eng::Services services;
        services.log.sink = nullptr;
        eng::World world(services, registry);
        const std::string text = std::string(R"({ "format": 1, "objects": [ { "name": "Canvas", "children": [
            { "name": "b1", "scripts": [ { "type": "Property", "pro": )") +
                                 value + " } ] } ] } ] }";
        EXPECT_TRUE(eng::load_scene_text(world, text, "bounds.json", ESCAPE_ASSET_DIR).ok) << value;
    }
}

TEST(FlagBounds, AnIndexPastTheArraysIsIgnored) {
    Flags flags = fresh_flags();
    for (int i : {105, 100000000, 2147483647, -1}) set_flag(flags, i);
    EXPECT_EQ(flags, fresh_flags());
    set_flag(flags, kLastFlag);
    EXPECT_TRUE(flag(flags, kLastFlag));
    EXPECT_EQ(flags.size(), 105u);
    // An array a save file left longer keeps its length and can be set there.
    Flags longer(130, false);
    set_flag(longer, 120);
    EXPECT_TRUE(flag(longer, 120));
    EXPECT_EQ(longer.size(), 130u);
}

}  // namespace
