// Sequences: append, join, insert at a time, intervals, prepend, callbacks,
// start values taken when the playhead arrives, loops of whole sequences and
// nesting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tween_fixture.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::Vec3;
using tween_test::TweenTest;

// One timeline built with every placement call, sampled frame by frame: each
// step records when its tween starts and when it ends.
TEST_F(TweenTest, PlacementOfAppendJoinInsertIntervalsAndPrepend) {
    struct Step {
        const char* name;
        float starts, ends;
    };
    std::vector<eng::Object*> objs;
    auto track = [&](const char* name) {
        objs.push_back(make(name));
        return tw.move_x(objs.back(), 1, 0.5f).ease(Ease::Linear);
    };
    auto seq = tw.sequence();
    seq.append(track("a"))                // 0.0 .. 0.5
        .join(track("joined_a"))          // 0.0 .. 0.5
        .append_interval(0.25f)           // 0.5 .. 0.75
        .append(track("b"))               // 0.75 .. 1.25
        .insert(0.1f, track("inserted"))  // 0.1 .. 0.6
        .join(track("joined_inserted"))   // 0.1 .. 0.6 (joins the last placed)
        .append(track("c").delay(0.25f))  // waits 1.25 .. 1.5, plays 1.5 .. 2.0
        .prepend_interval(0.5f)           // everything 0.5 later
        .prepend(track("first"));         // 0 .. 0.5, everything 0.5 later again
    const Step steps[] = {
        {"first", 0.0f, 0.5f},
        {"a", 1.0f, 1.5f},
        {"joined_a", 1.0f, 1.5f},
        {"inserted", 1.1f, 1.6f},
        {"joined_inserted", 1.1f, 1.6f},
        {"b", 1.75f, 2.25f},
        {"c", 2.5f, 3.0f},
    };
    std::vector<float> started(objs.size(), -1), ended(objs.size(), -1);
    for (int f = 1; f <= 200; ++f) {
        frames(1);
        float now = static_cast<float>(f) * tween_test::kFrame;
        for (size_t i = 0; i < objs.size(); ++i) {
            float x = objs[i]->local_position.x;
            if (started[i] < 0 && x > 0) started[i] = now - x * 0.5f;  // linear: back to where it began
            if (ended[i] < 0 && x == 1) ended[i] = now;
        }
    }
    EXPECT_FALSE(seq.active());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        size_t i = 0;
        while (objs[i]->name != s.name) ++i;
        EXPECT_NEAR(started[i], s.starts, 1e-3f);
        EXPECT_NEAR(ended[i], s.ends, tween_test::kFrame + 1e-4f);
    }
}

// The slide-in of a placed piece: jump away, slide back, bump the scale.
TEST_F(TweenTest, ZeroLengthStepsAndStartValuesTakenOnArrival) {
    eng::Object* o = make();
    o->local_position = {1, 2, 0};
    o->local_scale = {2, 2, 1};
    auto seq = tw.sequence();
    seq.append(tw.move(o, {1, 7, 0}, 0))
        .append(tw.move(o, {1, 2, 0}, 0.3f))
        .append(tw.scale(o, {2.3f, 2.3f, 1}, 0.1f))
        .append(tw.scale(o, {2, 2, 1}, 0.1f));
    frames(1);
    EXPECT_GT(o->local_position.y, 6.0f);  // from the jumped-to place, not from 2
    play(0.29f);
    EXPECT_EQ(o->local_position, (Vec3{1, 2, 0}));
    play(0.1f);
    EXPECT_EQ(o->local_scale, (Vec3{2.3f, 2.3f, 1}));
    play(0.1f);
    EXPECT_EQ(o->local_scale, (Vec3{2, 2, 1}));
    EXPECT_FALSE(seq.active());
}

// The card turn: half a turn, swap the face at once, turn back.
TEST_F(TweenTest, CallbackBetweenTwoTweensRunsOnceAtItsPlace) {
    eng::Object* card = make("card");
    eng::Object* face = world.create("ans", card);
    face->local_scale = {0, 0, 0};
    std::vector<std::string> events;
    auto seq = tw.sequence();
    seq.append(tw.rotate(card, {0, 90, 0}, 0.5f))
        .append_callback([&] {
            events.push_back("face at " + std::to_string(card->local_rotation.y));
            face->local_scale = {1, 1, 1};
        })
        .append(tw.rotate(card, {0, 0, 0}, 0.5f))
        .on_complete([&] { events.push_back("done"); });
    play(0.49f);
    EXPECT_TRUE(events.empty());
    play(0.02f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "face at 90.000000");  // the first half ended exactly, the second not begun
    EXPECT_EQ(face->local_scale, (Vec3{1, 1, 1}));
    play(0.5f);
    EXPECT_EQ(card->local_rotation, (Vec3{0, 0, 0}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "done");
}

// The button flash: fade in, wait, fade out.
TEST_F(TweenTest, IntervalsHoldTheValue) {
    eng::Object* o = make();
    o->sprite = std::make_unique<eng::Sprite>();
    o->sprite->color.a = 0;
    auto seq = tw.sequence();
    seq.append(tw.fade_sprite(o, 1, 0.1f)).append_interval(0.1f).append(tw.fade_sprite(o, 0, 0.1f));
    play(0.1f);
    EXPECT_EQ(o->sprite->color.a, 1.0f);
    play(0.1f);
    EXPECT_EQ(o->sprite->color.a, 1.0f);
    play(0.1f);
    EXPECT_EQ(o->sprite->color.a, 0.0f);
    EXPECT_EQ(tw.running_count(), 0);
}

// The selection pulse as a sequence: up and back, endless back-and-forth, kept alive.
TEST_F(TweenTest, EndlessBackAndForthSequence) {
    eng::Object* o = make();
    o->local_scale = {1, 1, 1};
    auto seq = tw.sequence();
    seq.append(tw.scale(o, {1.15f, 1.15f, 1}, 0.5f))
        .append(tw.scale(o, {1, 1, 1}, 0.5f))
        .loops(-1, LoopType::Yoyo)
        .keep_alive();
    play(0.5f);
    EXPECT_NEAR(o->local_scale.x, 1.15f, 1e-5f);
    play(0.5f);
    EXPECT_EQ(o->local_scale.x, 1.0f);
    play(0.5f);  // backwards through the second half: up again
    EXPECT_NEAR(o->local_scale.x, 1.15f, 1e-5f);
    play(0.5f);
    EXPECT_EQ(o->local_scale.x, 1.0f);
    play(100.25f);
    EXPECT_GT(o->local_scale.x, 1.0f);
    EXPECT_LT(o->local_scale.x, 1.15f);
    EXPECT_TRUE(seq.playing());
    seq.kill();
    EXPECT_FALSE(seq.active());
}

TEST_F(TweenTest, RestartLoopsOfASequenceRewindEveryStep) {
    eng::Object* o = make();
    std::vector<float> at_callback;
    int done = 0;
    auto seq = tw.sequence();
    seq.append(tw.move_x(o, 1, 0.2f))
        .append(tw.move_y(o, 1, 0.2f))
        .append_callback([&] { at_callback.push_back(o->local_position.x + o->local_position.y); })
        .loops(3)
        .on_complete([&] { ++done; });
    play(0.5f);  // second loop, in its first tween
    EXPECT_GT(o->local_position.x, 0.0f);
    EXPECT_LT(o->local_position.x, 1.0f);
    EXPECT_EQ(o->local_position.y, 0.0f);  // the second tween was rewound
    play(0.7f);
    EXPECT_EQ(at_callback, (std::vector<float>{2, 2, 2}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(o->local_position, (Vec3{1, 1, 0}));
}

TEST_F(TweenTest, BackAndForthSequenceWithCountedLoopsEndsAtTheStart) {
    eng::Object* o = make();
    o->local_position = {5, 5, 0};
    auto seq = tw.sequence();
    seq.append(tw.move_x(o, 0, 0.3f)).append(tw.move_y(o, 0, 0.3f)).loops(2, LoopType::Yoyo);
    play(0.6f);
    EXPECT_EQ(o->local_position, (Vec3{0, 0, 0}));
    play(0.3f);  // back through the second step
    EXPECT_EQ(o->local_position, (Vec3{0, 5, 0}));
    play(0.3f);
    EXPECT_EQ(o->local_position, (Vec3{5, 5, 0}));
    EXPECT_FALSE(seq.active());
}

TEST_F(TweenTest, LoopsAndDelaysOfStepsInsideASequence) {
    eng::Object* a = make("a");
    eng::Object* b = make("b");
    eng::Object* c = make("c");
    auto seq = tw.sequence();
    seq.append(tw.move_x(a, 1, 0.2f).loops(2, LoopType::Yoyo))  // 0 .. 0.4, back at 0
        .append(tw.move_x(b, 1, 0.2f).delay(0.1f))              // 0.5 .. 0.7
        .append(tw.move_x(c, 1, 0.2f).loops(-1));               // an endless step plays once: 0.7 .. 0.9
    play(0.2f);
    EXPECT_EQ(a->local_position.x, 1.0f);
    play(0.2f);
    EXPECT_EQ(a->local_position.x, 0.0f);
    play(0.1f);
    EXPECT_EQ(b->local_position.x, 0.0f);
    play(0.2f);
    EXPECT_EQ(b->local_position.x, 1.0f);
    play(0.2f);
    EXPECT_EQ(c->local_position.x, 1.0f);
    EXPECT_FALSE(seq.active());
}

TEST_F(TweenTest, NestedSequencesAndStepCallbacks) {
    eng::Object* o = make();
    std::vector<std::string> events;
    auto inner = tw.sequence();
    inner.append(tw.move_x(o, 1, 0.2f).on_complete([&] { events.push_back("inner x"); }))
        .append(tw.move_y(o, 1, 0.2f));
    auto outer = tw.sequence();
    outer.append(tw.scale(o, {3, 3, 3}, 0.2f))
        .append(inner)
        .insert_callback(0.1f, [&] { events.push_back("at 0.1"); })
        .on_complete([&] { events.push_back("outer"); });
    inner.kill();  // a step's own handle does nothing
    play(0.6f);
    EXPECT_EQ(o->local_position, (Vec3{1, 1, 0}));
    EXPECT_EQ(o->local_scale, (Vec3{3, 3, 3}));
    EXPECT_EQ(events, (std::vector<std::string>{"at 0.1", "inner x", "outer"}));
}

TEST_F(TweenTest, ASequenceCannotHoldItselfOrOneStepTwice) {
    eng::Object* o = make();
    auto step = tw.move_x(o, 1, 0.2f);
    auto seq = tw.sequence();
    auto other = tw.sequence();
    seq.append(step).append(step).append(seq);  // the second step and seq itself are refused
    other.append(step);                         // refused: step already has a place
    other.append(seq);                          // seq becomes a step of other...
    seq.append(other);                          // ...so other cannot go into seq
    play(0.2f);
    EXPECT_EQ(o->local_position.x, 1.0f);
    EXPECT_FALSE(other.active());
    EXPECT_FALSE(seq.active());
    frames(1);
    EXPECT_EQ(tw.running_count(), 0);
}

TEST_F(TweenTest, EmptySequenceCompletes) {
    int done = 0;
    auto seq = tw.sequence();
    seq.on_complete([&] { ++done; });
    frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(seq.active());
}

TEST_F(TweenTest, KeptAliveSequenceRestartsFromItsFirstStartValues) {
    eng::Object* o = make();
    o->local_position = {1, 0, 0};
    int done = 0;
    auto seq = tw.sequence();
    seq.append(tw.move_x(o, 3, 0.2f)).append(tw.move_x(o, 2, 0.2f)).keep_alive().on_complete([&] { ++done; });
    play(0.4f);
    EXPECT_EQ(o->local_position.x, 2.0f);
    EXPECT_TRUE(seq.completed());
    seq.restart();
    EXPECT_EQ(o->local_position.x, 1.0f);
    play(0.2f);
    EXPECT_EQ(o->local_position.x, 3.0f);
    play(0.2f);
    EXPECT_EQ(o->local_position.x, 2.0f);
    EXPECT_EQ(done, 2);
    seq.play_backwards();
    play(0.4f);
    EXPECT_EQ(o->local_position.x, 1.0f);
    EXPECT_TRUE(seq.active());
}

}  // namespace
