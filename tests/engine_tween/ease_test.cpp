// Easing curves: exact ends, the shapes of the families, the in/out/in-out
// relations between them, and that a tween follows its curve and still lands
// exactly on its end value.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "tween_fixture.h"

namespace {

using eng::Ease;
using tween_test::TweenTest;

Ease ease_at(int i) { return static_cast<Ease>(i); }

// The families as (In, Out, InOut), in enumerator order after Linear.
struct Family {
    const char* name;
    Ease in, out, in_out;
    bool in_out_is_scaled_in;  // InOut(t) == In(2t) / 2 below the middle
};
const Family kFamilies[] = {
    {"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
    {"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
    {"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
    {"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
    {"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
    {"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
    {"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
    // Back and elastic use a stronger overshoot and a shorter period for in-out.
    {"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
    {"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
    {"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
};

TEST(Ease, EveryCurveStartsAndEndsExactly) {
    for (int i = 0; i < eng::kEaseCount; ++i) {
        Ease e = ease_at(i);
        SCOPED_TRACE(eng::ease_name(e));
        EXPECT_EQ(eng::ease(e, 0.0f), 0.0f);
        EXPECT_EQ(eng::ease(e, 1.0f), 1.0f);
        // Outside 0..1 the curve holds its ends.
        EXPECT_EQ(eng::ease(e, -0.5f), 0.0f);
        EXPECT_EQ(eng::ease(e, 3.0f), 1.0f);
        // Very close to the ends the value is close to them too (no jump).
        EXPECT_NEAR(eng::ease(e, 1e-6f), 0.0f, 5e-3f);
        EXPECT_NEAR(eng::ease(e, 1 - 1e-6f), 1.0f, 5e-3f);
    }
}

TEST(Ease, KnownValuesInTheMiddle) {
    struct Case {
        Ease e;
        float t, want;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InCubic, 0.5f, 0.125f},
        {Ease::InQuart, 0.5f, 0.0625f},    {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 0.29289322f}, {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InExpo, 0.5f, 0.03125f},    {Ease::InCirc, 0.5f, 0.13397460f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f}, {Ease::OutBounce, 1 / 2.75f, 1.0f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::OutElastic, 0.075f, 1.0f},  // first crosses the end value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(eng::ease_name(c.e)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(eng::ease(c.e, c.t), c.want, 2e-5f);
    }
}

TEST(Ease, OutIsInMirroredAndInOutJoinsThem) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        for (int k = 1; k < 20; ++k) {
            float t = static_cast<float>(k) / 20;
            EXPECT_NEAR(eng::ease(f.out, t), 1 - eng::ease(f.in, 1 - t), 1e-5f) << "t " << t;
            // In-out is point-symmetric about the middle.
            EXPECT_NEAR(eng::ease(f.in_out, t), 1 - eng::ease(f.in_out, 1 - t), 1e-5f) << "t " << t;
            if (f.in_out_is_scaled_in && t < 0.5f) {
                EXPECT_NEAR(eng::ease(f.in_out, t), eng::ease(f.in, 2 * t) / 2, 1e-5f) << "t " << t;
            }
        }
        // No jump where the two halves of in-out meet.
        EXPECT_NEAR(eng::ease(f.in_out, 0.5f - 1e-6f), eng::ease(f.in_out, 0.5f + 1e-6f), 5e-3f);
        EXPECT_NEAR(eng::ease(f.in_out, 0.5f), 0.5f, 1e-5f);
    }
}

TEST(Ease, OvershootOnlyWhereTheFamilyOvershoots) {
    auto range = [](Ease e, float& lo, float& hi) {
        lo = 1, hi = 0;
        for (int k = 0; k <= 1000; ++k) {
            float v = eng::ease(e, static_cast<float>(k) / 1000);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    const std::set<Ease> overshooting = {Ease::InBack,    Ease::OutBack,    Ease::InOutBack,
                                         Ease::InElastic, Ease::OutElastic, Ease::InOutElastic};
    for (int i = 0; i < eng::kEaseCount; ++i) {
        Ease e = ease_at(i);
        SCOPED_TRACE(eng::ease_name(e));
        float lo, hi;
        range(e, lo, hi);
        if (overshooting.count(e)) {
            EXPECT_TRUE(lo < -0.01f || hi > 1.01f);
        } else {
            EXPECT_GE(lo, 0.0f);
            EXPECT_LE(hi, 1.0f);
        }
    }
}

TEST(Ease, NamesRoundTrip) {
    std::set<std::string> seen;
    for (int i = 0; i < eng::kEaseCount; ++i) {
        Ease e = ease_at(i), back = Ease::Linear;
        std::string name = eng::ease_name(e);
        EXPECT_TRUE(seen.insert(name).second) << name << " named twice";
        ASSERT_TRUE(eng::ease_from_name(name, back)) << name;
        EXPECT_EQ(back, e) << name;
    }
    Ease untouched = Ease::OutBounce;
    EXPECT_FALSE(eng::ease_from_name("outquad", untouched));  // names are case-sensitive
    EXPECT_FALSE(eng::ease_from_name("", untouched));
    EXPECT_EQ(untouched, Ease::OutBounce);
    auto list = eng::ease_names();
    ASSERT_EQ(static_cast<int>(list.size()), eng::kEaseCount);
    EXPECT_EQ(list[2].first, "OutQuad");
    EXPECT_EQ(list[2].second, Ease::OutQuad);
}

// A tween follows its curve frame by frame and lands exactly on an end value
// that float arithmetic would miss (0.3 + (0.7 - 0.3) * 1 is not 0.7f).
TEST_F(TweenTest, EveryCurveDrivesATweenToTheExactEnd) {
    for (int i = 0; i < eng::kEaseCount; ++i) {
        Ease e = ease_at(i);
        SCOPED_TRACE(eng::ease_name(e));
        eng::Object* o = make();
        o->local_position = {0.3f, 5, 5};
        bool done = false;
        auto t = tw.move_x(o, 0.7f, 0.1f).ease(e).on_complete([&] { done = true; });
        frames(3);
        EXPECT_NEAR(o->local_position.x, 0.3f + 0.4f * eng::ease(e, 0.5f), 1e-4f);
        frames(2);
        EXPECT_FALSE(done);
        frames(1);
        EXPECT_EQ(o->local_position.x, 0.7f);
        EXPECT_EQ(o->local_position.y, 5.0f);
        EXPECT_TRUE(done);
        EXPECT_FALSE(t.active());
    }
}

TEST_F(TweenTest, DefaultCurveIsOutQuad) {
    eng::Object* o = make();
    tw.move_x(o, 1, 1);
    play(0.5f);
    EXPECT_NEAR(o->local_position.x, 0.75f, 1e-4f);
}

}  // namespace
