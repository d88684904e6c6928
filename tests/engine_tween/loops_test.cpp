// Loops: restart and back-and-forth, counted and endless, on single tweens.
#include <gtest/gtest.h>

#include "tween_fixture.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::Vec3;
using tween_test::TweenTest;

TEST_F(TweenTest, CountedLoopsEndOnTheRightSide) {
    struct Case {
        int loops;
        LoopType type;
        float end;  // x after all loops (from 0.3 to 0.7)
    } cases[] = {
        {1, LoopType::Restart, 0.7f}, {3, LoopType::Restart, 0.7f}, {2, LoopType::Yoyo, 0.3f},
        {3, LoopType::Yoyo, 0.7f},    {4, LoopType::Yoyo, 0.3f},    {0, LoopType::Yoyo, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
        eng::Object* o = make();
        o->local_position.x = 0.3f;
        int done = 0;
        tw.move_x(o, 0.7f, 0.25f).ease(Ease::InCubic).loops(c.loops, c.type).on_complete([&] { ++done; });
        int loops = c.loops < 1 ? 1 : c.loops;
        play(0.25f * static_cast<float>(loops) - 0.05f);
        EXPECT_EQ(done, 0);
        play(0.05f);
        EXPECT_EQ(o->local_position.x, c.end);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(tw.running_count(), 0);
    }
}

TEST_F(TweenTest, RestartLoopJumpsBackYoyoComesBack) {
    eng::Object* r = make("restart");
    eng::Object* y = make("yoyo");
    tw.move_x(r, 1, 1).ease(Ease::Linear).loops(2, LoopType::Restart);
    tw.move_x(y, 1, 1).ease(Ease::Linear).loops(2, LoopType::Yoyo);
    play(1.25f);
    EXPECT_NEAR(r->local_position.x, 0.25f, 1e-4f);
    EXPECT_NEAR(y->local_position.x, 0.75f, 1e-4f);
}

// The selection pulse: to 115 % and back, endlessly, until stopped.
TEST_F(TweenTest, EndlessYoyoPulseNeverCompletesAndStaysInStep) {
    eng::Object* o = make();
    o->local_scale = {2, 2, 1};
    int done = 0;
    auto t = tw.scale(o, {2.3f, 2.3f, 1}, 0.5f).loops(-1, LoopType::Yoyo).on_complete([&] { ++done; });
    play(0.5f);
    EXPECT_NEAR(o->local_scale.x, 2.3f, 1e-5f);
    play(0.5f);
    EXPECT_NEAR(o->local_scale.x, 2.0f, 1e-5f);
    // Ten minutes of frames later it still pulses between the same two values in step.
    play(600);
    EXPECT_NEAR(o->local_scale.x, 2.0f, 5e-3f);
    play(0.5f);
    EXPECT_NEAR(o->local_scale.x, 2.3f, 5e-3f);
    play(0.25f);
    EXPECT_NEAR(o->local_scale.x, 2.0f + 0.3f * 0.75f, 5e-3f);  // halfway back: OutQuad(0.5)
    EXPECT_TRUE(t.playing());
    EXPECT_EQ(tw.running_count(), 1);
    EXPECT_EQ(done, 0);
    t.kill();
    o->local_scale = {2, 2, 1};
    play(1);
    EXPECT_EQ(o->local_scale, (Vec3{2, 2, 1}));
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, EndlessRestartLoopWithDelayWaitsOnce) {
    eng::Object* o = make();
    tw.move_x(o, 1, 0.5f).ease(Ease::Linear).delay(1).loops(-1);
    play(0.9f);
    EXPECT_EQ(o->local_position.x, 0.0f);
    play(0.35f);
    EXPECT_NEAR(o->local_position.x, 0.5f, 1e-4f);
    play(0.5f);  // no second delay between loops
    EXPECT_NEAR(o->local_position.x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, LoopsTakeTheStartValueOnce) {
    eng::Object* o = make();
    tw.move_x(o, 1, 0.5f).ease(Ease::Linear).loops(3);
    play(0.25f);
    o->local_position.x = 7;  // disturbed mid-loop: the next loop starts from the first start again
    play(0.25f);
    EXPECT_EQ(o->local_position.x, 1.0f);
    play(0.25f);
    EXPECT_NEAR(o->local_position.x, 0.5f, 1e-4f);
}

// A frame far longer than the tweens (a machine waking from sleep) neither
// hangs nor loses the loop count of counted loops.
TEST_F(TweenTest, OneVeryLongFrame) {
    eng::Object* o = make();
    int loop_ends = 0, done = 0;
    auto counted = tw.sequence();
    counted.append(tw.move_x(o, 1, 0.1f)).append_callback([&] { ++loop_ends; }).loops(3).on_complete([&] {
        ++done;
    });
    auto endless = tw.sequence();
    endless.append(tw.move_y(o, 1, 0.01f)).loops(-1, LoopType::Yoyo);
    auto single = tw.scale(o, {2, 2, 2}, 0.01f).loops(-1);
    tw.update(1e6f);
    EXPECT_EQ(loop_ends, 3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(o->local_position.x, 1.0f);
    EXPECT_TRUE(endless.playing());
    EXPECT_TRUE(single.playing());
    frames(3);
    EXPECT_GE(o->local_position.y, 0.0f);
    EXPECT_LE(o->local_position.y, 1.0f);
    EXPECT_GE(o->local_scale.x, 1.0f);
    EXPECT_LE(o->local_scale.x, 2.0f);
}

}  // namespace
