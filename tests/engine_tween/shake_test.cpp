// Shakes: they move the object around its place within the strength, die
// down when fading out, repeat for a seed, and end exactly where they began.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tween_fixture.h"

namespace {

using eng::Vec3;
using tween_test::TweenTest;

// Runs position shakes frame by frame and compares where the object went with the strength, the
// seed and the starting place. The path helper seeds the shared tweens, starts a 0.5 s shake and
// notes the position after each of 30 updates, so its last entry is the end of the shake. That end
// is the starting place again, which lets one object be shaken several times and the paths be
// compared directly.
std::vector<Vec3> shake_path(eng::Tweens& tw, eng::Object* o, uint32_t seed, bool fade_out) {
    tw.seed(seed);
    std::vector<Vec3> path;
    tw.shake_position(o, 0.5f, {0.1f, 0.1f, 0}, 10, 90, false, fade_out);
    for (int i = 0; i < 30; ++i) {
        tw.update(1.0f / 60);
        path.push_back(o->local_position);
    }
    return path;
}

// The canvas shake after a refused move: 0.5 s, strength 0.1 in x and y.
TEST_F(TweenTest, ShakeStaysNearAndReturnsExactlyToTheStart) {
    eng::Object* canvas = make("Canvas");
    canvas->local_position = {0.37f, -1.3f, 2};
    bool done = false;
    tw.shake_position(canvas, 0.5f, {0.1f, 0.1f, 0}).on_complete([&] { done = true; });
    float farthest = 0;
    int moved = 0;
    // Stops one frame short, at 29 of the 30 frames in 0.5 s, so the next update has to finish the
    // shake.
    for (int i = 0; i < 29; ++i) {
        tw.update(1.0f / 60);
        Vec3 d = canvas->local_position - Vec3{0.37f, -1.3f, 2};
        EXPECT_EQ(d.z, 0.0f);  // no strength in z
        float r = std::hypot(d.x, d.y);
        // Either axis may reach 0.1, so the farthest allowed point is the corner, about 0.1414
        // away.
        EXPECT_LE(r, 0.1f * std::sqrt(2.0f) + 1e-5f);
        farthest = std::max(farthest, r);
        if (r > 1e-3f) ++moved;
    }
    EXPECT_GT(farthest, 0.05f);
    EXPECT_GT(moved, 20);
    EXPECT_FALSE(done);
    tw.update(1.0f / 60);
    EXPECT_EQ(canvas->local_position, (Vec3{0.37f, -1.3f, 2}));
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, ShakeRepeatsForASeedAndFadesOut) {
    eng::Object* o = make();
    auto a = shake_path(tw, o, 42, true);
    auto b = shake_path(tw, o, 42, true);
    auto c = shake_path(tw, o, 43, true);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    auto peak = [](const std::vector<Vec3>& p, size_t from, size_t to) {
        float m = 0;
        for (size_t i = from; i < to; ++i) m = std::max(m, std::hypot(p[i].x, p[i].y));
        return m;
    };
    // Entries 0 to 8 against 20 to 28; entry 29 is left out because it is the exact end, zero even
    // without fading.
    EXPECT_LT(peak(a, 20, 29), peak(a, 0, 9));
    auto steady = shake_path(tw, o, 42, false);
    EXPECT_GT(peak(steady, 20, 29), peak(a, 20, 29));
    EXPECT_EQ(a.back(), (Vec3{0, 0, 0}));
    EXPECT_EQ(steady.back(), (Vec3{0, 0, 0}));
}

TEST_F(TweenTest, SnappedShakeMovesInWholeUnits) {
    eng::Object* o = make();
    // The start is whole too, so adding a whole offset keeps the position whole.
    o->local_position = {10, 20, 0};
    tw.shake_position(o, 0.5f, {5, 5, 5}, 10, 90, true);
    for (int i = 0; i < 29; ++i) {
        tw.update(1.0f / 60);
        Vec3 p = o->local_position;
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        EXPECT_EQ(p.z, std::round(p.z));
    }
    tw.update(1.0f / 60);
    EXPECT_EQ(o->local_position, (Vec3{10, 20, 0}));
}

}  // namespace
