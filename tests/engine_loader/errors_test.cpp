// Broken scene files: each is refused with a message that names the file, the
// place in it and the problem, and the World stays empty.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "loader_fixture.h"

using namespace loader_test;

namespace {

// One row of the refusal table. broken_cases() builds the rows, the parameterised test loads
// `text` and looks among the reported errors for one that fits both `location` and `message`, and
// `what` becomes the test's name. Names must stay unique after the instantiation turns punctuation
// and spaces into '_', because gtest refuses duplicate test names.
struct BrokenCase {
    const char* what;
    std::string text;
    // Compared exactly. Empty means the file as a whole, and then the printed text has no location
    // between the file name and the message.
    std::string location;  // expected location of the (first) error
    // Searched for as a substring, so a row may quote just the telling words. An empty string here
    // would match every message and check nothing.
    std::string message;   // expected part of its message
};

// A scene with one root "Canvas" whose members are `canvas`, and with the
// resources `resources` (by default an image "door" and a sound "Clk_snd").
std::string scene(const std::string& canvas, const std::string& resources = "") {
    // A given `resources` replaces both defaults, it does not add to them: a row that passes only
    // "sounds" declares no images. It must end with a comma, because "objects" follows directly.
    std::string r = resources.empty()
                        ? R"( "images": { "door": "door.png" }, "sounds": { "Clk_snd": "click.ogg" },)"
                        : resources;
    // Canvas is the only root, so every location inside this frame starts with "objects[0]". The
    // comma is added only when there are members to follow; otherwise the trailing comma would be
    // a syntax error and hide the problem under test.
    return R"({ "format": 1,)" + r + R"( "objects": [ { "name": "Canvas")" +
           (canvas.empty() ? "" : ", " + canvas) + " } ] }";
}

// Puts Probe_script second, after an Other_script, so that its fields are located at
// "objects[0].scripts[1]". A loader that always reported index 0 would be caught. `fields` must
// not be empty, as a comma stands before it.
std::string with_script(const std::string& fields) {
    return scene(R"("scripts": [ { "type": "Other_script" }, { "type": "Probe_script", )" + fields + " } ]");
}

// Each row should break one thing and leave the rest of the scene good, so that the expected error
// can be traced to it. The expected texts repeat the loader's wording: a changed message needs its
// row changed too. Files named by rows that are not about missing files must exist in the fixture
// folder, or "not found" may be reported instead.
std::vector<BrokenCase> broken_cases() {
    return {
        // --- the file as a whole
        {"top level is not an object", "[1, 2]", "", "must be a JSON object"},
        {"format missing", R"({ "objects": [] })", "", "no 'format' member"},
        {"format 2", R"({ "format": 2, "objects": [] })", "format", "must be 1"},
        {"unknown top member", R"({ "format": 1, "object": [] })", "object",
         "unknown member 'object' in the scene (did you mean 'objects'?)"},
        {"member written twice", R"({ "format": 1, "objects": [ { "name": "a", "tag": "x", "tag": "y" } ] })",
         "objects[0].tag", "member 'tag' is written twice"},
        // --- objects
        {"object without name", scene(R"("children": [ { "tag": "x" } ])"), "objects[0].children[0]",
         "has no 'name'"},
        {"name with a slash", scene(R"("children": [ { "name": "a/b" } ])"), "objects[0].children[0].name",
         "must not contain '/'"},
        {"unknown object member",
         scene(R"("children": [ { "name": "a" }, { "name": "b", "postion": [0, 0, 0] } ])"),
         "objects[0].children[1].postion",
         "unknown member 'postion' in an object (did you mean 'position'?)"},
        {"mistyped object member", scene(R"("active": "yes")"), "objects[0].active", "must be true or false"},
        {"vector of two for three", scene(R"("position": [1, 2])"), "objects[0].position",
         "must be [x, y, z]"},
        {"children not an array", scene(R"("children": { "name": "a" })"), "objects[0].children",
         "must be an array"},
        {"unknown part member", scene(R"("sprite": { "image": "door", "colour": "#ffffff" })"),
         "objects[0].sprite.colour", "unknown member 'colour' in sprite (did you mean 'color'?)"},
        {"bad colour", scene(R"("sprite": { "color": "#12345" })"), "objects[0].sprite.color",
         "a colour \"#rrggbb\" or \"#rrggbbaa\""},
        {"unknown mask word", scene(R"("sprite": { "mask": "inner" })"), "objects[0].sprite.mask",
         "one of \"none\", \"inside\", \"outside\""},
        {"order beyond 32 bits", scene(R"("sprite": { "order": 10000000000 })"), "objects[0].sprite.order",
         "32-bit range"},
        {"fractional order", scene(R"("text": { "order": 1.5 })"), "objects[0].text.order", "an integer"},
        {"negative particle count", scene(R"("particles": { "count": -1 })"), "objects[0].particles.count",
         "0 or more"},
        {"particle count beyond the bound", scene(R"("particles": { "count": 2147483647 })"),
         "objects[0].particles.count", "must be at most 1000 (each particle is drawn every frame)"},
        // Numbers a float holds only as infinity: drawing them crashed the desktop build.
        {"position beyond a float", scene(R"("position": [1e300, 0, 0])"), "objects[0].position",
         "[x, y, z] with numbers within -3.4e38 and 3.4e38"},
        {"rotation beyond a float", scene(R"("rotation": [0, 0, -1e39])"), "objects[0].rotation",
         "within -3.4e38 and 3.4e38"},
        {"rect beyond a float", scene(R"("rect": [1e300, 1])"), "objects[0].rect",
         "[x, y] with numbers within"},
        {"text size beyond a float", scene(R"("text": { "size": 1e300 })"), "objects[0].text.size",
         "must be within -3.4e38 and 3.4e38"},
        {"animation key beyond a float",
         scene(R"("animation": { "tracks": [ { "property": "alpha", "keys": [[0, 1e300]] } ] })"),
         "objects[0].animation.tracks[0].keys[0]", "an animation key must be [time, value]"},
        {"float field beyond a float", with_script(R"("speed": 1e300)"), "objects[0].scripts[1].speed",
         "field 'speed' of 'Probe_script' must be number"},
        {"vector field beyond a float", with_script(R"("v2": [1, 1e39])"), "objects[0].scripts[1].v2",
         "must be [x, y]"},
        {"scroll value above 1", scene(R"("scroll_bar": { "value": 1.5 })"), "objects[0].scroll_bar.value",
         "between 0 and 1"},
        {"objects nested too deep",
         [] {
             // Starts from the innermost object and wraps it 120 times, which gives 121 levels,
             // well past the limit of 100.
             std::string inner = R"({ "name": "x" })";
             for (int i = 0; i < 120; ++i) inner = R"({ "name": "x", "children": [ )" + inner + " ] }";
             return R"({ "format": 1, "objects": [ )" + inner + " ] }";
         }(),
         [] {
             // The outermost object is level 1, so a hundred ".children[0]" steps lead to level
             // 101. That is the first object beyond the limit, and the one the error must name
             // although the text goes on to level 121.
             std::string at = "objects[0]";
             for (int i = 0; i < 100; ++i) at += ".children[0]";
             return at;
         }(),
         "nested more than 100 levels deep"},
        // --- scripts and their fields
        {"unknown script type", scene(R"("scripts": [ { "type": "Prob_script" } ])"),
         "objects[0].scripts[0].type", "unknown script type 'Prob_script' (did you mean 'Probe_script'?)"},
        {"script without type", scene(R"("scripts": [ { "count": 1 } ])"), "objects[0].scripts[0]",
         "has no 'type'"},
        {"unknown field", with_script(R"("cuont": 2)"), "objects[0].scripts[1].cuont",
         "script 'Probe_script' has no field 'cuont' (did you mean 'count'?)"},
        {"integer field given a fraction", with_script(R"("count": 1.5)"), "objects[0].scripts[1].count",
         "field 'count' of 'Probe_script' must be integer"},
        {"integer field out of range", with_script(R"("count": 10000000000)"), "objects[0].scripts[1].count",
         "must be integer from -2147483648 to 2147483647"},
        {"text field given a number", with_script(R"("label": 3)"), "objects[0].scripts[1].label",
         "must be string"},
        {"vector field", with_script(R"("v2": [1, "2"])"), "objects[0].scripts[1].v2", "must be [x, y]"},
        {"colour field", with_script(R"("tint": "red")"), "objects[0].scripts[1].tint", "must be colour"},
        {"enum field", with_script(R"("weather": "Thunder3")"), "objects[0].scripts[1].weather",
         "must be one of \"Clear\" \"Thunder1\" \"Thunder2\""},
        {"array element of the wrong type", with_script(R"("numbers": [1, true])"),
         "objects[0].scripts[1].numbers", "must be array"},
        {"deep field location",
         scene(
             R"("children": [ { "name": "a" }, { "name": "b", "children": [ { "name": "c" }, { "name": "d" },
               { "name": "e" }, { "name": "f", "scripts": [ { "type": "Other_script" },
               { "type": "Probe_script", "door_val": 1 } ] } ] } ])"),
         "objects[0].children[1].children[3].scripts[1].door_val", "has no field 'door_val'"},
        // --- object references
        {"unresolved reference", with_script(R"("target": "Canvas/nope")"), "objects[0].scripts[1].target",
         "object 'Canvas/nope' not found: 'Canvas' has no child named 'nope'"},
        {"unknown root", with_script(R"("target": "Canvass/a")"), "objects[0].scripts[1].target",
         "there is no root object named 'Canvass' (did you mean 'Canvas'?)"},
        {"unresolved in an array", with_script(R"("targets": ["Canvas", "Canvas/x"])"),
         "objects[0].scripts[1].targets", "object 'Canvas/x' not found"},
        {"unknown template", with_script(R"("box": "@iBx")"), "objects[0].scripts[1].box",
         "there is no template named 'iBx'"},
        {"empty path", with_script(R"("target": "")"), "objects[0].scripts[1].target",
         "write null for no object"},
        {"ambiguous path", scene(R"("children": [ { "name": "btn" }, { "name": "btn" } ],
                  "scripts": [ { "type": "Probe_script", "target": "Canvas/btn" } ])"),
         "objects[0].scripts[0].target",
         "path 'Canvas/btn' is ambiguous: two children of 'Canvas' are named 'btn'"},
        {"ambiguous root", R"({ "format": 1, "objects": [ { "name": "a" }, { "name": "a" },
             { "name": "b", "scripts": [ { "type": "Probe_script", "target": "a" } ] } ] })",
         "objects[2].scripts[0].target", "two root objects are named 'a'"},
        {"script reference to an object without it",
         scene(
             R"("children": [ { "name": "kid" } ], "scripts": [ { "type": "Probe_script", "buddy": "Canvas/kid" } ])"),
         "objects[0].scripts[0].buddy",
         "expects an object with a 'Probe_script' script, 'Canvas/kid' has none"},
        {"listener method unknown",
         scene(
             R"("button": { "on_click": [ { "object": "Canvas", "script": "Probe_script", "method": "pong" } ] })"),
         "objects[0].button.on_click[0].method",
         "script 'Probe_script' has no method 'pong' (did you mean 'ping'?)"},
        {"listener target lacks the script",
         scene(
             R"("button": { "on_click": [ { "object": "Canvas", "script": "Probe_script", "method": "ping" } ] })"),
         "objects[0].button.on_click[0].object", "'Canvas' has no 'Probe_script' script"},
        {"listener incomplete",
         scene(R"("button": { "on_click": [ { "object": "Canvas", "script": "Probe_script" } ] })"),
         "objects[0].button.on_click[0]", "has no 'method'"},
        {"animation child missing",
         scene(
             R"("animation": { "tracks": [ { "property": "alpha", "child": "glow", "keys": [[0, 1]] } ] })"),
         "objects[0].animation.tracks[0].child",
         "object 'glow' not found: 'Canvas' has no child named 'glow'"},
        {"animation keys out of order",
         scene(R"("animation": { "tracks": [ { "property": "alpha", "keys": [[0.5, 1], [0.2, 0]] } ] })"),
         "objects[0].animation.tracks[0].keys[1]", "in time order"},
        {"animation key of the wrong shape",
         scene(R"("animation": { "tracks": [ { "property": "scale", "keys": [[0, 1]] } ] })"),
         "objects[0].animation.tracks[0].keys[0]", "[time, [x, y, z]]"},
        // --- templates
        {"template names twice",
         R"({ "format": 1, "objects": [], "templates": [ { "name": "iBox" }, { "name": "iBox2" }, { "name": "iBox" } ] })",
         "templates[2].name", "template 'iBox' is defined twice (also at templates[0])"},
        // --- images and sounds
        {"image file missing", scene("", R"( "images": { "door": "door.png", "wall": "wall.png" },)"),
         "images.wall", "image file 'wall.png' not found"},
        {"image name with a space", scene("", R"( "images": { "room 1": "room1.svg" },)"),
         "images[\"room 1\"]", "not found"},
        {"image not PNG or SVG", scene("", R"( "images": { "x": "door.bmp" },)"), "images.x",
         "must be a PNG or SVG file"},
        {"image without a size", scene("", R"( "images": { "x": "not_an_image.svg" },)"), "images.x",
         "has no readable size"},
        {"image path leaving the folder", scene("", R"( "images": { "x": "../fixtures/door.png" },)"),
         "images.x", "must be a relative path inside the scene's folder"},
        {"absolute image path", scene("", R"( "images": { "x": "/etc/door.png" },)"), "images.x",
         "must be a relative path inside the scene's folder"},
        {"undeclared image", scene(R"("sprite": { "image": "dor" })"), "objects[0].sprite.image",
         "image 'dor' is not declared in images (did you mean 'door'?)"},
        {"undeclared particle image", scene(R"("particles": { "image": "spark" })"),
         "objects[0].particles.image", "image 'spark' is not declared in images"},
        {"sound file missing", scene("", R"( "sounds": { "Bg_snd": "music.ogg" },)"), "sounds.Bg_snd",
         "sound file 'music.ogg' not found"},
        {"sound not Ogg", scene("", R"( "sounds": { "Bg_snd": "click.wav" },)"), "sounds.Bg_snd",
         "sound file 'click.wav' must be an Ogg file (.ogg)"},
        {"undeclared sound", scene(R"("audio": [ { "clip": "Clk" } ])"), "objects[0].audio[0].clip",
         "sound 'Clk' is not declared in sounds (did you mean 'Clk_snd'?)"},
        {"audio without clip", scene(R"("audio": [ { "volume": 1 } ])"), "objects[0].audio[0]",
         "has no 'clip'"},
    };
}

// Joins the loader fixture with the table row. gtest builds a new fixture object for each row, so
// rows do not depend on their order.
class BrokenSceneTest : public LoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSceneTest, RefusedWithLocationAndProblem) {
    const BrokenCase& c = GetParam();
    // The second argument is the name under which the scene is reported. It has to agree with the
    // "broken.json" prefix that is built below.
    eng::SceneLoadResult r = load_text(c.text, "broken.json");
    ASSERT_FALSE(r.ok) << c.what;
    ASSERT_FALSE(r.errors.empty());
    bool found = false;
    // Looks through all errors, not just the first, since one broken value may lead to further
    // reports. Location and message must match in the same error; two errors that each fit one
    // half do not count.
    for (const auto& e : r.errors)
        if (e.location == c.location && e.message.find(c.message) != std::string::npos) {
            found = true;
            // The full text is "broken.json: format: ..." for an error at "format", and
            // "broken.json: ..." without a second part when the location is empty.
            std::string prefix = c.location.empty() ? "broken.json: " : "broken.json: " + c.location + ": ";
            EXPECT_EQ(e.text(), prefix + e.message);
        }
    // Prints every error that did come, so a row whose wording or location has drifted can be
    // corrected from the test output alone.
    EXPECT_TRUE(found) << c.what << ": expected at '" << c.location << "': " << c.message << "\ngot:\n"
                       << all_errors(r);
    EXPECT_TRUE(world.roots().empty());
    // "iBox" is the name the duplicate-template row defines. Its first definition is good, and
    // this shows that it does not stay behind when the later one is refused.
    EXPECT_EQ(world.find_template("iBox"), nullptr);
    // The usual frame declares the valid image "door", so images taken in before the failure was
    // noticed would show up here.
    EXPECT_TRUE(world.images().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenSceneTest, ::testing::ValuesIn(broken_cases()),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                             // gtest accepts only letters, digits and underscores in these names:
                             // "format 2" becomes "format_2".
                             std::string name;
                             // The cast to unsigned char is needed because std::isalnum is
                             // undefined for negative values, which a plain char can hold for
                             // bytes above 127.
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Each case above is a fragment of a sound file; this checks that the
// fragments break only where the case says.
TEST_F(LoaderTest, TheCasesFrameIsSound) {
    // Uses the same field that other rows give a fraction or too large a number, now with a value
    // that fits. Success also proves that the default image and sound files are found; without
    // that, rows could fail for a reason of their frame.
    auto r = load_text(with_script(R"("count": 1)"));
    EXPECT_TRUE(r.ok) << all_errors(r);
}

// Holds no expected message: the test checks only the common start of the wording, while the place
// is compared exactly.
struct SyntaxCase {
    const char* text;
    const char* location;
};

// The place named is where the offending character or token starts; columns
// count characters, not bytes.
TEST_F(LoaderTest, SyntaxErrorsNameLineAndColumn) {
    const SyntaxCase cases[] = {
        {"{ \"format\": 1,\n  \"objects\": [\n    { \"name\": \"a\" },\n  ]\n}", "line 4, column 3"},
        {"{ \"format\": 1 \"objects\": [] }", "line 1, column 15"},
        {"{ \"format\": 1,\n  \"objects\": [ { \"name\": \"\xc3\xa9t\xc3\xa9\", } ] }", "line 2, column 33"},
        {"", "line 1, column 1"},
        {"{ \"format\": 1 } trailing", "line 1, column 17"},
        {"{ \"format\": 07 }", "line 1, column 13"},
        {"{ \"format\": 1e400 }", "line 1, column 13"},
        {"{ \"format\": 1,\n \"design\": \"a\\qb\" }", "line 2, column 14"},
        {"{ \"format\": 1, \"design\": \"\\udc00\" }", "line 1, column 27"},
        {"{ \"format\": 1, \"design\": \"two\nlines\" }", "line 1, column 30"},
        {"{ \"format\": 1, \"design\": \"bad \xff byte\" }", "line 1, column 31"},
        {"{ \"format\": tru }", "line 1, column 13"},
    };
    for (const auto& c : cases) {
        auto r = load_text(c.text, "syntax.json");
        // Exactly one error: after a syntax error there is no document to check further. The
        // assertion also guards the errors[0] accesses below.
        ASSERT_EQ(r.errors.size(), 1u) << c.text;
        EXPECT_EQ(r.errors[0].location, c.location) << c.text;
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(r.errors[0].message.rfind("JSON syntax error: ", 0), 0u) << r.errors[0].message;
        // The JSON library begins its exception texts with "[json.exception"; that prefix must not
        // reach the person who reads the message.
        EXPECT_EQ(r.errors[0].message.find("[json.exception"), std::string::npos) << r.errors[0].message;
        EXPECT_TRUE(world.roots().empty());
    }
}

TEST_F(LoaderTest, NestingBeyondTheReadersLimitIsASyntaxError) {
    // The brackets are never closed, so the text is also incomplete. The depth must be reported
    // before the end is reached, and a reader that recursed without a limit could exhaust the
    // stack on 100000 levels. This is apart from the limit of 100 nested objects, which is
    // reported at an object's location.
    std::string deep = "{ \"format\": 1, \"design\": " + std::string(100000, '[');
    auto r = load_text(deep);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].message.find("nested too deeply"), std::string::npos) << r.errors[0].message;
}

TEST_F(LoaderTest, EscapesAndUnicodeInTexts) {
    // In a raw string the backslashes reach the JSON reader untouched, so it is the reader that
    // decodes them. The euro sign is written directly and must pass through unchanged.
    auto r = load_text(scene(R"("text": { "text": "caf\u00e9 \ud83d\ude00 \"q\"\n\\ €" })"));
    ASSERT_TRUE(r.ok) << all_errors(r);
    EXPECT_EQ(world.find("Canvas")->text->text, "caf\xc3\xa9 \xf0\x9f\x98\x80 \"q\"\n\\ \xe2\x82\xac");
}

// The whole file is checked: a maker sees every problem in one run.
TEST_F(LoaderTest, EveryProblemIsReported) {
    // Four independent problems: an unknown script type, text for an integer field, a path that
    // leads nowhere and an undeclared image. The reference must still be looked up although other
    // errors have already been found.
    auto r = load_text(scene(R"("scripts": [ { "type": "Nope" }, { "type": "Probe_script", "count": "x",
                                 "target": "Canvas/missing" } ], "sprite": { "image": "nope" })"));
    ASSERT_FALSE(r.ok);
    // The exact count fails both when checking stops early and when one problem is reported twice.
    EXPECT_EQ(r.errors.size(), 4u) << all_errors(r);
}

// --- refusals that happen only when objects are bound --------------------------------

// A game's own field type that accepts only objects with a sprite: the loader
// learns that only when it binds the reference, after the objects were made.
struct SpriteRef {
    // Filled in by the deferred callback, not by parse(), so it is still null right after the
    // field has been read. The struct does not own the object.
    eng::Object* object = nullptr;
};
// A field type whose reader throws.
struct Exploding {};

}  // namespace

namespace eng {
// A specialisation has to be declared in a namespace that encloses the template, which is why the
// unnamed namespace is closed and reopened around this part. It must also come before
// Picky_script::describe(), which uses these types as fields.
template <>
struct FieldTraits<SpriteRef> {
    static const char* kind() { return "path of an object with a sprite"; }
    // Returning true means only that the JSON has the right shape. Whether the path leads to a
    // fitting object is decided later, in the callback.
    static bool parse(const json& j, SpriteRef& v, LoadContext& ctx) {
        if (!j.is_string()) return false;
        // The callback runs after parse() has returned and writes through this address, so the
        // field must stay where it is until references have been bound.
        SpriteRef* slot = &v;
        // The callback's result is the verdict on the object: false turns into the "does not
        // accept the object" error that BindingRefusalLeavesTheWorldEmpty expects. A null object
        // is refused too, before its sprite is looked at.
        ctx.defer_object(j.get<std::string>(), [slot](Object* o) {
            slot->object = o;
            return o && o->sprite;
        });
        return true;
    }
    // Writes the same form that parse() reads, a path, and JSON null when nothing is referenced.
    static json dump(const SpriteRef& v) { return v.object ? json(v.object->path()) : json(nullptr); }
    // Takes the object that the copy context gives for the old one. Without this step the
    // reference would keep naming the object it was copied from.
    static void remap(SpriteRef& v, const CopyContext& c) { v.object = c.map_object(v.object); }
};
template <>
struct FieldTraits<Exploding> {
    static const char* kind() { return "anything"; }
    // at() throws when the key is absent, and also when the value is not an object. The exception
    // leaves parse() on purpose, so the loader has to catch it.
    static bool parse(const json& j, Exploding&, LoadContext&) { return j.at("missing").is_null(); }
    static json dump(const Exploding&) { return nullptr; }
    static void remap(Exploding&, const CopyContext&) {}
};
}  // namespace eng

namespace {

// A script with both awkward field types. Each test sets only the one it is about; a scene that
// leaves "boom" out loads normally, as the first half of the binding test shows.
class Picky_script : public eng::Script {
public:
    SpriteRef shown;
    Exploding boom;
    static void describe(eng::TypeBuilder<Picky_script>& t) {
        t.field("shown", &Picky_script::shown);
        t.field("boom", &Picky_script::boom);
    }
};

class PickyTest : public LoaderTest {
protected:
    // Registered in the constructor so that the type is known before a test body loads a scene;
    // otherwise the script would be refused as an unknown type and never get as far as binding.
    PickyTest() { registry.add<Picky_script>("Picky_script"); }
};

TEST_F(PickyTest, BindingRefusalLeavesTheWorldEmpty) {
    // The counterpart first: an empty "sprite" member is enough to give Canvas a sprite, so the
    // reference is accepted. This shows that the later refusal comes from the missing sprite and
    // not from the field type itself.
    auto ok =
        load_text(scene(R"("sprite": {}, "scripts": [ { "type": "Picky_script", "shown": "Canvas" } ])"));
    ASSERT_TRUE(ok.ok) << all_errors(ok);
    EXPECT_NE(world.find("Canvas")->get<Picky_script>()->shown.object, nullptr);
    // Clears what the good load made. Otherwise its Canvas would still be a root, and the checks
    // for an empty World at the end would fail.
    world.discard_all_objects();

    // The path "Canvas/plain" does resolve, but that object has no sprite, so the callback is the
    // only thing that can object.
    auto r = load_text(scene(R"("children": [ { "name": "plain" } ],
                              "scripts": [ { "type": "Picky_script", "shown": "Canvas/plain" } ])"));
    ASSERT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].location, "objects[0].scripts[0].shown");
    EXPECT_NE(r.errors[0].message.find("does not accept the object 'Canvas/plain'"), std::string::npos)
        << r.errors[0].message;
    // By the time the callback refuses, Canvas and its child have been made, so the loader has to
    // take them away again rather than merely not add them.
    EXPECT_TRUE(world.roots().empty());
    EXPECT_EQ(world.find("Canvas"), nullptr);
}

TEST_F(PickyTest, AThrowingFieldReaderIsAnErrorNotACrash) {
    // The empty object has no "missing" key, which is what makes the field reader throw.
    auto r = load_text(scene(R"("scripts": [ { "type": "Picky_script", "boom": {} } ])"));
    ASSERT_FALSE(r.ok);
    EXPECT_NE(all_errors(r).find("could not be loaded"), std::string::npos) << all_errors(r);
    EXPECT_TRUE(world.roots().empty());
}

// --- the program --------------------------------------------------------------------------

// The program prints the messages and ends with a failure code instead of
// starting a broken scene.
TEST(LoaderProgram, BrokenSceneEndsTheProgram) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time from sharing a folder.
    fs::path dir = fs::path(::testing::TempDir()) / ("loader_prog_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The stream lives in its own block so that it is flushed and closed before the program
        // opens the file.
        std::ofstream f(dir / "broken.json");
        f << R"({ "format": 1, "objects": [ { "name": "Canvas", "scripts": [ { "type": "No_Such_Script" } ] } ] })";
    }
    // popen() captures only standard output, so 2>&1 is needed to see messages written to standard
    // error as well. The quotes keep paths with spaces in one piece.
    std::string command = std::string(ESCAPE_PROGRAM) + " --headless --data-dir '" + (dir / "data").string() +
                          "' --scene '" + (dir / "broken.json").string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    // Reads until the program closes its output, and only then is pclose() called. Closing earlier
    // could cut the messages short or end the program with a broken pipe signal.
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // This is a wait status, not the exit code itself, hence the WIFEXITED and WEXITSTATUS macros
    // below.
    int status = pclose(p);
    // Removed before the checks, because a failing ASSERT returns at once and would leave the
    // folder behind.
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    // The exact code matters: a program that crashed would not end with 2, even if the shell
    // reports the crash as an ordinary exit.
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("broken.json: objects[0].scripts[0].type: unknown script type 'No_Such_Script'"),
              std::string::npos)
        << out;
}

}  // namespace

namespace {

// Every cut of a good file, and every single byte of it replaced, is refused
// or loaded without a crash, and a refusal always leaves the World empty.
TEST_F(LoaderTest, DamagedCopiesOfAGoodFileNeverCrash) {
    std::ifstream f(fixture_dir() + "/good_scene.json");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string good((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // If the fixture could not be read, `good` would be empty, both loops below would do nothing
    // and the test would pass without testing anything.
    ASSERT_GT(good.size(), 1000u);
    auto try_text = [&](const std::string& text) {
        // Every attempt gets its own World, so objects from a text that still loads cannot be
        // mistaken for leftovers of the next refusal.
        eng::Services services;
        services.log.sink = nullptr;
        eng::World w(services, registry);
        auto r = eng::load_scene_text(w, text, "damaged.json", fixture_dir());
        // Some changes leave a valid scene, so success is allowed. The ASSERTs return from the
        // lambda only, and the loops go on with the next text.
        if (!r.ok) {
            ASSERT_FALSE(r.errors.empty());
            ASSERT_TRUE(w.roots().empty()) << text;
        }
    };
    // Cuts after 0, 7, 14 and so on bytes, starting with the empty text.
    for (size_t cut = 0; cut < good.size(); cut += 7) try_text(good.substr(0, cut));
    // Characters that change the structure of JSON, a digit, and a byte that is not valid UTF-8 on
    // its own. There is no terminating zero in this array, so sizeof gives the number of
    // replacements, 7.
    const char replacements[] = {'"', '}', ']', ',', '0', '\\', '\x80'};
    // The step of 5 shares no factor with the 7 replacements, so all of them take turns: offsets
    // 0, 5, 10 and 15 pick entries 0, 5, 3 and 1. With a step of 7 the same one would be used
    // everywhere.
    for (size_t at = 0; at < good.size(); at += 5) {
        std::string text = good;
        text[at] = replacements[at % sizeof replacements];
        try_text(text);
    }
}

// A symbolic link in the scene's folder that leads out of it is refused as a
// '..' path is; one that stays inside is followed.
TEST_F(LoaderTest, ALinkOutOfTheScenesFolderIsRefused) {
    namespace fs = std::filesystem;
    // mkdtemp() overwrites the six X in this string, so from the next line on `base` holds the
    // name of the folder that was really made.
    std::string base = (fs::temp_directory_path() / "loader_links.XXXXXX").string();
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    // Cleans up through a destructor because a filesystem call below may throw. It is created
    // after mkdtemp() so that it copies the final name. remove_all() deletes links themselves and
    // does not follow them.
    struct Remove {
        std::string at;
        ~Remove() { fs::remove_all(at); }
    } remove{base};
    fs::create_directories(base + "/scene/art");
    fs::create_directories(base + "/elsewhere");
    fs::copy_file(fixture_dir() + "/door.png", base + "/elsewhere/door.png");
    fs::copy_file(fixture_dir() + "/door.png", base + "/scene/art/real.png");
    fs::copy_file(fixture_dir() + "/click.ogg", base + "/elsewhere/click.ogg");
    // Three kinds of link: an absolute one to a file outside, a relative one to a whole folder
    // outside, and one that stays inside. A relative target counts from the link's own folder, so
    // "../elsewhere" leads from scene to its neighbour. All targets exist, so none can be refused
    // as not found.
    fs::create_symlink(base + "/elsewhere/door.png", base + "/scene/art/door.png");
    fs::create_symlink("../elsewhere", base + "/scene/out");
    fs::create_symlink("art/real.png", base + "/scene/inside.png");
    // None of these paths contains "..", so a check of the written path alone would let all of
    // them through.
    const std::string text = R"({ "format": 1, "images": { "door": "art/door.png", "inside": "inside.png" },
        "sounds": { "Clk_snd": "out/click.ogg" }, "objects": [ { "name": "Canvas" } ] })";
    eng::SceneLoadResult r = eng::load_scene_text(world, text, "links.json", base + "/scene");
    EXPECT_FALSE(r.ok);
    const std::string errors = all_errors(r);
    // The message names the resolved target. canonical() is applied to the expected path as well,
    // because the temporary folder may itself be reached through a link.
    EXPECT_NE(
        errors.find("links.json: images.door: image file 'art/door.png' leads outside the scene's folder "
                    "through a symbolic link (to '" +
                    fs::canonical(base).string() + "/elsewhere/door.png')"),
        std::string::npos)
        << errors;
    EXPECT_NE(errors.find("sounds.Clk_snd: sound file 'out/click.ogg' leads outside the scene's folder"),
              std::string::npos)
        << errors;
    // The link to art/real.png must cause no error, which shows that links are judged by where
    // they lead and not refused as such.
    EXPECT_EQ(errors.find("images.inside"), std::string::npos) << errors;
}

}  // namespace
