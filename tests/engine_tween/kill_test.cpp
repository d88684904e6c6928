// Killing: where a killed tween leaves its target, completing on kill,
// killing by target, stale handles, and killing from inside callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tween_fixture.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::Vec3;
using tween_test::TweenTest;

// Each row gets a new object, so the cases share no state. Completing puts x where the last loop
// would have ended: 4 after a forward pass, 0 after two back-and-forth loops because the second
// runs back. An endless loop has no last pass, so it ends at 4 in both loop types.
TEST_F(TweenTest, KillLeavesTheValueOrCompletesIt) {
    struct Case {
        const char* name;
        bool complete;
        int loops;
        LoopType type;
        float want;  // x after the kill (from 0 to 4, killed a quarter in)
        int callbacks;
    } cases[] = {
        {"kill", false, 1, LoopType::Restart, 1, 0},
        {"kill and complete", true, 1, LoopType::Restart, 4, 1},
        {"complete an endless loop", true, -1, LoopType::Restart, 4, 1},
        {"complete an endless back-and-forth", true, -1, LoopType::Yoyo, 4, 1},
        {"complete two back-and-forth loops", true, 2, LoopType::Yoyo, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Object* o = make();
        int callbacks = 0;
        // Linear makes the plain kill easy to predict: a quarter of the way from 0 to 4 is 1,
        // while the default OutQuad would already be at 1.75.
        auto t =
            tw.move_x(o, 4, 1).ease(Ease::Linear).loops(c.loops, c.type).on_complete([&] { ++callbacks; });
        play(0.25f);
        t.kill(c.complete);
        EXPECT_NEAR(o->local_position.x, c.want, 1e-4f);
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_FALSE(t.active());
        // A further second shows that the killed tween no longer writes to its object and that its
        // callback does not run again.
        play(1);
        EXPECT_NEAR(o->local_position.x, c.want, 1e-4f);
        EXPECT_EQ(callbacks, c.callbacks);
    }
}

// The delay has not run out and no frame has been played, yet completing must still write the end
// scale.
TEST_F(TweenTest, KillAndCompleteBeforeTheFirstFrameUsesTheCurrentStart) {
    eng::Object* o = make();
    o->local_scale = {0, 0, 0};
    auto t = tw.scale(o, {1, 1, 1}, 0.5f).delay(2);
    t.kill(true);
    EXPECT_EQ(o->local_scale, (Vec3{1, 1, 1}));
}

TEST_F(TweenTest, CompletingASequenceRunsItsRemainingStepsAndCallbacks) {
    eng::Object* o = make();
    std::vector<std::string> events;
    auto seq = tw.sequence();
    seq.append(tw.move_x(o, 1, 0.5f))
        .append_callback([&] { events.push_back("middle"); })
        .append(tw.move_y(o, 2, 0.5f).on_complete([&] { events.push_back("y"); }))
        .on_complete([&] { events.push_back("done"); });
    // 0.1 s is inside the first step, so the kill itself has to finish x, run the middle callback,
    // play the whole y step and then report completion, in that order.
    play(0.1f);
    seq.kill(true);
    EXPECT_EQ(o->local_position, (Vec3{1, 2, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"middle", "y", "done"}));
    EXPECT_FALSE(seq.active());
}

TEST_F(TweenTest, KillTargetTakesOnlyThatObjectsTweens) {
    eng::Object* a = make("a");
    eng::Object* b = make("b");
    eng::Object* child = world.create("child", a);
    int done = 0;
    tw.move_x(a, 1, 1);
    tw.scale(a, {2, 2, 2}, 1).on_complete([&] { ++done; });
    auto tb = tw.move_x(b, 1, 1);
    auto tc = tw.move_x(child, 1, 1);
    auto only_a = tw.sequence();
    only_a.append(tw.fade_sprite(a, 0, 1)).append_interval(1);
    // This sequence also moves b, so killing by target a leaves it running and does not count it,
    // even though one of its steps moves a.
    auto mixed = tw.sequence();
    mixed.append(tw.move_y(a, 1, 1)).join(tw.move_y(b, 1, 1));
    auto value = tw.value(
        0, 1, 1, [](float) {}, a);
    play(0.5f);
    EXPECT_EQ(tw.kill_target(a, true), 4);  // two tweens, the sequence of a alone, the value tween
    EXPECT_EQ(a->local_scale, (Vec3{2, 2, 2}));
    EXPECT_EQ(a->local_position.x, 1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(only_a.active());
    EXPECT_FALSE(value.active());
    EXPECT_TRUE(tb.active());
    EXPECT_TRUE(tc.active());
    EXPECT_TRUE(mixed.active());
    EXPECT_EQ(tw.kill_target(a), 0);
    EXPECT_EQ(tw.kill_target(nullptr), 0);
    tw.kill_all();
    EXPECT_EQ(tw.running_count(), 0);
    EXPECT_FALSE(tb.active());
}

// Completing the first move runs its callback, which starts another move on the same object while
// the kill is in progress. The new tween is neither counted nor ended: x stays at 1 until the next
// second takes it to 5.
TEST_F(TweenTest, KillTargetSparesTweensItsCallbacksStart) {
    eng::Object* o = make();
    tw.move_x(o, 1, 1).on_complete([&] { tw.move_x(o, 5, 1); });
    play(0.5f);
    EXPECT_EQ(tw.kill_target(o, true), 1);
    EXPECT_EQ(o->local_position.x, 1.0f);
    EXPECT_EQ(tw.running_count(), 1);
    play(1);
    EXPECT_EQ(o->local_position.x, 5.0f);
}

TEST_F(TweenTest, StaleHandlesDoNothingToTheTweenThatReusedTheSlot) {
    eng::Object* o = make();
    auto old = tw.move_x(o, 1, 0.1f);
    play(0.1f);
    ASSERT_FALSE(old.active());
    auto fresh = tw.move_y(o, 1, 0.5f);
    old.kill();
    old.pause();
    // If these calls reached the new tween, the pause would fail the playing check and the delay
    // of 3 would keep y from arriving at 1 within 0.5 s.
    old.ease(Ease::InBack).loops(5).delay(3);
    EXPECT_FALSE(old.id() == fresh.id());
    EXPECT_TRUE(fresh.playing());
    play(0.5f);
    EXPECT_EQ(o->local_position.y, 1.0f);
    // A default-constructed handle refers to no tween, and calls on it must be harmless too.
    eng::Tween none;
    none.kill(true);
    none.restart();
    EXPECT_FALSE(none.active());
}

TEST_F(TweenTest, CallbacksMayKillOtherTweensAndThemselves) {
    eng::Object* a = make("a");
    eng::Object* b = make("b");
    // Declared before the tweens that use them because the callbacks capture the handles by
    // reference and read them when they run, after the assignments below.
    eng::Tween tb, pulse;
    int values = 0;
    tw.move_x(a, 1, 0.1f).on_complete([&] { tb.kill(); });
    tb = tw.move_x(b, 1, 1);
    eng::Tween self;
    self = tw.value(0, 1, 1, [&](float) {
        ++values;
        self.kill();
    });
    pulse = tw.scale(a, {2, 2, 2}, 0.2f).loops(-1, LoopType::Yoyo);
    auto seq = tw.sequence();
    seq.append_callback([&] { pulse.kill(true); });
    play(0.1f);
    EXPECT_FALSE(tb.active());
    // After 0.1 s of a one-second OutQuad move, b has reached about 0.19 at most, so it was
    // stopped well short of its end.
    EXPECT_LT(b->local_position.x, 1.0f);
    EXPECT_EQ(values, 1);
    EXPECT_FALSE(self.active());
    EXPECT_FALSE(pulse.active());
    // Completing the endless pulse from the sequence's callback leaves the scale at the end of a
    // forward pass.
    EXPECT_EQ(a->local_scale, (Vec3{2, 2, 2}));
    play(1);
    EXPECT_EQ(tw.running_count(), 0);
}

}  // namespace
