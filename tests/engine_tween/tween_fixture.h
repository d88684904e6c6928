// Shared fixture of the tween tests: a World to make objects in and a Tweens
// of its own, advanced frame by frame at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/object.h"
#include "platform/script.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace tween_test {

constexpr float kFrame = 1.0f / 60;

// Whole frames in `seconds` of play.
inline int frames_in(float seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

class TweenTest : public ::testing::Test {
protected:
    TweenTest() : world(quiet(services), registry) {}

    eng::Object* make(const char* name = "thing") { return world.create(name); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tw.update(kFrame);
    }
    void play(float seconds) { frames(frames_in(seconds)); }

    eng::Services services;
    eng::ScriptRegistry registry;
    eng::World world;
    eng::Tweens tw;

private:
    static eng::Services& quiet(eng::Services& s) {
        s.log.sink = nullptr;
        s.seed = 7;
        return s;
    }
};

}  // namespace tween_test
