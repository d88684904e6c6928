// Script lifecycle: creation, activation, first-frame work, per-frame work
// and destruction at the end of the frame.
#include "core_fixture.h"

namespace core_test {
namespace {

using Lines = std::vector<std::string>;

// Work is done in passes over all objects: begin() runs every create before the first enable, and
// a frame runs every start before the first update. A script can therefore rely on others being
// created when it is enabled. The inactive c takes part in none of it.
TEST_F(CoreTest, CreationOfAllActiveObjectsPrecedesActivationAndFirstFrames) {
    rec("a");
    rec("b");
    Recorder* c = rec("c");
    c->object()->set_active(false);
    world.begin();
    EXPECT_EQ(take(), (Lines{"a:create", "b:create", "a:enable", "b:enable"}));
    frames(1);
    EXPECT_EQ(take(), (Lines{"a:start", "b:start", "a:update", "b:update"}));
    frames(1);
    EXPECT_EQ(take(), (Lines{"a:update", "b:update"}));
}

TEST_F(CoreTest, ActivationWorkRunsInsideSetActiveAndStartWaitsForTheNextFrame) {
    Recorder* a = rec("a");
    Recorder* room = rec("room");
    room->object()->set_active(false);
    world.begin();
    frames(1);
    take();

    a->when_update = [&] {
        // Runs in the middle of a's update, so the recorded order shows whether the activation is
        // finished before set_active() returns.
        room->object()->set_active(true);
        a->note("after set_active");
        a->when_update = nullptr;
    };
    frames(1);
    // The room's creation and activation are done before the caller's next line;
    // its first-frame work comes at the start of the next frame, before its update.
    EXPECT_EQ(take(), (Lines{"a:update", "room:create", "room:enable", "a:after set_active"}));
    frames(1);
    // The room starts ahead of a's update although a comes first in the hierarchy, because starts
    // are a pass of their own.
    EXPECT_EQ(take(), (Lines{"room:start", "a:update", "room:update"}));

    room->object()->set_active(false);
    EXPECT_EQ(take(), (Lines{"room:disable"}));
    room->object()->set_active(true);
    frames(1);
    // Creation and first-frame work happen once only.
    EXPECT_EQ(take(), (Lines{"room:enable", "a:update", "room:update"}));
}

TEST_F(CoreTest, ChildrenFollowTheirParentAndKeepTheirOwnFlag) {
    Recorder* parent = rec("parent");
    Recorder* child = rec("child", parent->object());
    Recorder* off = rec("off", parent->object());
    off->object()->set_active(false);
    parent->object()->set_active(false);
    world.begin();
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(child->object()->active_in_hierarchy());
    // The child's own flag stays on; only the combined state, which also counts the parents, is
    // off.
    EXPECT_TRUE(child->object()->active_self());

    parent->object()->set_active(true);
    // Here each object is created and enabled before its child is reached, unlike begin(), which
    // finishes all creates first.
    EXPECT_EQ(take(), (Lines{"parent:create", "parent:enable", "child:create", "child:enable"}));
    EXPECT_FALSE(off->object()->active_in_hierarchy());
    parent->object()->set_active(false);
    EXPECT_EQ(take(), (Lines{"parent:disable", "child:disable"}));
}

TEST_F(CoreTest, ObjectInactiveBeforeItsFirstFrameStartsWhenActivatedAgain) {
    Recorder* a = rec("a");
    world.begin();
    a->object()->set_active(false);  // before the first frame could start it
    frames(2);
    // Create and enable ran in begin(), but two frames pass without a start, so the start remains
    // owed until the object is active again.
    EXPECT_EQ(take(), (Lines{"a:create", "a:enable", "a:disable"}));
    a->object()->set_active(true);
    frames(1);
    EXPECT_EQ(take(), (Lines{"a:enable", "a:start", "a:update"}));
}

TEST_F(CoreTest, ScriptAddedToAnActiveObjectAfterBeginIsCreatedAtOnce) {
    world.begin();
    eng::Object* o = world.create("late");
    // Both events run inside add(), so a when_create or when_enable hook set on the returned
    // script would come too late for them.
    o->add<Recorder>();
    EXPECT_EQ(take(), (Lines{"late:create", "late:enable"}));
    frames(1);
    EXPECT_EQ(take(), (Lines{"late:start", "late:update"}));
}

TEST_F(CoreTest, DestructionHappensAtTheEndOfTheFrame) {
    Recorder* a = rec("a");
    Recorder* victim = rec("victim");
    Recorder* child = rec("child", victim->object());
    Recorder* never = rec("never", victim->object());
    // Never active, so it was never created. It dies with its parent but records neither disable
    // nor destroy.
    never->object()->set_active(false);
    world.begin();
    frames(1);
    take();

    a->when_update = [&] {
        world.destroy(victim->object());
        a->note(victim->object()->alive() ? "still alive" : "gone");
        a->when_update = nullptr;
    };
    frames(1);
    // Destroyed objects still get their update in this frame. At its end the whole subtree is
    // disabled first and only then destroyed, parent before child in both passes.
    EXPECT_EQ(take(), (Lines{"a:update", "a:still alive", "victim:update", "child:update", "victim:disable",
                             "child:disable", "victim:destroy", "child:destroy"}));
    EXPECT_FALSE(victim->object()->alive());
    EXPECT_FALSE(child->object()->alive());
    EXPECT_FALSE(never->object()->alive());
    EXPECT_EQ(world.find("victim"), nullptr);
    // Only a is left; the children never counted as roots.
    EXPECT_EQ(world.roots().size(), 1u);
    frames(1);
    EXPECT_EQ(take(), (Lines{"a:update"}));
    // A pointer held by a script stays safe to test and to switch.
    victim->object()->set_active(true);
    frames(1);
    EXPECT_EQ(take(), (Lines{"a:update"}));
}

TEST_F(CoreTest, ReparentingUnderAnInactiveParentDeactivates) {
    Recorder* a = rec("a");
    eng::Object* box = world.create("box");
    box->set_active(false);
    world.begin();
    take();
    // The change of state happens inside set_parent(), without a frame. A null parent, used
    // further down, makes the object a root again and so reactivates it.
    a->object()->set_parent(box);
    EXPECT_EQ(take(), (Lines{"a:disable"}));
    EXPECT_EQ(a->object()->path(), "box/a");
    a->object()->set_parent(nullptr);
    EXPECT_EQ(take(), (Lines{"a:enable"}));
}

TEST_F(CoreTest, StaticsArePerWorld) {
    world.statics<Events>().lines.push_back("x");
    eng::Services other_services;
    other_services.log.sink = nullptr;
    // Shares the registry but not the statics: the line added to the first world must not show up
    // here. Its services are declared first so that they outlive it.
    eng::World other(other_services, registry);
    EXPECT_TRUE(other.statics<Events>().lines.empty());
    EXPECT_EQ(world.statics<Events>().lines.size(), 1u);
}

}  // namespace
}  // namespace core_test
