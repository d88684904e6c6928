// Delayed calls by method name and timed routines.
#include "core_fixture.h"

namespace core_test {
namespace {

using Lines = std::vector<std::string>;

// Tests schedule calls or start routines on a Recorder, step the world by whole frames and read
// the recorded lines to see when each ran. Reading drains the record, so every check covers just
// the frames since the previous read. Frame counts stand for time at 60 steps a second, which
// makes the expected counts depend on kDt.
class Calls : public CoreTest {
protected:
    // Steps until `line` shows up; returns the number of frames, or -1 after 10 s.
    int until(const std::string& line) {
        for (int i = 1; i <= 600; ++i) {
            frames(1);
            // Drains the whole record each frame, so other lines of the matching frame are gone
            // too when this returns.
            for (auto& l : take())
                if (l == line) return i;
        }
        return -1;
    }
};

TEST_F(Calls, RunsAfterItsDelayAndNeverInTheFrameThatScheduledIt) {
    Recorder* a = rec("a");
    world.begin();
    frames(1);
    take();
    auto schedule_in_update = [&](float delay) {
        a->when_update = [a, delay] {
            a->invoke("ping", delay);
            // The hook clears itself after one run; otherwise every later update would schedule
            // another ping.
            a->when_update = nullptr;
        };
    };
    schedule_in_update(0);
    frames(1);
    // Even a zero delay waits for the next frame: the call was scheduled during this frame's
    // update and must not run before the frame ends.
    EXPECT_EQ(take_of("a"), Lines{});
    frames(1);
    EXPECT_EQ(take_of("a"), Lines{"a:ping"});

    schedule_in_update(0.5f);
    frames(1);
    EXPECT_TRUE(a->is_invoking("ping"));
    EXPECT_EQ(until("a:ping"), 30);  // 0.5 s at 60 frames a second
    EXPECT_FALSE(a->is_invoking("ping"));
}

TEST_F(Calls, RunsOnAnInactiveObjectAndIsDroppedForADestroyedOne) {
    Recorder* sleeper = rec("sleeper");
    Recorder* doomed = rec("doomed");
    world.begin();
    sleeper->invoke("ping", 0.1f);
    doomed->invoke("ping", 0.1f);
    // Deactivating does not cancel a pending call, while destroying the object does. Both calls
    // fall due after 0.1 s, well within the 20 frames (0.33 s) stepped below.
    sleeper->object()->set_active(false);
    world.destroy(doomed->object());
    frames(20);
    auto lines = take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "sleeper:ping"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "doomed:ping"), lines.end());
    EXPECT_FALSE(doomed->is_invoking("ping"));
}

TEST_F(Calls, CancelOneMethodOrAll) {
    Recorder* a = rec("a");
    world.begin();
    a->invoke("ping", 0.1f);
    a->invoke("tick", 0.1f);
    a->cancel_invoke("ping");
    EXPECT_FALSE(a->is_invoking("ping"));
    EXPECT_TRUE(a->is_invoking("tick"));
    frames(10);
    // The first three lines are still here because nothing was read since the Recorder was made.
    // Ten frames are 0.17 s, past the due time of both calls, so the absent ping was really
    // cancelled.
    EXPECT_EQ(take_of("a"), (Lines{"a:create", "a:enable", "a:start", "a:tick"}));

    a->invoke("ping", 0.1f);
    a->invoke_repeating("tick", 0.1f, 0.1f);
    // Without a name it drops every pending call of this script, the single one and the repeating
    // one alike.
    a->cancel_invoke();
    frames(30);
    EXPECT_EQ(take_of("a"), Lines{});
}

TEST_F(Calls, RepeatingCallKeepsItsPeriodUntilCancelled) {
    Recorder* a = rec("a");
    world.begin();
    a->invoke_repeating("tick", 0.5f, 0.25f);
    frames(60);  // 1 s: ticks at 0.5, 0.75 and 1.0 (the last lands on the next frame)
    int ticks = 0;
    for (auto& l : take()) ticks += l == "a:tick";
    EXPECT_EQ(ticks, 2);
    frames(1);
    EXPECT_EQ(take_of("a"), Lines{"a:tick"});

    a->cancel_invoke("tick");
    frames(60);
    EXPECT_EQ(take_of("a"), Lines{});
}

TEST_F(Calls, DueCallsRunInTimeOrderThenInTheOrderScheduled) {
    Recorder* a = rec("a");
    Recorder* b = rec("b");
    world.begin();
    frames(1);
    take();
    // Scheduled first but due later than a's ping. It ties with a's tick at 0.2 s and still runs
    // before it, although a was created before b, so scheduling order decides and not object
    // order.
    b->invoke("ping", 0.2f);
    a->invoke("ping", 0.1f);
    a->invoke("tick", 0.2f);
    frames(20);
    Lines calls;
    for (auto& l : take())
        if (l.find("update") == std::string::npos) calls.push_back(l);
    EXPECT_EQ(calls, (Lines{"a:ping", "b:ping", "a:tick"}));
}

TEST_F(Calls, UnknownMethodIsLoggedAndNothingIsScheduled) {
    Recorder* a = rec("a");
    world.begin();
    a->invoke("no_such_fun", 0.1f);
    EXPECT_FALSE(a->is_invoking("no_such_fun"));
    // The log names the method, the script type and the object, which is enough to find the wrong
    // call.
    EXPECT_TRUE(logged("no method \"no_such_fun\""));
    EXPECT_TRUE(logged("Recorder on \"a\""));
}

// --- routines ------------------------------------------------------------------------

eng::Routine waits(Recorder* r, bool* flag) {
    // Each note marks one resume point, so the test can tell which wait has ended. The flag is
    // read through a pointer while the routine waits, so the caller's variable must live that
    // long.
    r->note("r:begin");
    co_await eng::next_frame();
    r->note("r:next frame");
    co_await eng::wait_seconds(0.5);
    r->note("r:half second");
    co_await eng::wait_until([flag] { return *flag; });
    r->note("r:flag");
}

TEST_F(Calls, RoutineWaitsForFramesSecondsAndConditions) {
    Recorder* a = rec("a");
    world.begin();
    frames(1);
    take();
    bool flag = false;
    a->start_routine(waits(a, &flag));
    frames(1);
    EXPECT_EQ(take_of("a"), Lines{"a:r:begin"});
    frames(1);
    EXPECT_EQ(take_of("a"), Lines{"a:r:next frame"});
    EXPECT_EQ(until("a:r:half second"), 30);
    // The condition is still false, so five more frames must not resume the routine.
    frames(5);
    EXPECT_EQ(take_of("a"), Lines{});
    flag = true;
    frames(1);
    EXPECT_EQ(take_of("a"), Lines{"a:r:flag"});
}

// Has no end of its own and notes once per resume, so silence in the record means the engine has
// stopped it.
eng::Routine forever(Recorder* r) {
    for (;;) {
        r->note("r:tick");
        co_await eng::next_frame();
    }
}

TEST_F(Calls, RoutineEndsWhenItsObjectIsDeactivatedOrDestroyed) {
    Recorder* a = rec("a");
    Recorder* b = rec("b");
    world.begin();
    a->start_routine(forever(a));
    b->start_routine(forever(b));
    frames(2);
    take();
    a->object()->set_active(false);
    world.destroy(b->object());
    frames(1);
    // Throws away the disable and destroy lines, so the next check sees only what still runs.
    take();
    frames(3);
    EXPECT_EQ(take(), Lines{});
    a->object()->set_active(true);  // does not come back by itself
    frames(2);
    EXPECT_EQ(take_of("a"), (Lines{"a:enable"}));
}

eng::Routine switch_off_self(Recorder* r) {
    co_await eng::next_frame();
    // Deactivation ends the routine only at its next wait. The body keeps running up to that
    // co_await, so the following note is still recorded, and the last one is not.
    r->object()->set_active(false);  // ends this very routine
    r->note("r:after switch-off");
    co_await eng::next_frame();
    r->note("r:never");
}

TEST_F(Calls, RoutineMaySwitchOffItsOwnObject) {
    Recorder* a = rec("a");
    world.begin();
    a->start_routine(switch_off_self(a));
    frames(5);
    EXPECT_EQ(take_of("a"), (Lines{"a:create", "a:enable", "a:start", "a:disable", "a:r:after switch-off"}));
}

TEST_F(Calls, RoutineCannotStartOnAnInactiveObject) {
    Recorder* a = rec("a");
    a->object()->set_active(false);
    world.begin();
    a->start_routine(forever(a));
    frames(2);
    // Empty even without filtering updates: an object inactive since before begin() gets no
    // create, enable or start either.
    EXPECT_EQ(take(), Lines{});
    EXPECT_TRUE(logged("routine cannot start"));
}

}  // namespace
}  // namespace core_test
