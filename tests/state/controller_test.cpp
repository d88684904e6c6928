// The controller's services: slot looks, the range check of uses, the test
// panel, effects, the input gate and the back key.
#include <set>
#include "game_fixture.h"

#include "state/Custom_Script.h"

namespace {

// Starts games and calls the controller's services directly, then compares its fields with the
// scene, the log and what the headless backend recorded. Nearly every test builds its own data
// folder and game, so no progress passes between them, and runs at least one frame first because
// the controller sets itself up there. Delayed work, such as shaking or reopening the gate, is
// checked by advancing game time part of the way and then past the end. The last test needs no
// game, as it calls the number parsers alone.
TEST(Controller, OverManyStartsEverySlotLookIsChosenForMarkerAndTemplate) {
    std::set<int> looks;
    // Stops as soon as all six looks have turned up. Sixty seeds are the limit, and a look that
    // none of them gives fails the final size check.
    for (uint32_t seed = 1; seed <= 60 && looks.size() < 6; ++seed) {
        // Declared before the game so that it is destroyed after it; a new folder each round also
        // keeps an earlier round's save from being loaded.
        DataFolder dir;
        Game game(dir.path, eng::PlatformKind::Desktop, seed);
        game.frames(1);
        Global& g = game.g();
        ASSERT_GE(g.box_look, 1);
        ASSERT_LE(g.box_look, 6);
        looks.insert(g.box_look);
        const std::string& image = g.Custom_Script->box_sprite(g.box_look);
        // The marker in the scene and the template for slots must both carry the image of the one
        // look chosen.
        EXPECT_EQ(game.find("Canvas/Box")->image->image, image);
        ASSERT_NE(g.iBox, nullptr);
        EXPECT_EQ(g.iBox->image->image, image);
    }
    EXPECT_EQ(looks.size(), 6u);
}

TEST(Controller, StartRecordsTheEntryPointAndHidesIt) {
    DataFolder dir;
    Game game(dir.path);
    // Read before the first frame, since that frame records the position and hides the object.
    eng::Vec3 where = game.find("Canvas/Box")->local_position;
    game.frames(1);
    EXPECT_EQ(game.g().ibox_pos, where);
    EXPECT_FALSE(game.find("Canvas/Box")->active_self());
    EXPECT_EQ(game.world->canvas_scaler().canvas, game.find("Canvas"));
    EXPECT_EQ(game.world->canvas_scaler().match, 0.0f);
}

// The check holds when each flag from first to first + count - 1 is set. With 5 and 3 it needs 5,
// 6 and 7, so {5, 7} fails for want of 6 and {6, 7, 8} for want of 5. A count of zero or below
// asks for nothing and holds. Ranges that run past the last flag, 104, are false: 104 with count 2
// reaches 105, and 200 lies wholly outside.
TEST(Controller, ConditionCheckCountsARangeOfUses) {
    DataFolder dir;
    Game game(dir.path);
    game.frames(1);
    Global& g = game.g();
    struct Case {
        std::vector<int> made;
        int first, count;
        bool expected;
    };
    for (const Case& c : {Case{{5, 6, 7}, 5, 3, true}, Case{{5, 7}, 5, 3, false},
                          Case{{6, 7, 8}, 5, 3, false}, Case{{}, 5, 0, true}, Case{{}, 5, -2, true},
                          Case{{104}, 104, 1, true}, Case{{104}, 104, 2, false}, Case{{}, 200, 1, false}}) {
        // Cleared for each case, or flags set by an earlier row could make a later one pass.
        g.hit_arr = fresh_flags();
        for (int i : c.made) set_flag(g.hit_arr, i);
        EXPECT_EQ(g.condition_check(c.first, c.count), c.expected) << c.first << "," << c.count;
    }
}

TEST(Controller, TheTestPanelShowsZoomOrRoomClues) {
    DataFolder dir;
    Game game(dir.path, PlayOptions().with_test_mode());
    game.frames(1);
    Global& g = game.g();
    // Looks the part up anew at each call, so it reads the text as the latest test_fun left it.
    auto text = [&](const char* part) { return g.testing_mc->find(part)->text->text; };
    g.zoom = true;
    // In a zoom view the four arguments fill four separate lines: view, clue state, items to
    // remove and hint.
    g.test_fun("4", true, "7,8", 12);
    EXPECT_TRUE(g.testing_mc->active_self());
    EXPECT_TRUE(g.testing_mc->find("view")->active_self());
    EXPECT_EQ(text("zoom"), "Zoom-4");
    EXPECT_EQ(text("clue"), "Clue-True");
    EXPECT_EQ(text("i_remove"), "Remove-7,8");
    EXPECT_EQ(text("hint"), "Hint-12");
    g.zoom = false;
    // In a room the first argument moves to the clue line as the list of hints showing. The other
    // lines must be emptied, or they would still show the zoom view's values from the call before.
    g.test_fun("3,5", false, "0", 0);
    EXPECT_FALSE(g.testing_mc->find("view")->active_self());
    EXPECT_EQ(text("zoom"), "");
    EXPECT_EQ(text("i_remove"), "");
    EXPECT_EQ(text("hint"), "");
    EXPECT_EQ(text("clue"), "Hint Showing-3,5");
    // Switched off for the rest of the run: the panel and the button go.
    game.find("Canvas/Title/Test_Btn")->set_active(true);
    g.testing_disable();
    EXPECT_FALSE(g.testing);
    EXPECT_FALSE(g.testing_mc->active_self());
    EXPECT_FALSE(game.find("Canvas/Title/Test_Btn")->active_self());
    // With testing off, a later call must not bring the panel back.
    g.test_fun("1", true, "", 1);
    EXPECT_FALSE(g.testing_mc->active_self());
}

TEST(Controller, TheShippedSceneStartsWithTestModeOff) {
    DataFolder dir;
    Game game(dir.path);
    game.frames(2);
    EXPECT_FALSE(game.g().testing);
    EXPECT_FALSE(game.active("Canvas/Title/Test_Btn"));
}

TEST(Controller, OnlyTestModeShowsTheRoomCluesOverTheRooms) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "test mode" : "shipped");
        DataFolder dir;
        // The same steps run with the mode off and on, so the panel's state is expected to equal
        // the flag in both rooms.
        Game game(dir.path, PlayOptions().with_test_mode(on));
        game.start_new_game();
        ASSERT_TRUE(game.active("Canvas/Bg1"));
        EXPECT_EQ(game.active("Canvas/Test_Panel"), on);
        game.click("Canvas/inventory/right_arw");
        // Gives the room change time to finish; the assert after it makes sure room 1 has really
        // been left before the panel is checked again.
        game.wait(0.5);
        ASSERT_FALSE(game.active("Canvas/Bg1"));
        EXPECT_EQ(game.active("Canvas/Test_Panel"), on);
    }
}

TEST(Controller, TheTestButtonOfTheTitleEndsTestMode) {
    DataFolder dir;
    Game game(dir.path, PlayOptions().with_test_mode());
    game.frames(2);
    ASSERT_TRUE(game.g().testing);
    ASSERT_TRUE(game.active("Canvas/Title/Test_Btn"));
    game.click("Canvas/Title/Test_Btn");
    EXPECT_FALSE(game.g().testing);
    EXPECT_FALSE(game.active("Canvas/Title/Test_Btn"));
}

TEST(Controller, ShakeReturnsTheCanvasToItsPlaceAndVibrates) {
    DataFolder dir;
    Game game(dir.path);
    game.frames(1);
    Global& g = game.g();
    eng::Vec3 home = g.Canvas->local_position;
    g.shake_effect();
    // The second shake begins 0.2 s into the first, when the canvas may be off its place. It must
    // not take that shifted position as home.
    game.wait(0.2);
    g.shake_effect();  // a second shake before the first ends
    EXPECT_EQ(game.recorded().vibrations, 2);
    game.wait(0.25);
    // At 0.2 + 0.25 = 0.45 s the second shake is still running, and 0.4 s later the canvas must be
    // back exactly, with no drift left over.
    EXPECT_NE(g.Canvas->local_position, home);
    game.wait(0.4);
    EXPECT_EQ(g.Canvas->local_position, home);
}

TEST(Controller, TheOpenEffectPlaysWhereTheNodeIs) {
    DataFolder dir;
    Game game(dir.path);
    game.frames(1);
    Global& g = game.g();
    eng::Object* node = game.world->create("door", g.Canvas);
    node->local_position = {200, -100, 0};
    game.frames(1);
    eng::Object* eff = g.Custom_Script->open_eff;
    int plays = eff->particles->plays;
    g.open_eff_fun(node);
    EXPECT_EQ(eff->particles->plays, plays + 1);
    // Compared in world space, because the effect and the node need not share a parent and their
    // local positions could differ.
    eng::Vec3 a = eff->world_position(), b = node->world_position();
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
}

TEST(Controller, ReopeningTheGateHidesTheBlur) {
    DataFolder dir;
    Game game(dir.path);
    game.frames(1);
    Global& g = game.g();
    game.find("Canvas/blur_mc")->set_active(true);
    g.mouse_enabled = false;
    // The call is scheduled by name with a delay of 0.2 s: still closed at 0.1 s, open at 0.25 s.
    g.invoke("mouse_enab_fun", 0.2f);
    game.wait(0.1);
    EXPECT_FALSE(g.mouse_enabled);
    game.wait(0.15);
    EXPECT_TRUE(g.mouse_enabled);
    EXPECT_FALSE(game.find("Canvas/blur_mc")->active_self());
    g.i_box_move = false;
    g.i_box_move_enab_fun();
    EXPECT_TRUE(g.i_box_move);
    EXPECT_FALSE(g.ibox_moving);
}

TEST(Controller, TheBackKeyAsksWhetherToQuit) {
    struct Case {
        const char* answer;
        bool quits;
        const char* logged;
    };
    for (Case c : {Case{"No", false, "No Button pressed"}, Case{"", false, "Later Button pressed"},
                   Case{"Yes", true, "Yes Button pressed"}}) {
        SCOPED_TRACE(c.answer);
        DataFolder dir;
        Game game(dir.path);
        game.frames(2);
        // The answer is queued before the key press, so the dialog finds it waiting when it opens.
        game.services.dialogs->scripted_answers.push_back(c.answer);
        game.world->press_key(eng::Key::Escape);
        game.frames(3);
        EXPECT_TRUE(game.logged(c.logged));
        // Quitting is only recorded as a request here, so the game goes on running and the title
        // can still be checked even after Yes.
        EXPECT_EQ(game.services.quit_requested, c.quits);
        EXPECT_TRUE(game.active("Canvas/Title"));
    }
}

TEST(Controller, ParsersSkipWhatIsNotANumber) {
    std::vector<std::string> bad;
    // Spaces around numbers are ignored. The empty piece between two commas is skipped without a
    // report, while x is skipped and handed back in bad.
    EXPECT_EQ(parse_number_list("3, 4,x,,12 ", &bad), (std::vector<int>{3, 4, 12}));
    EXPECT_EQ(bad, (std::vector<std::string>{"x"}));
    EXPECT_TRUE(parse_number_list("").empty());
    int n = 0;
    // Reading starts after the three letters of the prefix, and the whole rest must be a number:
    // nothing at all, a trailing letter or a value too large for an int is refused.
    EXPECT_TRUE(parse_name_number("obj17", 3, n));
    EXPECT_EQ(n, 17);
    EXPECT_FALSE(parse_name_number("obj", 3, n));
    EXPECT_FALSE(parse_name_number("obj1a", 3, n));
    EXPECT_FALSE(parse_name_number("obj99999999999", 3, n));
}

}  // namespace
