// Object paths, template copies, the draw list, the canvas scaler, clips and particles.
#include "core_fixture.h"

namespace core_test {
namespace {

using Lines = std::vector<std::string>;

// A path is matched name by name from the top of the scene, while a lookup on an object starts at
// that object's children. An "@" in front turns to the templates, which plain lookups pass over. A
// path that fits nothing gives null, so callers must check the result.
TEST_F(CoreTest, PathLookup) {
    eng::Object* canvas = world.create("Canvas");
    eng::Object* inv = world.create("inventory", canvas);
    eng::Object* btn = world.create("pop_up_btn", inv);
    // Two siblings named alike: the path tries each until the rest fits.
    world.create("Bg", canvas);
    eng::Object* bg2 = world.create("Bg", canvas);
    // The door hangs under the second "Bg". A search that settled on the first sibling of that
    // name would find no "door 1" there and wrongly give null.
    eng::Object* door = world.create("door 1", bg2);
    eng::Object* tmpl = world.create_template("iBox");
    eng::Object* tchild = world.create("effect", tmpl);

    struct Case {
        const char* path;
        eng::Object* expect;
    };
    // A leading slash changes nothing. "inventory" fails because it is not at the top of the
    // scene, "iBox" because a template needs its "@", and the empty path names no object.
    const Case cases[] = {
        {"Canvas", canvas},
        {"Canvas/inventory/pop_up_btn", btn},
        {"/Canvas/inventory", inv},
        {"Canvas/Bg/door 1", door},
        {"Canvas/nothing", nullptr},
        {"inventory", nullptr},
        {"@iBox/effect", tchild},
        {"iBox", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(world.find(c.path), c.expect) << c.path;
    EXPECT_EQ(inv->find("pop_up_btn"), btn);
    EXPECT_EQ(canvas->find("inventory/pop_up_btn"), btn);
    EXPECT_EQ(world.find_anywhere("door 1"), door);
    EXPECT_EQ(world.find_anywhere("effect"), nullptr);  // templates are outside the scene
    EXPECT_EQ(world.find_template("iBox"), tmpl);
    EXPECT_EQ(btn->path(), "Canvas/inventory/pop_up_btn");
    EXPECT_EQ(tchild->path(), "@iBox/effect");
    // Nothing switched this child off: being part of a template is enough to make it count as
    // inactive.
    EXPECT_FALSE(tchild->active_in_hierarchy());

    world.begin();
    // Destroying the inventory must take its button along. The checks wait for a frame to pass,
    // and neither object's pointer is used again after this.
    world.destroy(inv);
    frames(1);
    EXPECT_EQ(world.find("Canvas/inventory/pop_up_btn"), nullptr);
    EXPECT_EQ(world.find_anywhere("pop_up_btn"), nullptr);
}

TEST_F(CoreTest, SiblingOrderAndIndex) {
    eng::Object* p = world.create("p");
    eng::Object* a = world.create("a", p);
    eng::Object* b = world.create("b", p);
    eng::Object* c = world.create("c", p);
    // Moving c to the front pushes the others back by one: a, b, c becomes c, a, b, so b goes from
    // index 1 to 2.
    c->set_sibling_index(0);
    EXPECT_EQ(p->child(0), c);
    EXPECT_EQ(p->child(1), a);
    EXPECT_EQ(b->sibling_index(), 2);
    // Three children have the indices 0 to 2, and an index past them gives null.
    EXPECT_EQ(p->child(3), nullptr);
}

TEST_F(CoreTest, TemplateCopyTakesScriptsAndRemapsReferencesIntoTheCopy) {
    eng::Object* outside = world.create("outside");
    eng::Object* tmpl = world.create_template("slot");
    eng::Object* icon = world.create("icon", tmpl);
    icon->sprite = std::make_unique<eng::Sprite>();
    icon->sprite->image = "gem";
    icon->add_collider().overlap_only = true;
    Recorder* icon_script = icon->add<Recorder>();
    Recorder* root_script = tmpl->add<Recorder>();
    // The settings are made on the template before any copy exists. They cover the kinds of
    // reference a copy must handle: a single object, a list of objects and another script.
    root_script->value = 42;
    root_script->ref = icon;  // inside the template: follows the copy
    // One entry from outside the template and one from inside, so the list must be remapped entry
    // by entry with its order kept.
    root_script->refs = {outside, icon};
    root_script->peer = icon_script;
    icon_script->ref = outside;  // outside: stays
    eng::Object* hidden = world.create("hidden", tmpl);
    hidden->set_active(false);

    world.begin();
    // Besides checking, this empties the record, so the next look at it shows the copy's calls
    // alone.
    EXPECT_EQ(take(), Lines{}) << "templates never run scripts";

    eng::Object* parent = world.create("Boxes");
    // Create and enable run inside this call, the root's script before the child's, while start
    // waits for the next frame. The name is taken over unchanged, so several copies under one
    // parent share the path "Boxes/slot".
    eng::Object* copy = world.instantiate(tmpl, parent);
    ASSERT_NE(copy, nullptr);
    // The copy's scripts see their settings (and remapped references) on creation.
    EXPECT_EQ(take(), (Lines{"slot:create", "slot:enable", "icon:create", "icon:enable"}));
    EXPECT_EQ(copy->path(), "Boxes/slot");
    eng::Object* copy_icon = copy->find("icon");
    ASSERT_NE(copy_icon, nullptr);
    ASSERT_NE(copy_icon, icon);
    auto* rs = copy->get<Recorder>();
    auto* is = copy_icon->get<Recorder>();
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->value, 42);
    EXPECT_EQ(rs->ref, copy_icon);
    EXPECT_EQ(rs->refs, (std::vector<eng::Object*>{outside, copy_icon}));
    // A pointer to a script is remapped like one to an object: it must lead to the script on the
    // copy's own icon.
    EXPECT_EQ(rs->peer, is);
    EXPECT_EQ(is->ref, outside);
    EXPECT_EQ(copy_icon->sprite->image, "gem");
    EXPECT_TRUE(copy_icon->collider->overlap_only);
    // The child's own switch is copied too, so a part hidden in the template starts out hidden in
    // the copy.
    EXPECT_FALSE(copy->find("hidden")->active_self());
    // The template itself is untouched.
    EXPECT_EQ(root_script->ref, icon);
    EXPECT_EQ(tmpl->child_count(), 2);

    // Changes to the template show in later copies only.
    icon->sprite->image = "key";
    // The first copy has a sprite of its own and keeps "gem", although the template it came from
    // now says "key".
    eng::Object* second = world.instantiate(tmpl, parent);
    EXPECT_EQ(second->find("icon")->sprite->image, "key");
    EXPECT_EQ(copy_icon->sprite->image, "gem");
    // Throws away the create and enable calls of the second copy, so that the check after the
    // frame sees the starts alone.
    take();
    frames(1);
    // One start for each of the two copies. No frame ran between making the first and the second,
    // so both were still waiting.
    EXPECT_EQ(take_of("slot"), (Lines{"slot:start", "slot:start"}));
}

// The sorting order decides first, and place in the hierarchy settles a tie. The child's order 0
// is not counted from its parent's 5, so it is drawn well before the parent.
TEST_F(CoreTest, DrawListIsInSortingOrderThenHierarchyOrder) {
    world.add_image("img", "img.png", 100, 100);
    auto sprite = [&](const char* name, int order, eng::Object* parent = nullptr) {
        eng::Object* o = world.create(name, parent);
        o->sprite = std::make_unique<eng::Sprite>();
        o->sprite->image = "img";
        o->sprite->sorting_order = order;
        return o;
    };
    eng::Object* back = sprite("back", 5);
    sprite("child", 0, back);
    sprite("front", 5);
    sprite("low", -2);
    // With order 9 this would be a sixth item at the end of the list if inactive objects were
    // drawn.
    eng::Object* off = sprite("off", 9);
    off->set_active(false);
    eng::Object* label = world.create("label");
    label->text = std::make_unique<eng::Text>();
    label->text->text = "Hi";
    label->text->sorting_order = 1;
    world.begin();
    frames(1);

    eng::DrawList list;
    world.build_draw_list(list);
    std::vector<int> orders;
    for (auto& it : list.items) orders.push_back(it.sorting_order);
    EXPECT_EQ(orders, (std::vector<int>{-2, 0, 1, 5, 5}));
    // Stops the test here when the list has another length, since the lines below index into it.
    ASSERT_EQ(list.items.size(), 5u);
    EXPECT_EQ(list.items[2].kind, eng::DrawItem::Text);
    EXPECT_EQ(*list.items[2].text, "Hi");
    // "back" before "front": same order, earlier in the hierarchy.
    EXPECT_EQ(list.items[3].transform.tx, back->world_position().x);
    EXPECT_EQ(list.items[0].image, world.image_id("img"));
}

// A script that moves a sprite away from the order the scene gave it moves
// the parts below the object with it: a label one order above its piece
// stays above it while the piece is raised or lowered, and is hit with it.
TEST_F(CoreTest, ChangedSpriteOrderCarriesTheObjectsChildren) {
    world.add_image("img", "img.png", 100, 100);
    auto sprite = [&](const char* name, int order, eng::Object* parent) {
        eng::Object* o = world.create(name, parent);
        o->sprite = std::make_unique<eng::Sprite>();
        o->sprite->image = "img";
        o->sprite->sorting_order = order;
        o->sprite->scene_order = order;  // as the scene loader records it
        return o;
    };
    eng::Object* piece = sprite("piece", 10, nullptr);
    eng::Object* other = sprite("other", 12, nullptr);
    eng::Object* label = world.create("label", piece);
    label->text = std::make_unique<eng::Text>();
    label->text->text = "5";
    label->text->sorting_order = 11;
    label->rect_size = {1, 1};
    label->add_collider();
    eng::Object* mark = sprite("mark", 11, label);  // a grandchild with a sprite of its own
    world.begin();
    frames(1);

    // Builds a new list at each call without stepping a frame, so a changed order must show at
    // once.
    auto drawn = [&] {
        eng::DrawList list;
        world.build_draw_list(list);
        std::vector<std::pair<std::string, int>> out;
        for (auto& it : list.items) out.emplace_back(it.object->name, it.sorting_order);
        return out;
    };
    using Drawn = std::vector<std::pair<std::string, int>>;
    // The orders given to the two sprites, and the names with their resulting orders in the
    // sequence they are drawn.
    struct Case {
        int piece, mark;
        Drawn want;
    };
    // An object's shift is its sprite's order now minus its scene order. In the last case the
    // piece's is 15 - 10 = 5 and the mark's is 20 - 11 = 9, so the mark is drawn at 11 + 9 + 5 =
    // 25, and the label, which has no sprite, at 11 + 5 = 16.
    const Case cases[] = {
        {10, 11, {{"piece", 10}, {"label", 11}, {"mark", 11}, {"other", 12}}},  // as the scene gave them
        {15, 11, {{"other", 12}, {"piece", 15}, {"label", 16}, {"mark", 16}}},  // the piece raised by 5
        {3, 11, {{"piece", 3}, {"label", 4}, {"mark", 4}, {"other", 12}}},      // lowered
        {15, 20, {{"other", 12}, {"piece", 15}, {"label", 16}, {"mark", 25}}},  // both moved: the shifts add
    };
    for (const Case& c : cases) {
        piece->sprite->sorting_order = c.piece;
        mark->sprite->sorting_order = c.mark;
        EXPECT_EQ(drawn(), c.want) << "piece at " << c.piece << ", mark at " << c.mark;
        // The label's 11 is one above the piece's scene order of 10, and that distance holds
        // wherever the piece goes: with the piece at 3 it is drawn at 4.
        EXPECT_EQ(label->drawn_order(), c.piece + 1);
    }
    // A sprite made by code has no scene order: changing it carries nothing.
    piece->sprite->scene_order = eng::kNoSceneOrder;
    piece->sprite->sorting_order = 15;
    // The last case left the mark at 20. Back at its scene order it adds no shift of its own.
    mark->sprite->sorting_order = 11;
    EXPECT_EQ(drawn(), (Drawn{{"label", 11}, {"mark", 11}, {"other", 12}, {"piece", 15}}));
    // The raised label is hit in front of the sprite above the piece's old order.
    piece->sprite->scene_order = 10;
    other->add_collider();
    frames(1);
    // Both colliders lie over the origin, so the order decides. The piece is still at 15, which
    // lifts the label to 16, above the other's 12; at its unshifted 11 it would lose.
    EXPECT_EQ(world.collider_at({0, 0}), label);
}

// A script's overlay: boxes and texts in its object's local units, drawn
// while the object is active, replaced by the next list, gone with an empty
// list or the object's destruction.
TEST_F(CoreTest, AnOverlayIsDrawnInItsOwnersSpaceWhileItIsActive) {
    eng::Object* owner = world.create("owner");
    owner->local_position = {2, 1, 0};
    owner->local_scale = {2, 2, 1};
    world.begin();
    frames(1);
    eng::OverlayShape box;
    box.center = {1, 0};
    box.size = {0.5f, 0.25f};
    box.angle = 90;
    box.color = {1, 0, 0, 1};
    box.sorting_order = 7;
    eng::OverlayShape label;
    label.kind = eng::OverlayShape::Text;
    label.text = "3";
    label.font_size = 0.5f;
    label.size = {1, 1};
    // The box comes first in the list but has order 7, and the label keeps the default 0, so the
    // label is drawn first.
    world.set_overlay(owner, {box, label});

    eng::DrawList list;
    world.build_draw_list(list);
    ASSERT_EQ(list.items.size(), 2u);
    const eng::DrawItem& text = list.items[0];  // order 0 before 7
    EXPECT_EQ(text.kind, eng::DrawItem::Text);
    EXPECT_EQ(*text.text, "3");
    // Text grows with its owner: a font size of 0.5 at scale 2 gives 1.
    EXPECT_FLOAT_EQ(text.font_size, 1.0f);
    const eng::DrawItem& quad = list.items[1];
    EXPECT_EQ(quad.kind, eng::DrawItem::RawImage);
    // The box has no picture: -1 stands for none, and the quad is filled with its colour.
    EXPECT_EQ(quad.image, -1);
    EXPECT_EQ(quad.sorting_order, 7);
    EXPECT_FLOAT_EQ(quad.transform.tx, 4);  // 2 + 2 * 1
    EXPECT_FLOAT_EQ(quad.transform.ty, 1);
    // Turned a quarter: its width of 0.5 (1 in the world) now runs up.
    EXPECT_NEAR(quad.transform.a, 0, 1e-6);
    EXPECT_NEAR(quad.transform.b, 1, 1e-6);

    owner->set_active(false);
    // The same list object is used again with two items still in it, so building must clear out
    // the old ones first.
    world.build_draw_list(list);
    EXPECT_TRUE(list.items.empty());
    owner->set_active(true);
    world.set_overlay(owner, {box});
    world.build_draw_list(list);
    // One item and not three: setting an overlay replaces the earlier list instead of adding to
    // it.
    EXPECT_EQ(list.items.size(), 1u);
    world.set_overlay(owner, {});
    EXPECT_EQ(world.overlay(owner), nullptr);
    // Set again so that the destruction below has an overlay to remove; the empty list above had
    // already cleared it.
    world.set_overlay(owner, {box});
    world.destroy(owner);
    frames(1);
    EXPECT_EQ(world.overlay(owner), nullptr);
    world.build_draw_list(list);
    EXPECT_TRUE(list.items.empty());
}

TEST_F(CoreTest, SpriteMaskClipsSpritesInItsRange) {
    world.add_image("img", "img.png", 100, 100);
    eng::Object* m = world.create("mask");
    m->mask = std::make_unique<eng::SpriteMask>();
    m->mask->size = {2, 2};
    m->mask->back_order = 0;
    // The front order belongs to the range: the sprite at 3 is clipped, the one at 4 is not.
    m->mask->front_order = 3;
    auto sprite = [&](const char* name, int order, eng::MaskInteraction mi) {
        eng::Object* o = world.create(name);
        o->sprite = std::make_unique<eng::Sprite>();
        o->sprite->image = "img";
        o->sprite->sorting_order = order;
        o->sprite->mask = mi;
    };
    sprite("inside", 2, eng::MaskInteraction::VisibleInside);
    sprite("outside", 3, eng::MaskInteraction::VisibleOutside);
    sprite("unmasked", 2, eng::MaskInteraction::None);
    sprite("out of range", 4, eng::MaskInteraction::VisibleInside);
    // UI images take masks the same way (a scrolled list's frames).
    auto image = [&](const char* name, int order, eng::MaskInteraction mi) {
        eng::Object* o = world.create(name);
        o->image = std::make_unique<eng::Image>();
        o->image->image = "img";
        o->image->sorting_order = order;
        o->image->mask = mi;
    };
    image("image inside", 1, eng::MaskInteraction::VisibleInside);
    image("image unmasked", 1, eng::MaskInteraction::None);
    world.begin();
    eng::DrawList list;
    world.build_draw_list(list);
    // The one mask makes one clip, which items refer to by index, with -1 for no clip.
    ASSERT_EQ(list.clips.size(), 1u);
    // The mask is 2 wide around the origin, so its left edge is at 0 - 2 / 2 = -1.
    EXPECT_FLOAT_EQ(list.clips[0].min_x, -1);
    // Masked items stay in the list whole. They carry their clip along, and cutting them is left
    // to the drawing.
    ASSERT_EQ(list.items.size(), 6u);
    // Orders 1, 1, 2, 2, 3, 4.
    EXPECT_EQ(list.items[0].kind, eng::DrawItem::Image);
    EXPECT_EQ(list.items[0].clip, 0);
    EXPECT_FALSE(list.items[0].clip_outside);
    EXPECT_EQ(list.items[1].clip, -1);
    EXPECT_EQ(list.items[2].clip, 0);
    EXPECT_FALSE(list.items[2].clip_outside);
    EXPECT_EQ(list.items[3].clip, -1);
    EXPECT_EQ(list.items[4].clip, 0);
    // Inside and outside share clip 0; this flag alone tells which side of it is shown.
    EXPECT_TRUE(list.items[4].clip_outside);
    EXPECT_EQ(list.items[5].clip, -1);
}

// A screen of another shape than the canvas: the canvas's letter-box goes into
// the draw list for the backends to clip to, and the pointer presses nothing
// outside it (where an object parked out of view would otherwise be hit).
TEST_F(CoreTest, TheCanvasLetterBoxBoundsDrawingAndPointing) {
    world.add_image("img", "img.png", 100, 100);
    eng::DrawList list;
    world.build_draw_list(list);
    EXPECT_FALSE(list.has_view) << "without a canvas the whole screen is drawn on";

    eng::Object* canvas = world.create("Canvas");
    world.canvas_scaler().canvas = canvas;
    world.camera().screen = {720, 1280};  // a phone held upright
    eng::Object* parked = world.create("parked", canvas);
    parked->local_position = {0, 800, 0};  // above the canvas, in the bar
    // The panel covers y from 570 to 1030 in design pixels, wholly above the canvas's top edge at
    // 360.
    parked->add_collider().size = {720, 460};
    parked->add<core_test::Recorder>();
    world.begin();
    // The scaler sets the canvas's scale during a frame, so one must pass before the scale is read
    // below.
    frames(1);
    take();
    world.build_draw_list(list);
    ASSERT_TRUE(list.has_view);
    // 1280 design pixels over the 720-pixel width: 0.5625 screen pixels each,
    // 12.8 / 1280 * 0.5625 world units on a screen 7.2 units high.
    float s = canvas->local_scale.x;
    EXPECT_NEAR(list.view.min_x, -640 * s, 1e-5);
    EXPECT_NEAR(list.view.max_x, 640 * s, 1e-5);
    EXPECT_NEAR(list.view.min_y, -360 * s, 1e-5);
    EXPECT_NEAR(list.view.max_y, 360 * s, 1e-5);
    EXPECT_LT(list.view.max_y, 3.6f) << "bars above and below";

    // This point lies within the parked panel's collider, so nothing but the letter-box keeps the
    // press from it. Press and release get a frame each.
    point({0, 700 * s}, true);
    frames(1);
    point({0, 700 * s}, false);
    frames(1);
    EXPECT_TRUE(take_of("parked").empty()) << "an object outside the letter-box was pressed";
    EXPECT_FALSE(world.in_view({0, 700 * s}));
    EXPECT_TRUE(world.in_view({0, 0}));

    // Moved into the canvas it is pressed as ever.
    parked->local_position = {0, 0, 0};
    point({0, 0}, true);
    frames(1);
    point({0, 0}, false);
    frames(1);
    EXPECT_EQ(take_of("parked"),
              (std::vector<std::string>{"parked:press", "parked:enter", "parked:release"}));
}

TEST_F(CoreTest, CanvasScalerAndCameraConversions) {
    eng::Object* canvas = world.create("Canvas");
    world.canvas_scaler().canvas = canvas;
    world.begin();
    frames(1);
    // The screen is 12.8 world units wide, and 12.8 / 1280 gives 0.01 units a design pixel.
    EXPECT_FLOAT_EQ(canvas->local_scale.x, 0.01f);  // 1280 x 720 design pixels on a 1280 x 720 screen

    // The view stays 7.2 units high and becomes 25.6 wide. Matched by height the factor is 720 /
    // 720 = 1 and the scale stays 0.01; matched by width it is 2560 / 1280 = 2, which gives 0.02.
    world.camera().screen = {2560, 720};  // twice as wide, same height
    world.canvas_scaler().match = 1;      // follow the height
    frames(1);
    EXPECT_FLOAT_EQ(canvas->local_scale.x, 0.01f);
    world.canvas_scaler().match = 0;  // follow the width
    frames(1);
    EXPECT_FLOAT_EQ(canvas->local_scale.x, 0.02f);

    // Pixel (0, 0) is the top left corner. At 100 pixels a unit it is 1280 pixels left of the
    // centre and 360 above it, and since y runs down on the screen but up in the world, its y is
    // positive.
    eng::Vec2 w = world.camera().screen_to_world({0, 0});
    EXPECT_FLOAT_EQ(w.x, -12.8f);
    EXPECT_FLOAT_EQ(w.y, 3.6f);
    eng::Vec2 back = world.camera().world_to_screen(w);
    EXPECT_FLOAT_EQ(back.x, 0);
    EXPECT_FLOAT_EQ(back.y, 0);
}

TEST_F(CoreTest, AnimationClipPlaysToItsLastKey) {
    eng::Object* o = world.create("door");
    eng::Object* leaf = world.create("leaf", o);
    o->animation = std::make_unique<eng::Animation>();
    // Keys pair a time in seconds with a value. The empty path means the animated object itself,
    // and "leaf" in the next track is looked up below it.
    eng::AnimTrack scale{eng::AnimProperty::LocalScale, "", {{0, {1, 1, 1}}, {0.5f, {2, 2, 1}}}};
    // An on-off property reads its state from the first number of the key: 1 shows the leaf, 0
    // hides it from 0.25 s on.
    eng::AnimTrack hide{eng::AnimProperty::Active, "leaf", {{0, {1, 0, 0}}, {0.25f, {0, 0, 0}}}};
    o->animation->tracks = {scale, hide};
    o->animation->length = 0.5f;
    world.begin();
    EXPECT_TRUE(o->has_animation());
    o->play_animation();
    // 15 frames are 0.25 s, half of the scale track: 1 + (2 - 1) * 0.5 = 1.5. The leaf's second
    // key falls at the same moment.
    frames(15);
    EXPECT_NEAR(o->local_scale.x, 1.5f, 1e-4);
    EXPECT_FALSE(leaf->active_self());
    // 45 frames in all are 0.75 s, past the length of 0.5. The clip stops by itself and leaves the
    // last key's value in place.
    frames(30);
    EXPECT_FLOAT_EQ(o->local_scale.x, 2);
    EXPECT_FALSE(o->animation->playing);
}

TEST_F(CoreTest, ClipsMarkedToPlayOnStartPlayWhenTheirObjectIsActive) {
    auto clip = [&](const char* name) {
        eng::Object* o = world.create(name);
        o->animation = std::make_unique<eng::Animation>();
        o->animation->tracks = {{eng::AnimProperty::LocalScale, "", {{0, {0, 0, 1}}, {0.1f, {3, 3, 1}}}}};
        o->animation->play_on_start = true;
        return o;
    };
    eng::Object* shown = clip("shown");
    eng::Object* later = clip("later");
    later->set_active(false);
    world.begin();
    frames(10);
    EXPECT_FLOAT_EQ(shown->local_scale.x, 3);
    // Still the untouched scale of 1. Even the first key, which would set 0, has not been applied
    // to the inactive object.
    EXPECT_FLOAT_EQ(later->local_scale.x, 1);
    // The clip begins now, not at the world's start. Ten more frames, about 0.17 s, carry it past
    // its last key at 0.1 s.
    later->set_active(true);
    frames(10);
    EXPECT_FLOAT_EQ(later->local_scale.x, 3);
}

TEST_F(CoreTest, ParticleBurstIsTheSameForTheSameSeed) {
    // Each burst gets a world of its own, so two runs have nothing but the seed in common.
    auto burst = [](uint32_t seed) {
        eng::Services s;
        s.log.sink = nullptr;
        s.seed = seed;
        eng::ScriptRegistry r;
        eng::World w(s, r);
        eng::Object* o = w.create("fx");
        o->particles = std::make_unique<eng::ParticleEffect>();
        o->particles->count = 5;
        w.begin();
        o->local_position = {1, 2, 0};
        o->play_particles();
        w.step(kDt);
        w.step(kDt);
        eng::DrawList list;
        w.build_draw_list(list);
        std::vector<float> xs;
        for (auto& it : list.items) xs.push_back(it.transform.tx);
        // With the two steps above this makes 62, a little over a second.
        for (int i = 0; i < 60; ++i) w.step(kDt);
        w.build_draw_list(list);
        EXPECT_TRUE(list.items.empty()) << "the burst ends after its lifetime";
        return xs;
    };
    std::vector<float> a = burst(3), b = burst(3), c = burst(4);
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(CoreTest, SeededRandomRepeats) {
    eng::Services s;
    s.log.sink = nullptr;
    s.seed = 7;
    // This world matches the fixture's one as long as both have the same seed and draw equally
    // often; an extra draw from either would put them out of step.
    eng::World other(s, registry);
    for (int i = 0; i < 20; ++i) {
        int x = world.random_range(1, 7);
        EXPECT_EQ(x, other.random_range(1, 7));
        EXPECT_GE(x, 1);
        // The upper bound is left out: a range of 1 to 7 gives 1 to 6.
        EXPECT_LT(x, 7);
    }
}

TEST_F(CoreTest, TweensRunInTheFrameAndStopForDestroyedTargets) {
    eng::Object* o = world.create("o");
    world.begin();
    world.tweens().move(o, {1, 0, 0}, 0.5f).ease(eng::Ease::Linear);
    // 30 frames are exactly the tween's 0.5 s, so the object must have arrived.
    frames(30);
    EXPECT_FLOAT_EQ(o->local_position.x, 1);
    world.tweens().move(o, {5, 0, 0}, 1);
    frames(5);
    // The second tween is 5 frames into its 60. It has to be dropped with its target, or it would
    // go on moving an object that is gone.
    world.destroy(o);
    frames(1);
    EXPECT_EQ(world.tweens().running_count(), 0);
}

}  // namespace
}  // namespace core_test
