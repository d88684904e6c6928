// Tweens whose objects are destroyed end silently, whether the World tells
// them or they find out themselves; and the World runs its tweens each frame.
#include <gtest/gtest.h>

#include "tween_fixture.h"

namespace {

using eng::Vec3;
using tween_test::kFrame;
using tween_test::TweenTest;

TEST_F(TweenTest, WorldRunsItsTweensEachFrame) {
    world.begin();
    eng::Object* o = make();
    bool done = false;
    world.tweens().move(o, {2, 0, 0}, 0.1f).on_complete([&] { done = true; });
    for (int i = 0; i < 6; ++i) world.step(kFrame);
    EXPECT_EQ(o->local_position, (Vec3{2, 0, 0}));
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, DestroyedTargetEndsTheWorldsTweensSilently) {
    world.begin();
    eng::Object* o = make("doomed");
    eng::Object* kept = make("kept");
    int callbacks = 0;
    auto& wt = world.tweens();
    auto t = wt.move(o, {5, 5, 0}, 1).on_complete([&] { ++callbacks; });
    auto seq = wt.sequence();
    seq.append(wt.move_x(kept, 1, 0.5f)).append(wt.scale(o, {3, 3, 3}, 0.5f)).on_complete([&] {
        ++callbacks;
    });
    auto value = wt.value(
        0, 1, 1, [&](float) { ++callbacks; }, o);
    auto other = wt.move_y(kept, 1, 1);
    world.step(kFrame);
    world.destroy(o);
    world.step(kFrame);  // still alive (and animated) until the end of this frame
    ASSERT_FALSE(o->alive());
    int before = callbacks;
    for (int i = 0; i < 90; ++i) world.step(kFrame);
    EXPECT_FALSE(t.active());
    EXPECT_FALSE(seq.active());
    EXPECT_FALSE(value.active());
    EXPECT_EQ(callbacks, before);
    EXPECT_FALSE(other.active());  // ran to its end
    EXPECT_EQ(kept->local_position.y, 1.0f);
}

// Without the World's notice (a Tweens of its own), a tween finds its dead
// target when it next writes and ends the same way.
TEST_F(TweenTest, TweenFindsItsDestroyedTargetItself) {
    world.begin();
    eng::Object* o = make("doomed");
    eng::Object* kept = make("kept");
    int callbacks = 0;
    auto t = tw.move(o, {5, 5, 0}, 1).on_complete([&] { ++callbacks; });
    auto later = tw.scale(o, {2, 2, 2}, 1).delay(3).on_complete([&] { ++callbacks; });
    auto seq = tw.sequence();
    seq.append(tw.move_x(kept, 1, 0.5f)).append(tw.scale(o, {3, 3, 3}, 0.5f)).on_complete([&] {
        ++callbacks;
    });
    auto value = tw.value(
        0, 1, 1, [&](float) { ++callbacks; }, o);
    frames(1);
    int before = callbacks;
    world.destroy(o);
    world.step(kFrame);  // destruction happens at the end of the frame
    ASSERT_FALSE(o->alive());
    play(4);
    EXPECT_FALSE(t.active());
    EXPECT_FALSE(later.active());
    EXPECT_FALSE(seq.active());
    EXPECT_FALSE(value.active());
    EXPECT_EQ(callbacks, before);
    EXPECT_EQ(tw.running_count(), 0);
}

TEST_F(TweenTest, ForgetTargetEndsTweensOfThatObjectOnly) {
    eng::Object* a = make("a");
    eng::Object* b = make("b");
    int callbacks = 0;
    auto ta = tw.move_x(a, 1, 1).on_complete([&] { ++callbacks; });
    auto tb = tw.move_x(b, 1, 1);
    auto seq = tw.sequence();
    seq.append(tw.move_y(b, 1, 1)).join(tw.move_y(a, 1, 1));
    tw.forget_target(a);
    EXPECT_FALSE(ta.active());
    EXPECT_FALSE(seq.active());
    EXPECT_TRUE(tb.active());
    play(1);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(a->local_position, (Vec3{0, 0, 0}));
    EXPECT_EQ(b->local_position, (Vec3{1, 0, 0}));
}

}  // namespace
