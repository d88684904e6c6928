// Pointer routing (press, drag, release, enter, exit, clicks), point queries
// and overlap events.
#include "core_fixture.h"

namespace core_test {
namespace {

using Lines = std::vector<std::string>;

// Places colliders in the world, moves the pointer with point() and steps a frame, then compares
// which object recorded which pointer event. Setting the pointer alone records nothing; the events
// come out of the step that follows, so each point() is paired with frames().
class Input : public CoreTest {
protected:
    // The sprite is there only to carry the sorting order. The collider is one unit wide and high,
    // so it reaches 0.5 from its centre each way.
    Recorder* pressable(const std::string& name, eng::Vec2 at, int order = 0, eng::Object* parent = nullptr) {
        eng::Object* o = box(name, at, {1, 1}, parent);
        o->sprite = std::make_unique<eng::Sprite>();
        o->sprite->sorting_order = order;
        return o->add<Recorder>();
    }
    // Pointer events only.
    Lines pointer_events() {
        // Disable and destroy lines are kept on purpose; the overlap tests check where they fall
        // among the end events.
        Lines out;
        for (auto& l : take())
            if (l.find(":update") == std::string::npos && l.find(":create") == std::string::npos &&
                l.find(":enable") == std::string::npos && l.find(":start") == std::string::npos)
                out.push_back(l);
        return out;
    }
};

TEST_F(Input, PressGoesToTheFrontMostEnabledCollider) {
    struct Case {
        const char* what;
        int order_a, order_b;
        bool b_enabled, b_active;
        const char* expect;
    };
    // The last two cases give b the higher order, 9 against 0, so a can win only because b is
    // switched off.
    const Case cases[] = {
        {"higher sorting order wins", 5, 1, true, true, "a:press"},
        {"same order: later in the hierarchy wins", 1, 1, true, true, "b:press"},
        {"a disabled collider is not hit", 0, 9, false, true, "a:press"},
        {"an inactive object is not hit", 0, 9, true, false, "a:press"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh world so that objects of earlier cases cannot be hit. Only the
        // script registry is shared with the fixture.
        eng::Services s;
        s.log.sink = nullptr;
        eng::World w(s, registry);
        // Rebuild the fixture's helpers on this world.
        auto make = [&](const char* name, int order) {
            eng::Object* o = w.create(name);
            o->sprite = std::make_unique<eng::Sprite>();
            o->sprite->sorting_order = order;
            o->add_collider();
            return o->add<Recorder>();
        };
        make("a", c.order_a);
        Recorder* b = make("b", c.order_b);
        b->object()->collider->enabled = c.b_enabled;
        b->object()->set_active(c.b_active);
        w.begin();
        w.set_pointer(w.camera().world_to_screen({0.1f, 0.1f}), true);
        w.step(kDt);
        Lines got;
        for (auto& l : w.statics<Events>().lines)
            if (l.find("press") != std::string::npos) got.push_back(l);
        EXPECT_EQ(got, Lines{c.expect});
        // The point query must agree with the press routing. The first letter of "a:press" is the
        // name of the expected object.
        EXPECT_EQ(w.collider_at({0.1f, 0.1f})->name, std::string(c.expect).substr(0, 1));
    }
}

TEST_F(Input, DragAndReleaseGoToThePressedObjectWhereverThePointerIs) {
    pressable("item", {0, 0});
    pressable("elsewhere", {3, 0});
    world.begin();
    frames(1);
    take();
    point({0, 0}, true);
    frames(1);
    // In the frame of the press, press comes before enter, and there is no drag yet.
    EXPECT_EQ(pointer_events(), (Lines{"item:press", "item:enter"}));
    EXPECT_EQ(world.pressed_object()->name, "item");
    point({3, 0}, true);
    frames(2);
    // Two frames, two drags: the second comes although the pointer has not moved. Enter and exit
    // still follow the pointer, so "elsewhere" is entered while "item" stays the pressed object.
    EXPECT_EQ(pointer_events(), (Lines{"item:drag", "item:exit", "elsewhere:enter", "item:drag"}));
    point({3, 0}, false);
    frames(1);
    // Release goes to the item that was pressed, not to the object now under the pointer.
    EXPECT_EQ(pointer_events(), (Lines{"item:release"}));
    EXPECT_EQ(world.pressed_object(), nullptr);
    point({8, 0}, false);
    frames(1);
    EXPECT_EQ(pointer_events(), (Lines{"elsewhere:exit"}));
}

TEST_F(Input, CoveredObjectIsNotPressedAndPointQueryFollowsMovedObjects) {
    pressable("under", {0, 0}, 0);
    pressable("cover", {0, 0}, 3);
    world.begin();
    point({0, 0}, true);
    frames(1);
    // The covered object gets nothing at all, not even an enter.
    EXPECT_EQ(pointer_events(), (Lines{"cover:press", "cover:enter"}));

    world.find("cover")->local_position = {5, 0, 0};
    // No frame is stepped between the move and the queries, so a query has to use current
    // positions. The cover now spans x from 4.5 to 5.5, which takes in 5.4 and leaves out 5.6.
    EXPECT_EQ(world.collider_at({0, 0})->name, "under");
    EXPECT_EQ(world.collider_at({5.4f, 0.4f})->name, "cover");
    EXPECT_EQ(world.collider_at({5.6f, 0}), nullptr);
}

TEST_F(Input, ButtonClickNeedsPressAndReleaseOnIt) {
    Recorder* target = rec("handler");
    eng::Object* button = box("button", {0, 0});
    button->button = std::make_unique<eng::Button>();
    // The target is given as object, script type name and method name, and the last must match a
    // name registered in Recorder::describe().
    button->button->on_click.push_back({target->object(), "Recorder", "click_fun"});
    int code_clicks = 0;
    button->button->callbacks.push_back([&] { ++code_clicks; });
    world.begin();
    point({0, 0}, true);
    frames(1);
    point({0, 0}, false);
    frames(1);
    // The button has no Recorder, so its own press and release leave no line.
    EXPECT_EQ(pointer_events(), Lines{"handler:click"});
    EXPECT_EQ(code_clicks, 1);

    point({0, 0}, true);
    frames(1);
    point({4, 4}, false);  // released off the button
    frames(1);
    // Neither the named handler nor the code callback runs when the release misses the button.
    EXPECT_EQ(pointer_events(), Lines{});
    EXPECT_EQ(code_clicks, 1);

    // Nothing checks the name at compile time; the mistake shows up in the log once the button is
    // clicked.
    button->button->on_click.push_back({target->object(), "Recorder", "missing_fun"});
    point({0, 0}, true);
    frames(1);
    point({0, 0}, false);
    frames(1);
    EXPECT_TRUE(logged("has no method \"missing_fun\""));
}

TEST_F(Input, ButtonWithoutAColliderIsHitThroughItsRect) {
    Recorder* target = rec("handler");
    eng::Object* canvas = world.create("Canvas");
    canvas->local_scale = {0.01f, 0.01f, 1};
    eng::Object* button = world.create("Play", canvas);
    // The canvas scale of 0.01 turns this into 2 by 0.8 world units centred on x = 3, so it covers
    // x from 2 to 4 and y from -0.4 to 0.4. The query at {3.9, 0.3} is inside and {4.1, 0} is
    // outside.
    button->rect_size = {200, 80};  // design pixels
    button->local_position = {300, 0, 0};
    button->button = std::make_unique<eng::Button>();
    button->button->on_click.push_back({target->object(), "Recorder", "click_fun"});
    world.begin();
    EXPECT_EQ(world.collider_at({3.9f, 0.3f}), button);
    EXPECT_EQ(world.collider_at({4.1f, 0}), nullptr);
    point({3, 0}, true);
    frames(1);
    point({3, 0}, false);
    frames(1);
    EXPECT_EQ(pointer_events(), Lines{"handler:click"});
}

TEST_F(Input, PointerWorldPositionAndKeysAreSampledPerFrame) {
    world.begin();
    world.set_pointer({640, 360}, false);
    world.press_key(eng::Key::Escape);
    frames(1);
    // Screen point {640, 360} is the world origin. Below, 100 pixels right and 100 up give {1, 1}:
    // one unit is 100 pixels, and screen y grows downwards while world y grows upwards.
    EXPECT_FLOAT_EQ(world.pointer().world.x, 0);
    EXPECT_FLOAT_EQ(world.pointer().world.y, 0);
    EXPECT_TRUE(world.key_down(eng::Key::Escape));
    world.set_pointer({740, 260}, true);
    frames(1);
    // A key press lasts for one frame and needs no release call.
    EXPECT_FALSE(world.key_down(eng::Key::Escape));
    EXPECT_TRUE(world.pointer().down);
    EXPECT_NEAR(world.pointer().world.x, 1, 1e-5);
    EXPECT_NEAR(world.pointer().world.y, 1, 1e-5);
    // The pointer is not set again, so it stays held, but `down` is true only in the frame where
    // the press began.
    frames(1);
    EXPECT_FALSE(world.pointer().down);
    EXPECT_TRUE(world.pointer().held);
}

// --- overlaps ------------------------------------------------------------------------

class Overlaps : public Input {
protected:
    // A dragged item (an overlap-only body) and a target it can pass over.
    void SetUp() override {
        item = box("item", {-5, 0});
        item->collider->overlap_only = true;
        item->collider->body = true;
        item->add<Recorder>();
        target = box("target", {0, 0});
        target->add<Recorder>();
        world.begin();
        // Lets creation and first-frame work pass with the two boxes 5 units apart, so tests begin
        // with no overlap and an empty record.
        frames(1);
        take();
    }
    eng::Object* item = nullptr;
    eng::Object* target = nullptr;
};

TEST_F(Overlaps, BeginAndEndFireOnceAsTheBodyMoves) {
    // Boxes one unit wide overlap while their centres are less than 1 apart: 0.5 and 0.2 touch, 5
    // does not. Moving within the overlap must not report it again.
    item->local_position = {0.5f, 0, 0};
    frames(1);
    EXPECT_EQ(pointer_events(), (Lines{"item:begin target", "target:begin item"}));
    item->local_position = {0.2f, 0, 0};
    frames(3);
    EXPECT_EQ(pointer_events(), Lines{});
    item->local_position = {5, 0, 0};
    frames(1);
    EXPECT_EQ(pointer_events(), (Lines{"item:end target", "target:end item"}));
}

TEST_F(Overlaps, OnlyPairsWithAnOverlapOnlyColliderReport) {
    item->collider->overlap_only = false;
    item->local_position = {0, 0, 0};
    frames(2);
    EXPECT_EQ(pointer_events(), Lines{});
    // One overlap-only collider in the pair is enough, on either side. The pair is looked at again
    // each frame, so begin comes without any further movement.
    target->collider->overlap_only = true;
    frames(1);
    EXPECT_EQ(pointer_events(), (Lines{"item:begin target", "target:begin item"}));
}

TEST_F(Overlaps, SwitchingOffATargetEndsTheOverlap) {
    item->local_position = {0, 0, 0};
    frames(1);
    take();
    target->set_active(false);
    frames(1);
    // The disable line is written inside set_active(), the end event in the next step. The target
    // gets no end of its own because it is inactive by then.
    EXPECT_EQ(pointer_events(), (Lines{"target:disable", "item:end target"}));
    target->set_active(true);
    frames(1);
    EXPECT_EQ(pointer_events(), (Lines{"item:begin target", "target:begin item"}));
}

TEST_F(Overlaps, DraggedObjectMovesAsABodyWithItsChildColliders) {
    // A slot whose child carries the collider, moved by a press-and-drag.
    eng::Object* slot = world.create("slot");
    slot->local_position = {-5, 3, 0};
    eng::Object* piece = box("piece", {0, 0}, {1, 1}, slot);
    piece->collider->overlap_only = true;
    piece->add<Recorder>();
    frames(1);
    take();
    // The press lands on the piece, which has the collider, while the code below moves its parent.
    // The test never marks the piece as a body itself.
    point({-5, 3}, true);
    frames(1);
    slot->local_position = {0, 0, 0};
    frames(1);
    Lines got = pointer_events();
    // Searches instead of comparing the whole list, since the held pointer adds drag and exit
    // lines of its own.
    EXPECT_NE(std::find(got.begin(), got.end(), "piece:begin target"), got.end());
}

TEST_F(Overlaps, DestroyedPartnerEndsSilentlyForItself) {
    item->local_position = {0, 0, 0};
    frames(1);
    take();
    world.destroy(target);
    frames(2);
    // The item's end event comes after the target's destroy, and the handler still reads the
    // target's name, so a destroyed object must stay readable.
    EXPECT_EQ(pointer_events(), (Lines{"target:disable", "target:destroy", "item:end target"}));
}

}  // namespace
}  // namespace core_test
