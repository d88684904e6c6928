// Zoom spots (clues, saves, end conditions, the solved look, the ending)
// and doors (sliding, restoring, where they answer).
#include "room_fixture.h"

// Checks zoom spots and doors through what a tap changes: the gate, the saves, the clue and
// progress arrays, and which objects show. A spot opens its view, leaves it through zoom_close or
// through hide_show_fun once the puzzle is solved, and takes its solved look from the progress
// arrays. Tests set those arrays directly in place of solving puzzles. Several waits stop just
// before and just after a moment when something is due, so changing one delay shifts the checks
// after it.
TEST(ZoomSpots, CluesAndSavesOfATapFollowTheGate) {
    Room r([](eng::World& w) { w.find("Canvas/Bg1/zoom1")->get<Zoom_Touch>()->seen_true = "3,4"; });
    r.enter();
    r.g().mouse_enabled = false;
    int saves = r.g().saves_written;
    r.click("Canvas/Bg1/zoom1");
    EXPECT_EQ(r.g().saves_written - saves, 1);  // the save before the checks only
    EXPECT_FALSE(flag(r.g().seen_arr, 3));
    EXPECT_FALSE(r.g().zoom);

    r.g().mouse_enabled = true;
    saves = r.g().saves_written;
    r.click("Canvas/Bg1/zoom1");
    EXPECT_EQ(r.g().saves_written - saves, 3);
    EXPECT_TRUE(flag(r.g().seen_arr, 3) && flag(r.g().seen_arr, 4));
    EXPECT_TRUE(r.g().zoom);
    EXPECT_EQ(r.g().current_zoom, 1);
    EXPECT_TRUE(r.active("Canvas/Zoom/zoom1"));
    EXPECT_TRUE(r.active("Canvas/Zoom/zoom_close"));
    EXPECT_FALSE(r.active("Canvas/Bg1"));
    EXPECT_FALSE(r.active("Canvas/inventory/right_arw"));
    EXPECT_FALSE(r.active("Canvas/Menu"));
    EXPECT_FLOAT_EQ(r.find("Canvas/Zoom/bg")->local_scale.x, 100);
}

TEST(ZoomSpots, EndConditionsExhaustASpotAtTheFirstTapAfterTheyHold) {
    Room r([](eng::World& w) {
        w.find("Canvas/Bg1/zoom1")->get<Zoom_Touch>()->zoom_end_conditions = "obj2,door1";
    });
    r.enter();
    // One flag of the two must not be enough: the list holds only when each of its conditions
    // does.
    r.g().obj_arr[2] = true;  // one of the two
    r.click("Canvas/Bg1/zoom1");
    EXPECT_TRUE(r.g().zoom);
    r.click("Canvas/Zoom/zoom_close");
    r.wait(0.3);
    r.g().door_arr[1] = true;
    // Setting door_arr[1] did nothing by itself. This tap evaluates the list, finds it fulfilled
    // and retires the spot instead of opening it.
    r.click("Canvas/Bg1/zoom1");
    EXPECT_FALSE(r.g().zoom);
    EXPECT_FALSE(r.active("Canvas/Zoom/zoom1"));
    EXPECT_TRUE(r.logged("disabledd"));
    EXPECT_FALSE(r.find("Canvas/Bg1/zoom1")->collider->enabled);
    EXPECT_TRUE(r.find("Canvas/Bg1/zoom1")->get<Zoom_Touch>()->solved_zoom);
}

TEST(ZoomSpots, ConditionListsTable) {
    Room r;
    // Each prefix gets one flag with a different number, so a mix-up of arrays would show: "seen2"
    // fails although obj 2 is set.
    r.enter([](Global& g) { g.obj_arr[2] = g.seen_arr[3] = g.code_arr[4] = g.door_arr[5] = true; });
    struct Case {
        const char* list;
        bool holds;
    } cases[] = {
        {"obj2", true},        {"obj2,seen3,code4,door5", true},
        {"obj2,door6", false}, {"seen2", false},
        {"key2", false},       {"obj", false},
        {"obj2, door5", true}, {"obj200", false},
        {"code4,seen3", true},
    };
    // An unknown prefix (key2), a missing number (obj) and a number out of range (obj200) count as
    // not fulfilled, while a space after the comma is accepted.
    for (auto& c : cases) EXPECT_EQ(conditions_hold(r.g(), c.list), c.holds) << c.list;
    // A spot whose conditions are "0" or "" never stops opening.
    auto* spot = r.find("Canvas/Bg1/zoom1")->get<Zoom_Touch>();
    for (const char* never : {"0", ""}) {
        spot->zoom_end_conditions = never;
        spot->condition_fun();
        EXPECT_FALSE(spot->solved_zoom) << never;
    }
}

TEST(ZoomSpots, ASolvedSpotStartsInItsSolvedLookAndIgnoresTaps) {
    Room r([](eng::World& w) {
        auto* spot = w.find("Canvas/Bg2/zoom2")->get<Zoom_Touch>();
        spot->hide_arr = {w.find("Canvas/Bg2/sign")};
        spot->show_arr = {w.find("Canvas/Bg2/obj6")};
        eng::Object* object = w.create("object", w.find("Canvas/Bg2/zoom2"));
        object->set_active(true);
    });
    // Entry 2 of code_arr belongs to zoom2: the number in the spot's name picks the entry that
    // marks it solved.
    r.enter([](Global& g) { g.code_arr[2] = true; });
    r.click("Canvas/inventory/right_arw");
    // The solved look is applied when the room starts, so room 2 needs its first frame before the
    // checks.
    r.frames(1);
    EXPECT_FALSE(r.active("Canvas/Bg2/zoom2/panel"));
    EXPECT_TRUE(r.active("Canvas/Bg2/zoom2/object"));
    EXPECT_FALSE(r.active("Canvas/Bg2/sign"));
    EXPECT_TRUE(r.active("Canvas/Bg2/obj6"));
    EXPECT_FALSE(r.find("Canvas/Bg2/zoom2")->collider->enabled);
    // This outlasts the pause after the move, so a closed gate cannot be the reason the tap is
    // refused.
    r.wait(0.3);
    // Calling the script directly goes round the disabled collider and shows that the script
    // itself refuses too.
    r.find("Canvas/Bg2/zoom2")->get<Zoom_Touch>()->on_release();
    EXPECT_FALSE(r.g().zoom);
}

TEST(ZoomSpots, TheLastSpotEndsTheGameFiveSecondsAfterItsPuzzle) {
    Room r([](eng::World& w) {
        auto* spot = w.find("Canvas/Bg1/zoom1")->get<Zoom_Touch>();
        // The final size of the char object. The next test sets only this field on the spot and
        // still reaches the ending.
        spot->char_scale = 1.5f;
        spot->hide_show_time = 1;
        spot->hide_arr = {w.find("Canvas/Bg1/sign")};
        eng::Object* ch = w.create("char", w.find("Canvas/Bg1/zoom1"));
        ch->set_active(false);
    });
    r.enter();
    r.click("Canvas/Bg1/zoom1");
    ASSERT_TRUE(r.g().zoom);
    // The view's puzzle is solved: it calls the spot the controller names.
    r.g().code_arr[1] = true;
    r.g().mouse_enabled = false;
    // Global holds the spot whose view is open, so the puzzle needs no path to it. The call closes
    // the view and starts the ending's clock.
    r.g().Zoom_Touch->hide_show_fun();
    EXPECT_TRUE(r.active("Canvas/Bg1"));
    EXPECT_FALSE(r.active("Canvas/Zoom/zoom1"));
    EXPECT_FALSE(r.active("Canvas/Zoom/bg"));
    EXPECT_FALSE(r.find("Canvas/Bg1/zoom1")->collider->enabled);
    EXPECT_FALSE(r.active("Canvas/Bg1/zoom1/panel"));  // no animation: hidden at once
    EXPECT_TRUE(r.active("Canvas/Bg1/sign"));          // the solved look waits for hide_show_time
    // Seconds since hide_show_fun: 1.05 here, just past the hide_show_time of 1.
    r.wait(1.05);
    EXPECT_FALSE(r.active("Canvas/Bg1/sign"));
    // 1.05 + 1.9 = 2.95, still short of the 3 s at which the sound and the graphic come; the next
    // wait takes it to 3.10.
    r.wait(1.9);
    EXPECT_EQ(r.plays("Gameover_snd"), 0);
    r.wait(0.15);
    EXPECT_EQ(r.plays("Gameover_snd"), 1);
    EXPECT_TRUE(r.active("Canvas/complete"));
    EXPECT_TRUE(r.active("Canvas/Bg1/zoom1/char"));
    r.wait(0.6);
    EXPECT_FLOAT_EQ(r.find("Canvas/Bg1/zoom1/char")->local_scale.x, 1.5f);
    // 3.10 + 0.6 + 1.2 = 4.90, so the final page must not be there yet; 0.15 more makes 5.05, past
    // the 5 s.
    r.wait(1.2);
    EXPECT_FALSE(r.active("Canvas/GameComplete"));
    r.wait(0.15);
    EXPECT_TRUE(r.active("Canvas/GameComplete"));
    EXPECT_FALSE(r.active("Canvas/inventory"));
    EXPECT_FALSE(r.active("Canvas/complete"));
    EXPECT_TRUE(r.g().mouse_enabled);
}

TEST(ZoomSpots, TheLastSpotsEndingHoldsInputThoughThePuzzleReopensTheGate) {
    Room r([](eng::World& w) { w.find("Canvas/Bg1/zoom1")->get<Zoom_Touch>()->char_scale = 1.5f; });
    // Item 1 is put in the bar so that the tap on it below has something to open if input were let
    // through.
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 1}); });
    r.click("Canvas/Bg1/zoom1");
    ASSERT_TRUE(r.g().zoom);
    // The puzzle is solved: it closes the view through the spot, then ends
    // its own part by clearing zoom and opening the gate.
    r.g().code_arr[1] = true;
    r.g().mouse_enabled = false;
    r.g().Zoom_Touch->hide_show_fun();
    r.g().zoom = false;
    r.g().mouse_enabled = true;
    // One frame is enough for the running ending to close the gate again after the puzzle opened
    // it.
    r.frames(1);
    EXPECT_FALSE(r.g().mouse_enabled);
    r.click("Canvas/inventory/right_arw");
    r.click(r.item(1));
    r.wait(0.3);
    EXPECT_EQ(r.g().current_bg, 1);
    EXPECT_FALSE(r.g().inner_open);
    // 0.3 + 4.8 = 5.1 s, plus the frames of the taps, which is past the 5 s of the whole ending.
    r.wait(4.8);  // 3 s to the graphic, 2 s more to the page
    EXPECT_TRUE(r.active("Canvas/GameComplete"));
    EXPECT_TRUE(r.g().mouse_enabled);
}

TEST(ZoomSpots, OnAndroidTheBackdropWidthFactorIsTakenOnTheFirstZoomOnly) {
    Room r({}, eng::PlatformKind::Android);
    r.enter();
    r.click("Canvas/Bg1/zoom1");
    eng::Object* bg = r.find("Canvas/Zoom/bg");
    float first = r.world->statics<Zoom_Touch_statics>().zoombg_scaleX;
    EXPECT_FLOAT_EQ(first, 100);  // scale 1 x 100 / (0.01 x 100)
    EXPECT_FLOAT_EQ(bg->local_scale.x, r.g().ss_scale * 100);
    r.click("Canvas/Zoom/zoom_close");
    r.wait(0.3);
    // A wrong width shows whether the factor is measured again: from 7 the same formula would give
    // 700 instead of 100. The second zoom must also write over the 7.
    bg->local_scale.x = 7;
    r.click("Canvas/Bg1/zoom1");
    EXPECT_FLOAT_EQ(r.world->statics<Zoom_Touch_statics>().zoombg_scaleX, first);
    EXPECT_FLOAT_EQ(bg->local_scale.x, r.g().ss_scale * first);
}

TEST(Doors, ASlidingDoorMovesOpensAndIsRestoredAtStartWithoutSound) {
    std::string folder;
    {
        Room r;
        r.enter();
        r.click("Canvas/inventory/right_arw");
        r.wait(0.25);
        r.click("Canvas/inventory/right_arw");
        eng::Object* door = r.find("Canvas/Bg3/door1");
        r.click("Canvas/Bg3/door1");
        EXPECT_TRUE(r.g().door_arr[1]);
        EXPECT_EQ(r.plays("Dooropen_snd"), 1);
        EXPECT_FALSE(door->collider->enabled);
        EXPECT_FALSE(r.active("Canvas/Bg3/pas4"));  // the open look comes after Animation_Time
        // The slide must have ended by 0.42 s, while the open look follows later, by 0.62 s in
        // all.
        r.wait(0.42);
        EXPECT_NEAR(door->local_position.x, 3.95f, 1e-4);
        EXPECT_NEAR(door->local_position.y, 0.3f, 1e-4);
        r.wait(0.2);
        EXPECT_TRUE(r.active("Canvas/Bg3/pas4"));
        // A second tap does nothing more.
        r.click("Canvas/Bg3/door1");
        EXPECT_EQ(r.plays("Dooropen_snd"), 1);
        folder = r.data.path;
        // The copy is made while the first Room still exists, because the folder belongs to that
        // Room and goes with it at the end of this block.
        std::filesystem::copy(folder, folder + "-copy");
    }
    // The data folder is changed before the first frame, so the second game loads the first one's
    // progress.
    Room again([&](eng::World& w) { w.services().data_dir = folder + "-copy"; });
    again.enter();
    again.g().current_bg = 1;
    again.find("Canvas/Bg1")->set_active(false);
    again.g().current_bg = 3;
    // Room 3 is switched on by hand, and a single frame follows. The door must already stand at
    // 3.95, which shows it was put there and did not slide.
    again.find("Canvas/Bg3")->set_active(true);
    again.frames(1);
    EXPECT_TRUE(again.g().door_arr[1]);
    EXPECT_FLOAT_EQ(again.find("Canvas/Bg3/door1")->local_position.x, 3.95f);
    EXPECT_TRUE(again.active("Canvas/Bg3/pas4"));
    EXPECT_FALSE(again.find("Canvas/Bg3/door1")->collider->enabled);
    EXPECT_EQ(again.plays("Dooropen_snd"), 0);
    // The copy belongs to no Room, so it has to be removed here.
    std::filesystem::remove_all(folder + "-copy");
}

TEST(Doors, ADoorInAZoomViewAnswersOnlyWhileAViewIsOpen) {
    Room r([](eng::World& w) {
        eng::Object* d = add_object(w, "Canvas/Bg1", "door7", {0, 2.5f, 0});
        auto* s = d->add<Door_script>();
        s->zooming = true;
        s->iobj_remove = 9;  // not in the bar: logged, and the door still opens
    });
    r.enter();
    r.click("Canvas/Bg1/door7");
    EXPECT_FALSE(r.g().door_arr[7]);
    // Only the flag is raised; no view really opens, so Bg1 and the door in it stay visible and
    // can be tapped.
    r.g().zoom = true;
    r.click("Canvas/Bg1/door7");
    EXPECT_TRUE(r.g().door_arr[7]);
    EXPECT_TRUE(r.logged("inventry obj remove problem....9"));
    EXPECT_TRUE(r.logged("comee000"));
    EXPECT_FALSE(r.logged("comee1111"));  // no slide
}
