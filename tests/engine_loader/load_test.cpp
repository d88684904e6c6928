// A sound scene file: every part and script field arrives in the World as
// written, references point at the right objects, templates stay outside the
// scene and copy with their settings.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "loader_fixture.h"

using namespace loader_test;

namespace {

// Loads good_scene.json afresh for each test, since GoogleTest builds a new fixture object per
// test. A copy made or a world begun in one test therefore can't show up in another.
class GoodSceneTest : public LoaderTest {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below may use the
    // world without checking the load again. The loader's messages are printed with the failure.
    void SetUp() override {
        result = eng::load_scene_file(world, fixture_dir() + "/good_scene.json");
        ASSERT_TRUE(result.ok) << all_errors(result);
    }
    // Records a missing path as a failure but doesn't stop the test, and the null still goes back
    // to the caller. Paths given here must exist in the fixture wherever the result is
    // dereferenced.
    eng::Object* at(const char* path) {
        eng::Object* o = world.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    eng::SceneLoadResult result;
};

TEST_F(GoodSceneTest, ObjectsAndTransformsAsWritten) {
    EXPECT_EQ(result.design_name, "loader fixture");
    // Fatal because the next line indexes the list; the same goes for the child count before
    // child(0) and child(1).
    ASSERT_EQ(world.roots().size(), 1u);
    eng::Object* canvas = world.roots()[0];
    EXPECT_EQ(canvas->name, "Canvas");
    EXPECT_FLOAT_EQ(canvas->local_scale.x, 0.01f);
    ASSERT_EQ(canvas->child_count(), 2);
    EXPECT_EQ(canvas->child(0)->name, "Bg1");
    EXPECT_EQ(canvas->child(1)->name, "Bg2");

    eng::Object* door = at("Canvas/Bg1/door");
    EXPECT_EQ(door->tag, "Finish");
    EXPECT_EQ(door->title, "the cellar door");
    EXPECT_EQ(at("Canvas/Bg1")->title, "");
    EXPECT_FLOAT_EQ(door->local_position.x, 1.5f);
    EXPECT_FLOAT_EQ(door->local_position.y, -0.4f);
    EXPECT_FLOAT_EQ(door->local_rotation.z, 90);
    EXPECT_FLOAT_EQ(door->local_scale.y, 1);  // default

    EXPECT_TRUE(at("Canvas/Bg1")->active_self());
    EXPECT_FALSE(at("Canvas/Bg2")->active_self());
    EXPECT_FALSE(at("Canvas/Bg1/Scroll View/leaf")->active_self());
}

TEST_F(GoodSceneTest, PartsWithDefaultsAndImageSizes) {
    eng::Object* bg1 = at("Canvas/Bg1");
    ASSERT_TRUE(bg1->sprite);
    // room.svg is 1280 x 720 pixels: 100 pixels a unit.
    EXPECT_FLOAT_EQ(bg1->sprite->size.x, 12.8f);
    EXPECT_FLOAT_EQ(bg1->sprite->size.y, 7.2f);
    EXPECT_EQ(bg1->sprite->sorting_order, -5);
    EXPECT_GE(bg1->sprite->image_id, 0);

    eng::Object* door = at("Canvas/Bg1/door");
    ASSERT_TRUE(door->sprite && door->collider);
    EXPECT_FLOAT_EQ(door->sprite->size.x, 1.2f);  // door.png is 120 x 80
    EXPECT_FLOAT_EQ(door->sprite->size.y, 0.8f);
    EXPECT_FLOAT_EQ(door->sprite->color.r, 1);
    // The alpha is a byte scaled to 0..1: 128 / 255 is about 0.502.
    EXPECT_NEAR(door->sprite->color.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(door->sprite->mask, eng::MaskInteraction::VisibleInside);
    EXPECT_TRUE(door->collider->overlap_only);
    EXPECT_TRUE(door->collider->enabled);
    // A collider's size has two sources in this test. Here it is the sprite's, 120 pixels / 100 =
    // 1.2 units; on Bg2 below it is the rect's, taken as 200 x 80 without dividing by 100.
    EXPECT_FLOAT_EQ(door->collider->size.x, 1.2f);  // the sprite's size

    eng::Object* bg2 = at("Canvas/Bg2");
    ASSERT_TRUE(bg2->image && bg2->collider && bg2->text && bg2->button && bg2->animation);
    EXPECT_FLOAT_EQ(bg2->collider->size.x, 200);  // the rect
    EXPECT_FLOAT_EQ(bg2->collider->size.y, 80);
    EXPECT_EQ(bg2->image->sorting_order, 3);
    EXPECT_EQ(bg2->text->text, "Play");
    EXPECT_EQ(bg2->text->align, eng::TextAlign::Left);
    EXPECT_FLOAT_EQ(bg2->text->color.r, 0);  // text defaults to black

    // Audio is a list on the object, unlike the other parts, which are single slots that are
    // tested as pointers.
    ASSERT_EQ(bg2->audio.size(), 1u);
    EXPECT_EQ(bg2->audio[0]->clip, "Clk_snd");
    EXPECT_FLOAT_EQ(bg2->audio[0]->volume, 0.5f);
    EXPECT_TRUE(bg2->audio[0]->loop);
    // The audio part holds its clip by name, so the World must know a sound under that same name.
    ASSERT_NE(world.sound("Clk_snd"), nullptr);

    // Fatal because tracks 0 and 1 are both indexed below.
    ASSERT_EQ(bg2->animation->tracks.size(), 2u);
    EXPECT_TRUE(bg2->has_animation());
    EXPECT_FLOAT_EQ(bg2->animation->length, 0.75f);
    EXPECT_EQ(bg2->animation->tracks[1].property, eng::AnimProperty::Alpha);
    EXPECT_EQ(bg2->animation->tracks[1].child, "glow");
    EXPECT_FLOAT_EQ(bg2->animation->tracks[0].keys[1].value.x, 1.2f);

    eng::Object* glow = at("Canvas/Bg2/glow");
    ASSERT_TRUE(glow->particles);
    EXPECT_EQ(glow->particles->count, 5);
    EXPECT_FLOAT_EQ(glow->particles->lifetime, 0.8f);  // default
}

TEST_F(GoodSceneTest, ScriptFieldsAndReferences) {
    eng::Object* door = at("Canvas/Bg1/door");
    auto* p = door->get<Probe_script>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    // Text that looks like a pair of numbers must stay one string.
    EXPECT_EQ(p->label, "3,4");
    EXPECT_FLOAT_EQ(p->v2.y, 2);
    EXPECT_FLOAT_EQ(p->v3.z, 3);
    // 0x66 is 102, and 102 / 255 gives 0.4.
    EXPECT_NEAR(p->tint.g, 0x66 / 255.0f, 1e-6);
    EXPECT_EQ(p->weather, Weather::Thunder1);
    EXPECT_EQ(p->target, world.find("Canvas/Bg1/Scroll View/leaf"));  // a name with a space
    EXPECT_EQ(p->nothing, nullptr);
    ASSERT_NE(world.find_template("iBox"), nullptr);
    // A scene script may refer to an object inside a template. The field then holds the template's
    // own lid, not a copy of it.
    EXPECT_EQ(p->box, world.find_template("iBox")->find("lid"));
    // The door sits under Bg1 and this script under Bg2, the later child of the canvas, so a
    // reference may point ahead to something further on in the tree.
    EXPECT_EQ(p->buddy, at("Canvas/Bg2")->get<Probe_script>());
    EXPECT_EQ(p->other, at("Canvas")->get<Other_script>());
    // Vectors compare element by element, so the order of the references counts as well as the
    // objects.
    EXPECT_EQ(p->targets, (std::vector<eng::Object*>{at("Canvas"), at("Canvas/Bg2")}));
    EXPECT_EQ(p->numbers, (std::vector<int>{4, 5, 6}));
    // The second entry is the script that owns the list: a reference to itself resolves like the
    // others.
    EXPECT_EQ(p->buddies, (std::vector<Probe_script*>{at("Canvas/Bg2")->get<Probe_script>(), p}));
    EXPECT_EQ(at("Canvas/Bg2")->get<Probe_script>()->count, -2);
    EXPECT_EQ(at("Canvas")->get<Other_script>()->n, 7);

    eng::Object* bg2 = at("Canvas/Bg2");
    ASSERT_EQ(bg2->button->on_click.size(), 1u);
    const eng::ClickListener& l = bg2->button->on_click[0];
    // The listener holds its target as a resolved object, but the script and the method as names.
    EXPECT_EQ(l.target, door);
    EXPECT_EQ(l.script, "Probe_script");
    EXPECT_EQ(l.method, "ping");
}

TEST_F(GoodSceneTest, TemplatesStayOutsideAndCopyWithTheirSettings) {
    eng::Object* box = world.find_template("iBox");
    ASSERT_NE(box, nullptr);
    for (eng::Object* r : world.roots()) EXPECT_NE(r, box);
    // A plain path doesn't reach templates; the '@' before the template's name does, as the next
    // line shows.
    EXPECT_EQ(world.find("iBox"), nullptr);
    EXPECT_EQ(world.find("@iBox/lid"), box->find("lid"));
    ASSERT_TRUE(box->find("lid")->mask);
    EXPECT_EQ(box->find("lid")->mask->front_order, 10);

    world.begin();
    eng::Object* canvas = at("Canvas");
    eng::Object* copy = world.instantiate(box, canvas);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), canvas);
    ASSERT_TRUE(copy->sprite);
    EXPECT_FLOAT_EQ(copy->sprite->size.x, 0.6f);
    EXPECT_EQ(copy->title, "a box");
    auto* s = copy->get<Probe_script>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, 9);
    // References into the template now point into the copy, the others stay.
    EXPECT_EQ(s->target, copy->find("lid"));
    // Bg2 is outside the template, so the copy shares this reference with the original.
    EXPECT_EQ(s->buddy, at("Canvas/Bg2")->get<Probe_script>());
    // References are redirected entry by entry: the one to the template's root becomes the copy,
    // while the canvas in the same list stays as it is.
    EXPECT_EQ(s->targets, (std::vector<eng::Object*>{copy, canvas}));
    // The template itself is untouched.
    EXPECT_EQ(box->get<Probe_script>()->target, box->find("lid"));
}

// Every part of the part table is read from the file, copied with a
// template and described by the schema; a part added to the table but
// missed by one of them fails here.
TEST_F(LoaderTest, EveryPartLoadsCopiesAndHasASchema) {
    // The template "all" must name each part of the table. A part added to the table needs an
    // entry here too, or the "is not loaded" check below fails for it.
    const std::string scene = R"({ "format": 1,
        "images": { "door": "door.png" }, "sounds": { "click": "click.ogg" },
        "objects": [ { "name": "Canvas" } ],
        "templates": [ { "name": "all", "rect": [2, 2],
            "sprite": { "image": "door" }, "collider": {}, "text": { "text": "t" },
            "image": { "image": "door" }, "raw_image": {}, "button": {}, "scroll_bar": { "value": 0.5 },
            "mask": { "size": [1, 1] }, "animation": { "clip": "c" }, "particles": {},
            "audio": [ { "clip": "click" }, { "clip": "click", "loop": true } ] } ] })";
    // Text has no folder of its own, so fixture_dir() is passed along for door.png and click.ogg.
    eng::SceneLoadResult r = eng::load_scene_text(world, scene, "parts.json", fixture_dir());
    ASSERT_TRUE(r.ok) << all_errors(r);
    world.begin();
    eng::Object* original = world.find_template("all");
    ASSERT_NE(original, nullptr);
    eng::Object* copy = world.instantiate(original, world.find("Canvas"));
    ASSERT_NE(copy, nullptr);
    // An empty registry is enough, because only the parts are looked up in the schema, not the
    // script types.
    nlohmann::ordered_json schema = eng::scene_schema(eng::ScriptRegistry());
    // Tells whether a slot is filled, for both shapes of slot: a list such as audio must not be
    // empty, a pointer must not be null. The branch is chosen at compile time, since a smart
    // pointer has no empty() to call.
    auto holds = [](const auto& slot) {
        if constexpr (requires { slot.empty(); })
            return !slot.empty();
        else
            return slot != nullptr;
    };
    // The slot is a pointer to a member of Object, so the same slot can be read from the original
    // and from the copy. It is passed as auto because its type differs from part to part.
    eng::for_each_part([&](const eng::PartInfo& part, auto slot) {
        EXPECT_TRUE(holds(original->*slot)) << part.name << " is not loaded";
        EXPECT_TRUE(holds(copy->*slot)) << part.name << " is not copied";
        // A part needs two entries in the schema: its own definition, and a property of that name
        // on the object.
        EXPECT_TRUE(schema["$defs"].contains(part.name)) << part.name;
        EXPECT_TRUE(schema["$defs"]["object"]["properties"].contains(part.name)) << part.name;
    });
    ASSERT_EQ(copy->audio.size(), 2u);
    EXPECT_TRUE(copy->audio[1]->loop);
    // The copy must own its audio parts; a shared one would let a change to the copy reach the
    // template.
    EXPECT_NE(copy->audio[0].get(), original->audio[0].get());
    EXPECT_FLOAT_EQ(copy->scroll_bar->value, 0.5f);
}

// The paths of resources are relative to the scene file's folder, wherever
// the program was started.
TEST_F(LoaderTest, ResourcesRelativeToTheSceneFile) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's folders.
    fs::path dir = fs::path(::testing::TempDir()) / ("loader_rel_" + std::to_string(::getpid()));
    fs::create_directories(dir / "art");
    // The folder isn't emptied first, so a file left by an earlier run with the same process id
    // may be there; without overwrite_existing, copy_file would throw.
    fs::copy_file(fixture_dir() + "/door.png", dir / "art" / "door.png",
                  fs::copy_options::overwrite_existing);
    {
        // The inner scope closes the stream, so the whole text is on disk before the loader reads
        // it.
        std::ofstream f(dir / "scene.json");
        f << R"({ "format": 1, "images": { "door": "art/door.png" },
                  "objects": [ { "name": "a", "sprite": { "image": "door" } } ] })";
    }
    auto r = eng::load_scene_file(world, (dir / "scene.json").string());
    // Removed before the assertions, because a fatal one returns at once and would leave the
    // folder behind. The checks below use only what the World already holds.
    fs::remove_all(dir);
    ASSERT_TRUE(r.ok) << all_errors(r);
    const auto* img = world.image(world.image_id("door"));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 120);
    EXPECT_EQ(img->height, 80);
    EXPECT_EQ(img->path, (dir / "art" / "door.png").string());
    EXPECT_FLOAT_EQ(world.find("a")->sprite->size.y, 0.8f);
}

TEST_F(LoaderTest, UnreadableSceneFile) {
    auto r = eng::load_scene_file(world, fixture_dir() + "/no_such_scene.json");
    ASSERT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    // The message ends with the system's own text for a missing file, after the path and the
    // loader's reason.
    EXPECT_EQ(r.errors[0].text(),
              fixture_dir() + "/no_such_scene.json: cannot read the scene file: No such file or directory");
    EXPECT_TRUE(world.roots().empty());
}

// What is no regular file is refused before it is opened (a FIFO would block
// the start, a device reads without end), and so is a file over the cap.
TEST_F(LoaderTest, SceneThatIsNoRegularFileOrTooLargeIsRefused) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("loader_fifo_" + std::to_string(::getpid()));
    // mkfifo fails if the path already exists, so leftovers of an earlier run have to go first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string fifo = (dir / "scene.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = (dir / "big.json").string();
    {
        std::ofstream out(big, std::ios::binary);
        out << '[';
        // One MiB of spaces, 1 << 20 bytes. Spaces between brackets are valid JSON, so the syntax
        // gives no reason to refuse the file.
        const std::string zeros(1 << 20, ' ');
        // The <= writes one block more than the cap holds: for 4 MiB, i runs from 0 to 4 and five
        // blocks are written. The loop follows kMaxSceneBytes, but the expected message below
        // spells out 4 MiB and must be changed along with it.
        for (size_t i = 0; i <= eng::kMaxSceneBytes >> 20; ++i) out << zeros;
        out << ']';
    }
    const struct {
        std::string path, message;
    } cases[] = {
        {"/dev/zero", "/dev/zero: cannot read the scene file: it is a device, not a regular file"},
        {fifo, fifo + ": cannot read the scene file: it is a FIFO, not a regular file"},
        {dir.string(), dir.string() + ": cannot read the scene file: it is a folder, not a file"},
        {big, big + ": cannot read the scene file: it is larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        auto r = eng::load_scene_file(world, c.path);
        ASSERT_EQ(r.errors.size(), 1u) << c.path;
        EXPECT_EQ(r.errors[0].text(), c.message);
    }
    fs::remove_all(dir);
    // Checked after all four cases, so none of the refused files may have left an object in the
    // World.
    EXPECT_TRUE(world.roots().empty());
}

// An image or sound that is a FIFO is reported, not opened (which would wait
// for a writer for ever).
TEST_F(LoaderTest, ImageOrSoundThatIsAFifoIsReported) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("loader_fifo_res_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "door.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "click.ogg").c_str(), 0600), 0);
    {
        std::ofstream f(dir / "scene.json");
        f << R"({ "format": 1, "images": { "door": "door.png" }, "sounds": { "click": "click.ogg" },
                  "objects": [ { "name": "a" } ] })";
    }
    // Both resources are bad and both messages are expected from this one load, so the loader has
    // to carry on after the first error.
    auto r = eng::load_scene_file(world, (dir / "scene.json").string());
    fs::remove_all(dir);
    const std::string errors = all_errors(r);
    EXPECT_NE(errors.find("images.door: image file 'door.png' cannot be read"), std::string::npos) << errors;
    EXPECT_NE(errors.find("sounds.click: sound file 'click.ogg' cannot be read"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("it is a FIFO, not a regular file"), std::string::npos) << errors;
}

}  // namespace
