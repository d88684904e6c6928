// The keyboard focus: which objects it lands on, the Tab order and the
// arrows, a view opening over it and closing, Enter as a click, a pick-up
// and drop as a drag, Backspace, and the pointer hiding the outline.
#include <algorithm>
#include <map>
#include <set>

#include "core_fixture.h"

namespace core_test {
namespace {

using Lines = std::vector<std::string>;

// A room of five things in two rows, a bar row below, one thing off the
// screen, one under a lid no press acts on, and a view (a backdrop and two
// pieces) that opens over all of it. 100 pixels to a unit, y up.
class Focus : public CoreTest {
protected:
    void SetUp() override {
        for (auto [name, at] : std::vector<std::pair<std::string, eng::Vec2>>{{"a", {-4, 2}},
                                                                              {"b", {0, 2}},
                                                                              {"c", {4, 2}},
                                                                              {"d", {-4, 0}},
                                                                              {"e", {1, 0}},
                                                                              {"bar1", {-2, -3}},
                                                                              {"bar2", {2, -3}},
                                                                              {"item", {5, -3}},
                                                                              {"far", {10, 0}},
                                                                              {"covered", {4, 0}}})
            thing(name, at, 0);
        eng::Object* lid = box("lid", {4, 0});
        lid->sprite = std::make_unique<eng::Sprite>();
        lid->sprite->sorting_order = 3;
        view = world.create("view");
        eng::Object* bg = box("bg", {0, 0}, {12.8f, 7.2f}, view);
        bg->sprite = std::make_unique<eng::Sprite>();
        bg->sprite->sorting_order = 10;
        thing("p1", {-1, 1}, 11, view);
        thing("p2", {1, 1}, 11, view);
        view->set_active(false);
        rules.kind = [](const eng::Object& o) {
            eng::FocusKind k;
            if (o.scripts().empty() && !o.button) return k;
            k.group = o.name.rfind("bar", 0) == 0 || o.name == "item" ? 1 : 0;
            k.drag = o.name == "item";
            return k;
        };
        rules.back = [this] { return world.find("c"); };
        world.set_focus_rules(rules);
        world.begin();
        frames(1);
        take();
    }
    eng::Object* thing(const std::string& name, eng::Vec2 at, int order, eng::Object* parent = nullptr) {
        eng::Object* o = box(name, at, {1, 1}, parent);
        o->sprite = std::make_unique<eng::Sprite>();
        o->sprite->sorting_order = order;
        o->add<Recorder>();
        return o;
    }
    // A key and the frames it plays.
    void key(eng::Key k) {
        world.press_key(k);
        frames(1);
        for (int i = 0; i < 30 && world.focus_busy(); ++i) frames(1);
    }
    std::string focused() const { return world.focused() ? world.focused()->name : "none"; }
    // Tab until the focus is on `name`.
    void focus_on(const std::string& name) {
        for (int i = 0; i < 20 && !(focused() == name && world.focus_shown()); ++i) key(eng::Key::Tab);
        ASSERT_EQ(focused(), name);
    }
    Lines names(const std::vector<eng::Object*>& objects) const {
        Lines out;
        for (const eng::Object* o : objects) out.push_back(o->name);
        return out;
    }
    Lines pointer_events() {
        Lines out;
        for (auto& l : take())
            if (l.find(":update") == std::string::npos && l.find(":enter") == std::string::npos &&
                l.find(":exit") == std::string::npos)
                out.push_back(l);
        return out;
    }
    eng::Object* view = nullptr;
    eng::FocusRules rules;
};

TEST_F(Focus, TabWalksEveryTargetInReadingOrderAndWrapsBothWays) {
    const Lines order{"a", "b", "c", "d", "e", "bar1", "bar2", "item"};
    EXPECT_EQ(names(world.focus_targets()), order);
    EXPECT_EQ(focused(), "none");
    Lines seen;
    for (size_t i = 0; i < order.size() + 1; ++i) {
        key(eng::Key::Tab);
        seen.push_back(focused());
    }
    Lines forward = order;
    forward.push_back("a");  // round again
    EXPECT_EQ(seen, forward);
    key(eng::Key::ShiftTab);
    EXPECT_EQ(focused(), "item");
    key(eng::Key::ShiftTab);
    EXPECT_EQ(focused(), "bar2");
    // Off the screen, under the lid, the lid (nothing acts on it), the closed view: never.
    for (const char* never : {"far", "covered", "lid", "p1", "p2", "bg"})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), never), 0) << never;
}

TEST_F(Focus, ArrowsGoToTheNearestTargetInTheirDirectionAndReachEveryOne) {
    struct Case {
        const char* from;
        eng::Key key;
        const char* to;
    };
    const Case cases[] = {
        {"a", eng::Key::Right, "b"},
        {"b", eng::Key::Right, "c"},
        {"c", eng::Key::Right, "c"},  // nothing further right: stays
        {"a", eng::Key::Down, "d"},
        {"b", eng::Key::Down, "e"},  // within 45 degrees before the nearer d
        {"e", eng::Key::Up, "b"},
        {"d", eng::Key::Right, "e"},
        {"e", eng::Key::Left, "d"},
        {"e", eng::Key::Down, "bar2"},
        {"c", eng::Key::Down, "item"},  // past the covered one
        {"item", eng::Key::Left, "bar2"},
        {"a", eng::Key::Up, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        focus_on(c.from);
        key(c.key);
        EXPECT_EQ(focused(), c.to);
    }
    // Every target reaches every other by the arrows alone (a gamepad's d-pad).
    const Lines all = names(world.focus_targets());
    std::map<std::string, std::set<std::string>> next;
    for (const std::string& from : all)
        for (eng::Key k : {eng::Key::Left, eng::Key::Right, eng::Key::Up, eng::Key::Down}) {
            focus_on(from);
            key(k);
            next[from].insert(focused());
        }
    for (const std::string& start : all) {
        std::set<std::string> reached{start};
        std::vector<std::string> todo{start};
        while (!todo.empty()) {
            std::string at = todo.back();
            todo.pop_back();
            for (const std::string& n : next[at])
                if (reached.insert(n).second) todo.push_back(n);
        }
        EXPECT_EQ(reached.size(), all.size()) << "from " << start;
    }
}

TEST_F(Focus, AViewTakesTheFocusOnItsFirstPieceAndGivesItBackWhenItCloses) {
    focus_on("e");
    view->set_active(true);
    frames(1);
    EXPECT_EQ(focused(), "p1");
    // Only the view's pieces: the room and the bar lie under its backdrop.
    EXPECT_EQ(names(world.focus_targets()), (Lines{"p1", "p2"}));
    key(eng::Key::Tab);
    EXPECT_EQ(focused(), "p2");
    key(eng::Key::Tab);
    EXPECT_EQ(focused(), "p1");
    view->set_active(false);
    frames(1);
    EXPECT_EQ(focused(), "e");
}

TEST_F(Focus, AViewComingInKeepsTheFocusOnItsFirstPieceOrItsFirstThingToMove) {
    rules.view = [this] { return view->active_in_hierarchy() ? view : nullptr; };
    world.set_focus_rules(rules);
    focus_on("e");
    // Its pieces show one after the other: the first in reading order ends with it.
    view->find("p1")->set_active(false);
    view->set_active(true);
    frames(1);
    EXPECT_EQ(focused(), "p2");
    view->find("p1")->set_active(true);
    frames(1);
    EXPECT_EQ(focused(), "p1");
    view->set_active(false);
    frames(1);
    EXPECT_EQ(focused(), "e");
    // With a thing to move in it, it opens on that; a key then moves the focus freely.
    auto kind = rules.kind;
    rules.kind = [kind](const eng::Object& o) {
        eng::FocusKind k = kind(o);
        k.drag = k.drag || o.name == "p2";
        return k;
    };
    world.set_focus_rules(rules);
    view->set_active(true);
    frames(2);
    EXPECT_EQ(focused(), "p2");
    key(eng::Key::Tab);
    frames(5);
    EXPECT_EQ(focused(), "p1");
    view->set_active(false);
    frames(1);
    EXPECT_EQ(focused(), "e");
}

TEST_F(Focus, AViewSlidingInOverTheFocusGivesItBackToTheThingThatHadItFirst) {
    focus_on("e");
    // The view's edge covers e first (the focus falls back to a), then all of it.
    eng::Object* edge = box("edge", {1, 0}, {2, 2});
    edge->sprite = std::make_unique<eng::Sprite>();
    edge->sprite->sorting_order = 10;
    frames(1);
    EXPECT_EQ(focused(), "a");
    view->set_active(true);
    frames(1);
    EXPECT_EQ(focused(), "p1");
    view->set_active(false);
    edge->set_active(false);
    frames(1);
    EXPECT_EQ(focused(), "e");
}

TEST_F(Focus, AViewOpenedAgainKeepsTheOpenerRememberedAboveWhatItHadBefore) {
    // The view had the focus first with nothing under it to give it back to.
    view->set_active(true);
    frames(1);
    key(eng::Key::Tab);
    EXPECT_EQ(focused(), "p1");
    view->set_active(false);
    frames(1);
    focus_on("e");
    // Opened again over e: its piece comes back from before, e stays remembered.
    view->set_active(true);
    frames(1);
    EXPECT_EQ(focused(), "p1");
    view->set_active(false);
    frames(1);
    EXPECT_EQ(focused(), "e");
}

TEST_F(Focus, AnArrowTheRulesTakePressesTheirThingAndHandsTheFocusOn) {
    // Right presses c and hands the focus to "far" (off the screen until it moves in).
    rules.arrow = [this](eng::Key k, const eng::Object*) {
        eng::FocusArrow a;
        if (k != eng::Key::Right) return a;
        a.taken = true;
        a.press = world.find("c");
        a.focus = world.find("far");
        return a;
    };
    world.set_focus_rules(rules);
    focus_on("a");
    take();
    key(eng::Key::Right);
    EXPECT_EQ(pointer_events(), (Lines{"c:press", "c:release"}));
    EXPECT_EQ(focused(), "a");
    world.find("far")->local_position = {5, 2, 0};
    frames(1);
    EXPECT_EQ(focused(), "far");
    // An arrow they leave moves the focus as ever.
    key(eng::Key::Left);
    EXPECT_EQ(focused(), "c");
    // A key pressed before the handed-on thing shows up chooses anew.
    world.find("far")->local_position = {10, 0, 0};
    key(eng::Key::Right);
    key(eng::Key::Tab);
    world.find("far")->local_position = {5, 2, 0};
    frames(2);
    EXPECT_NE(focused(), "far");
}

TEST_F(Focus, EnterPressesTheFocusedThingAsAClickDoes) {
    eng::Object* handler = world.create("handler");
    handler->add<Recorder>();
    eng::Object* e = world.find("e");
    e->button = std::make_unique<eng::Button>();
    e->button->on_click.push_back({handler, "Recorder", "click_fun"});
    frames(1);
    focus_on("e");
    take();
    key(eng::Key::Enter);
    EXPECT_EQ(pointer_events(), (Lines{"e:press", "e:release", "handler:click"}));
    // Where a click on it would have pressed.
    EXPECT_NEAR(world.pointer().world.x, 1, 1e-4);
    EXPECT_NEAR(world.pointer().world.y, 0, 1e-4);
}

TEST_F(Focus, EnterPicksUpADraggedThingAndTheNextEnterDropsItByADrag) {
    focus_on("item");
    take();
    key(eng::Key::Enter);
    EXPECT_EQ(world.focus_held(), world.find("item"));
    EXPECT_EQ(pointer_events(), Lines{});  // nothing moves until the drop
    focus_on("d");
    key(eng::Key::Enter);
    EXPECT_EQ(world.focus_held(), nullptr);
    Lines got = pointer_events();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front(), "item:press");
    EXPECT_EQ(got.back(), "item:release");
    EXPECT_EQ(std::count(got.begin(), got.end(), "item:drag"), 10);
    EXPECT_NEAR(world.pointer().world.x, -4, 1e-4);  // let go over d
    EXPECT_NEAR(world.pointer().world.y, 0, 1e-4);

    // Backspace puts a held thing back; Enter on the held thing clicks it.
    focus_on("item");
    key(eng::Key::Enter);
    key(eng::Key::Backspace);
    EXPECT_EQ(world.focus_held(), nullptr);
    key(eng::Key::Enter);
    key(eng::Key::Enter);
    EXPECT_EQ(world.focus_held(), nullptr);
    EXPECT_EQ(pointer_events(), (Lines{"item:press", "item:release"}));
}

TEST_F(Focus, BackspaceWithNothingHeldPressesWhatTheRulesName) {
    focus_on("a");
    take();
    key(eng::Key::Backspace);
    EXPECT_EQ(pointer_events(), (Lines{"c:press", "c:release"}));
}

TEST_F(Focus, APointerMoveHidesTheOutlineAndTheNextKeyOnlyShowsIt) {
    auto outline_quads = [&] {
        eng::DrawList list;
        world.build_draw_list(list);
        return std::count_if(list.items.begin(), list.items.end(),
                             [](const eng::DrawItem& d) { return d.overlay && d.image == -1; });
    };
    focus_on("b");
    EXPECT_EQ(outline_quads(), 4);
    world.set_pointer({10, 10}, false);
    frames(1);
    EXPECT_FALSE(world.focus_shown());
    EXPECT_EQ(outline_quads(), 0);
    world.set_pointer({10, 10}, false);  // the same place again is no move
    key(eng::Key::Tab);
    EXPECT_TRUE(world.focus_shown());
    EXPECT_EQ(focused(), "b");
    key(eng::Key::Tab);
    EXPECT_EQ(focused(), "c");
}

}  // namespace
}  // namespace core_test
