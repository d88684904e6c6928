// Single tweens: what each kind writes, timing to the frame, delays, start
// values, relative ends, rotation the short way, fades of each part, value
// tweens, completion callbacks and keeping a finished tween alive.
#include <gtest/gtest.h>

#include <vector>

#include "tween_fixture.h"

namespace {

using eng::Ease;
using eng::Vec3;
using tween_test::frames_in;
using tween_test::TweenTest;

// Drives single tweens through a simulated clock and checks what they write, when they end and
// what their handles report. A tween is set up through chained calls, writes nothing until the
// clock is advanced, and is then stepped in frames of 1/60 s. Values in the middle of a run are
// compared with a tolerance, while end values are compared exactly, because a finished tween must
// land on the requested number and not on a rounded neighbour. Completion callbacks count into
// locals of the test, so those locals have to outlive the frames played.
TEST_F(TweenTest, EndsOnTheFrameItsDurationIsReached) {
    eng::Object* o = make();
    int completed = 0;
    auto t = tw.move(o, {1, 2, 3}, 0.1f).ease(Ease::Linear).on_complete([&] { ++completed; });
    EXPECT_EQ(tw.running_count(), 1);
    // 0.1 s is six frames, so five of them leave a linear move at 5/6 of its way and the sixth
    // ends it.
    frames(5);
    EXPECT_NEAR(o->local_position.x, 5.0f / 6, 1e-4f);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(t.playing());
    frames(1);
    EXPECT_EQ(o->local_position, (Vec3{1, 2, 3}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(tw.running_count(), 0);
    // More frames after the end show that the finished tween is gone and does not call back again.
    frames(10);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EachKindWritesOnlyItsOwnValue) {
    struct Case {
        const char* name;
        eng::Tween (*start)(eng::Tweens&, eng::Object*);
        Vec3 position, scale, rotation;
    };
    // Position and rotation are set on the object below, but s0 is not: it is the scale a new
    // object is expected to have. The targets differ from these values, so a tween writing the
    // wrong property shows up.
    const Vec3 p0{1, 2, 3}, s0{1, 1, 1}, r0{0, 0, 10};
    const Case cases[] = {
        {"move",
         [](eng::Tweens& tw, eng::Object* o) {
             return tw.move(o, {4, 5, 6}, 0.2f);
         },
         {4, 5, 6},
         s0,
         r0},
        {"move_x", [](eng::Tweens& tw, eng::Object* o) { return tw.move_x(o, 9, 0.2f); }, {9, 2, 3}, s0, r0},
        {"move_y", [](eng::Tweens& tw, eng::Object* o) { return tw.move_y(o, 9, 0.2f); }, {1, 9, 3}, s0, r0},
        {"move_z", [](eng::Tweens& tw, eng::Object* o) { return tw.move_z(o, 9, 0.2f); }, {1, 2, 9}, s0, r0},
        {"scale",
         [](eng::Tweens& tw, eng::Object* o) {
             return tw.scale(o, {100, 100, 0}, 0.2f);
         },
         p0,
         {100, 100, 0},
         r0},
        {"rotate",
         [](eng::Tweens& tw, eng::Object* o) {
             return tw.rotate(o, {0, 90, 0}, 0.2f);
         },
         p0,
         s0,
         {0, 90, 0}},
        {"relative move",
         [](eng::Tweens& tw, eng::Object* o) {
             return tw.move(o, {1, 1, 1}, 0.2f).relative();
         },
         {2, 3, 4},
         s0,
         r0},
        {"relative move_y",
         [](eng::Tweens& tw, eng::Object* o) { return tw.move_y(o, 1.21f, 0.2f).relative(); },
         {1, 2 + 1.21f, 3},
         s0,
         r0},
        {"zero duration",
         [](eng::Tweens& tw, eng::Object* o) {
             return tw.scale(o, {0.3f, 0.3f, 1}, 0);
         },
         p0,
         {0.3f, 0.3f, 1},
         r0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Object* o = make();
        o->local_position = p0;
        o->local_rotation = r0;
        c.start(tw, o);
        // Twelve frames, the full length of the 0.2 s cases; the zero-duration case has ended long
        // before that.
        play(0.2f);
        EXPECT_EQ(o->local_position, c.position);
        EXPECT_EQ(o->local_scale, c.scale);
        EXPECT_EQ(o->local_rotation, c.rotation);
        EXPECT_EQ(tw.running_count(), 0);
    }
}

TEST_F(TweenTest, ZeroDurationAppliesOnTheFirstUpdate) {
    eng::Object* o = make();
    bool done = false;
    tw.move(o, {3, 3, 0}, 0).on_complete([&] { done = true; });
    EXPECT_EQ(o->local_position, (Vec3{}));  // nothing happens until the tweens run
    frames(1);
    EXPECT_EQ(o->local_position, (Vec3{3, 3, 0}));
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, WorldMovesReachTheWorldPointUnderAMovingParent) {
    eng::Object* parent = make("parent");
    eng::Object* o = world.create("child", parent);
    parent->local_position = {10, 0, 0};
    parent->local_scale = {2, 2, 1};
    o->local_position = {1, 1, 0};  // world (12, 2)
    tw.move_world(o, {0, 4, 0}, 0.5f);
    auto x_only = tw.move_world_x(make("other"), -3, 0.5f);
    play(0.25f);
    // The world target has to be turned into a local value under the parent as it is now. With the
    // parent at 20 and scaled by 2, world (0, 4) is local ((0 - 20) / 2, 4 / 2) = (-10, 2); using
    // the parent's old place would give -5.
    parent->local_position = {20, 0, 0};  // the parent moves on during the tween
    play(0.25f);
    EXPECT_NEAR(o->world_position().x, 0, 1e-5f);
    EXPECT_NEAR(o->world_position().y, 4, 1e-5f);
    EXPECT_NEAR(o->local_position.x, -10, 1e-5f);
    EXPECT_NEAR(o->local_position.y, 2, 1e-5f);
    EXPECT_FALSE(x_only.active());
    // This object has no parent, so its world x is its local x, and y and z stay untouched.
    EXPECT_EQ(world.find("other")->local_position, (Vec3{-3, 0, 0}));
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsTakenWhenItEnds) {
    eng::Object* o = make();
    tw.move_y(o, 0, 1).delay(5).ease(Ease::Linear);
    o->local_position.y = 3.13f;
    // Still inside the 5 s delay, so the tween must not have written anything yet.
    play(4.5f);
    EXPECT_EQ(o->local_position.y, 3.13f);
    o->local_position.y = 2;  // moved by something else during the delay
    // Reaches 5.5 s in all: the delay ends at 5 s with y at 2, and half of the 1 s move to 0 gives
    // 1.
    play(1.0f);
    EXPECT_NEAR(o->local_position.y, 1, 1e-4f);  // halfway from 2, not from 3.13
    play(0.5f);
    EXPECT_EQ(o->local_position.y, 0.0f);
}

// The slide-in of a popup: in at once, out after a delay, both started together.
TEST_F(TweenTest, TwoTweensOfOneObjectOneDelayed) {
    eng::Object* o = make();
    o->local_position = {0, 8, 0};
    tw.move(o, {0, 3.13f, 0}, 1);
    tw.move(o, {0, 5, 0}, 1).delay(5);
    play(1);
    EXPECT_EQ(o->local_position.y, 3.13f);
    // 4.9 s in all, just before the delayed tween wakes. The finished first tween no longer
    // writes, so the position rests until then; the next 1.1 s reach 6 s, the delay plus the full
    // move.
    play(3.9f);
    EXPECT_EQ(o->local_position.y, 3.13f);
    play(1.1f);
    EXPECT_EQ(o->local_position.y, 5.0f);
    EXPECT_EQ(tw.running_count(), 0);
}

TEST_F(TweenTest, RotationTheShortWayRound) {
    struct Case {
        float from, to;
        bool shortest;
        float halfway;  // the z angle written halfway (linear), before the exact end
    } cases[] = {
        {350, 10, true, 360}, {350, 10, false, 180}, {10, 350, true, 0},
        {0, 270, true, -45},  {0, 270, false, 135},  {-170, 170, true, -180},
        {720, 90, true, 765}, {45, 45, true, 45},    {0, 180, true, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (c.shortest ? " shortest" : ""));
        eng::Object* o = make();
        o->local_rotation = {0, 0, c.from};
        tw.rotate(o, {0, 0, c.to}, 1, c.shortest).ease(Ease::Linear);
        play(0.5f);
        EXPECT_NEAR(o->local_rotation.z, c.halfway, 1e-3f);
        play(0.5f);
        EXPECT_EQ(o->local_rotation.z, c.to);  // ends on the angle asked for, not an equivalent one
    }
}

TEST_F(TweenTest, FadesWriteTheAlphaOfTheirPart) {
    eng::Object* o = make();
    o->sprite = std::make_unique<eng::Sprite>();
    o->image = std::make_unique<eng::Image>();
    o->text = std::make_unique<eng::Text>();
    o->sprite->color = {0.5f, 0.25f, 1, 0};
    // The first two fades run on the same sprite but write different values, the alpha of its
    // colour and material_alpha, so neither may disturb the other or the red, green and blue.
    tw.fade_sprite(o, 0.7f, 0.1f);
    tw.fade_material(o, 0.2f, 0.1f);
    tw.fade_image(o, 0.3f, 0.1f);
    tw.fade_text(o, 0.4f, 0.1f);
    play(0.1f);
    EXPECT_EQ(o->sprite->color, (eng::Color{0.5f, 0.25f, 1, 0.7f}));
    EXPECT_EQ(o->sprite->material_alpha, 0.2f);
    EXPECT_EQ(o->image->color.a, 0.3f);
    EXPECT_EQ(o->text->color.a, 0.4f);
    EXPECT_EQ(o->text->color.r, 0.0f);
}

TEST_F(TweenTest, FadeOfAMissingPartDoesNothingAndStillCompletes) {
    eng::Object* bare = make("bare");
    eng::Object* loses = make("loses");
    loses->sprite = std::make_unique<eng::Sprite>();
    int done = 0;
    tw.fade_sprite(bare, 0, 0.2f).on_complete([&] { ++done; });
    tw.fade_image(bare, 0, 0.2f).on_complete([&] { ++done; });
    tw.fade_sprite(loses, 0, 0.2f).on_complete([&] { ++done; });
    play(0.1f);
    // The tween has already run on this sprite, so the part must be looked up again on later
    // frames; a pointer kept from the start would dangle here.
    loses->sprite.reset();  // the part goes away halfway
    play(0.1f);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(bare->sprite, nullptr);
}

TEST_F(TweenTest, ValueTweenCallsTheSetterEachFrameAndEndsExactly) {
    std::vector<float> seen;
    tw.value(0.3f, 0.7f, 0.05f, [&](float v) { seen.push_back(v); }).ease(Ease::Linear);
    // 0.05 s is three frames. The setter first runs after a frame has passed, so it sees about
    // 0.433, 0.567 and then exactly 0.7, never the start value 0.3.
    frames(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.3f + 0.4f / 3, 1e-4f);
    EXPECT_NEAR(seen[1], 0.3f + 0.8f / 3, 1e-4f);
    EXPECT_EQ(seen[2], 0.7f);
    frames(2);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(TweenTest, CompleteCallbackMayStartTheNextTween) {
    eng::Object* o = make();
    // The callback adds a tween while the update is still going through the running ones, so the
    // container must stand growing at that moment. The new tween takes no step in the same update,
    // or x would have left 1 already.
    tw.move_x(o, 1, 0.1f).on_complete([&] { tw.move_x(o, 0, 0.1f); });
    play(0.1f);
    EXPECT_EQ(o->local_position.x, 1.0f);
    EXPECT_EQ(tw.running_count(), 1);
    play(0.1f);
    EXPECT_EQ(o->local_position.x, 0.0f);
    EXPECT_EQ(tw.running_count(), 0);
}

TEST_F(TweenTest, KeptAliveTweenWaitsAtItsEndAndCanRestart) {
    eng::Object* o = make();
    int done = 0;
    auto t = tw.scale(o, {2, 2, 2}, 0.1f).keep_alive().on_complete([&] { ++done; });
    play(0.2f);
    EXPECT_TRUE(t.active());
    EXPECT_TRUE(t.completed());
    EXPECT_FALSE(t.playing());
    // A tween waiting at its end is still active but is not counted as running.
    EXPECT_EQ(tw.running_count(), 0);
    EXPECT_EQ(done, 1);
    o->local_scale = {5, 5, 5};
    // Restarting writes the start value at once, before any frame is played, so the scale of 5 set
    // from outside is overwritten with 1.
    t.restart();  // back to the start value taken on the first run
    EXPECT_EQ(o->local_scale, (Vec3{1, 1, 1}));
    play(0.1f);
    EXPECT_EQ(o->local_scale, (Vec3{2, 2, 2}));
    EXPECT_EQ(done, 2);
    t.play_backwards();
    play(0.1f);
    EXPECT_EQ(o->local_scale, (Vec3{1, 1, 1}));
    EXPECT_TRUE(t.active());
    // Playing back to the start does not release a kept-alive tween either; it stays until it is
    // killed.
    t.kill();
    EXPECT_FALSE(t.active());
}

TEST_F(TweenTest, CompletingAKeptAliveTweenAtItsEndDoesNotCompleteItTwice) {
    eng::Object* o = make();
    int done = 0;
    auto t = tw.move_x(o, 2, 0.1f).keep_alive().on_complete([&] { ++done; });
    play(0.1f);
    EXPECT_EQ(done, 1);
    // The second argument asks for completion before the kill. The tween is already at its end, so
    // it is counted as killed but its callback must not run again.
    EXPECT_EQ(tw.kill_target(o, true), 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(o->local_position.x, 2.0f);
}

TEST_F(TweenTest, PauseStopsTimeForThatTweenOnly) {
    eng::Object* a = make("a");
    eng::Object* b = make("b");
    auto ta = tw.move_x(a, 1, 0.2f).ease(Ease::Linear);
    tw.move_x(b, 1, 0.2f).ease(Ease::Linear);
    play(0.1f);
    ta.pause();
    EXPECT_FALSE(ta.playing());
    play(0.1f);
    EXPECT_NEAR(a->local_position.x, 0.5f, 1e-4f);
    EXPECT_EQ(b->local_position.x, 1.0f);
    // Goes on from the halfway point: the 0.1 s spent paused does not count, so the remaining 0.1
    // s is needed to reach 1.
    ta.play();
    play(0.1f);
    EXPECT_EQ(a->local_position.x, 1.0f);
}

TEST_F(TweenTest, BigFrameTimeOrZeroFrameTime) {
    eng::Object* o = make();
    tw.move_x(o, 4, 0.5f);
    tw.update(0);
    tw.update(-1);  // a clock going backwards is ignored
    EXPECT_EQ(o->local_position.x, 0.0f);
    // One step of 10 s for a 0.5 s tween must stop at the end value and not shoot past it.
    tw.update(10);
    EXPECT_EQ(o->local_position.x, 4.0f);
}

TEST_F(TweenTest, TweensNeverAnimatingAnythingEndSilently) {
    int done = 0;
    // Without an object the tween is dropped on the first update and its callback is skipped. That
    // differs from a fade whose object exists but lacks the part, which does complete.
    auto t = tw.move(nullptr, {1, 1, 1}, 0.1f).on_complete([&] { ++done; });
    frames(1);
    EXPECT_FALSE(t.active());
    play(0.2f);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, ManyTweensAtOnceAllEndExactly) {
    std::vector<eng::Object*> objs;
    for (int i = 0; i < 600; ++i) {
        objs.push_back(make());
        // Durations run from 0.05 s to 0.35 s, so tweens finish and leave on different frames
        // while others are still running. The 0.4 s played below covers the longest.
        tw.move_x(objs.back(), static_cast<float>(i) * 0.1f, 0.05f * static_cast<float>(1 + i % 7));
    }
    play(0.4f);
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ(objs[static_cast<size_t>(i)]->local_position.x, static_cast<float>(i) * 0.1f);
    EXPECT_EQ(tw.running_count(), 0);
}

}  // namespace
