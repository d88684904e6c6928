// Moving between rooms: the arrows each room sets, passages, the pause after
// a move, the clues a room shows, and the scene faults the game survives.
#include "platform/ads.h"
#include "room_fixture.h"

// Plays short walks between rooms and checks what a player would notice. Each test builds a Room,
// sometimes changing the scene through the callback that runs before the first frame, and calls
// enter() to reach room 1. It then taps objects by path and reads the shared Global, the active
// flags, the sounds and the log. A move closes the input gate for a moment, so a test that moves
// again waits about 0.25 s first, unless the closed gate is its subject. The save counter keeps
// growing, so tests take its value beforehand and compare differences.
TEST(Rooms, EachRoomSetsItsArrowsAndTurnsThem) {
    Room r;
    r.enter();
    ASSERT_TRUE(r.active("Canvas/Bg1"));
    EXPECT_FALSE(r.active("Canvas/inventory/left_arw"));  // room 1 has no left exit
    EXPECT_TRUE(r.active("Canvas/inventory/right_arw"));
    // The z rotation gives an arrow its direction: 0 points right, 180 left and 270 down.
    EXPECT_EQ(r.find("Canvas/inventory/right_arw")->local_rotation.z, 0);

    r.click("Canvas/inventory/right_arw");
    EXPECT_EQ(r.g().current_bg, 2);
    EXPECT_TRUE(r.active("Canvas/Bg2"));
    EXPECT_FALSE(r.active("Canvas/Bg1"));
    EXPECT_TRUE(r.active("Canvas/inventory/left_arw"));
    EXPECT_EQ(r.find("Canvas/inventory/left_arw")->local_rotation.z, 180);
    EXPECT_EQ(r.g().left_bg_num, 1);
    EXPECT_EQ(r.g().right_bg_num, 3);
    EXPECT_EQ(r.plays("Bgmove_snd"), 1);
    EXPECT_TRUE(r.logged("current_bg2"));

    // Room 4 turns its left arrow to point down, the way back up.
    r.wait(0.3);
    // The rooms are swapped by hand, with no tap and no frame run before the checks, so the arrows
    // have to be set while Bg4 is being activated.
    r.g().current_bg = 2;
    r.find("Canvas/Bg2")->set_active(false);
    r.find("Canvas/Bg4")->set_active(true);
    EXPECT_EQ(r.find("Canvas/inventory/left_arw")->local_rotation.z, 270);
    EXPECT_FALSE(r.active("Canvas/inventory/right_arw"));
}

TEST(Rooms, ASecondTapWithinTheCoolDownDoesNotMoveAgain) {
    Room r;
    r.enter();
    r.click("Canvas/inventory/right_arw");
    ASSERT_EQ(r.g().current_bg, 2);
    r.click("Canvas/inventory/right_arw");  // 2 frames later: the gate is still closed
    EXPECT_EQ(r.g().current_bg, 2);
    // 0.25 s outlasts the pause, so the same arrow now takes the player from room 2 to room 3.
    r.wait(0.25);
    r.click("Canvas/inventory/right_arw");
    EXPECT_EQ(r.g().current_bg, 3);
}

TEST(Rooms, APassageLeadsToTheRoomInItsName) {
    // Nothing but the name tells the passage where to go: the 3 in "pas3" leads straight from room
    // 1 to Bg3, without passing room 2.
    Room r([](eng::World& w) { add_object(w, "Canvas/Bg1", "pas3", {0, 0, 0}, {1, 1})->add<Bgmove>(); });
    r.enter();
    r.click("Canvas/Bg1/pas3");
    EXPECT_EQ(r.g().current_bg, 3);
    EXPECT_TRUE(r.active("Canvas/Bg3"));
    EXPECT_TRUE(r.active("Canvas/inventory/left_arw"));
    EXPECT_FALSE(r.active("Canvas/inventory/right_arw"));
}

TEST(Rooms, APassageToAMissingRoomIsRefusedAndThePlayerStays) {
    Room r([](eng::World& w) { add_object(w, "Canvas/Bg1", "pas60")->add<Bgmove>(); });
    r.enter();
    r.click("Canvas/Bg1/pas60");
    // A refused move must leave no trace: the room number, the visible room and the sound count
    // stay as they were. The log names both the missing room and the passage, so the scene's
    // author can find the object.
    EXPECT_EQ(r.g().current_bg, 1);
    EXPECT_TRUE(r.active("Canvas/Bg1"));
    EXPECT_TRUE(r.logged("room \"Bg60\" does not exist"));
    EXPECT_TRUE(r.logged("Canvas/Bg1/pas60"));
    EXPECT_EQ(r.plays("Bgmove_snd"), 0);
    // The controls answer again after the usual pause.
    r.wait(0.25);
    EXPECT_TRUE(r.g().mouse_enabled);
    r.click("Canvas/inventory/right_arw");
    EXPECT_EQ(r.g().current_bg, 2);
}

TEST(Rooms, AReleaseThatFindsTheGateClosedDropsThePress) {
    Room r;
    r.enter();
    r.press("Canvas/inventory/right_arw");
    // A press only raises this flag; the move itself waits for the release. The flag lives in the
    // world's statics, not in the arrow.
    EXPECT_EQ(r.world->statics<Bgmove_statics>().bgmove_enable, 1);
    r.g().mouse_enabled = false;  // another action took the gate meanwhile
    r.release();
    EXPECT_EQ(r.g().current_bg, 1);
    // The release has to lower the flag even though it moved nothing, or the dropped press would
    // still look pending to whatever reads the flag next.
    EXPECT_EQ(r.world->statics<Bgmove_statics>().bgmove_enable, 0);
    r.g().mouse_enabled = true;
    r.click("Canvas/inventory/right_arw");
    EXPECT_EQ(r.g().current_bg, 2);
}

TEST(Rooms, CluesCountOnTheFirstStartOnlyButEveryVisitSaves) {
    // The space after the comma is deliberate: both numbers must still be read. Bg2 has not been
    // shown yet, so the list is in place before its first start.
    Room r([](eng::World& w) { w.find("Canvas/Bg2")->get<Bg_Enter>()->seen_true = "3, 4"; });
    r.enter();
    int saves = r.g().saves_written;
    r.click("Canvas/inventory/right_arw");
    r.frames(1);  // the room's first frame
    EXPECT_TRUE(flag(r.g().seen_arr, 3));
    EXPECT_TRUE(flag(r.g().seen_arr, 4));
    EXPECT_EQ(r.g().saves_written - saves, 3);  // the visit, then one per clue
    // Clearing clue 3 by hand makes a second application visible: if the next visit applied the
    // list again, the flag would come back.
    r.g().seen_arr[3] = false;
    r.wait(0.25);
    r.click("Canvas/inventory/left_arw");
    r.wait(0.25);
    // The counter is read again here so that anything saved by the return to room 1 stays out of
    // the difference; only the second visit to room 2 is measured.
    saves = r.g().saves_written;
    r.click("Canvas/inventory/right_arw");
    r.frames(1);
    EXPECT_FALSE(flag(r.g().seen_arr, 3));  // not applied again
    EXPECT_EQ(r.g().saves_written - saves, 1);
    EXPECT_TRUE(r.g().Bg_Entered);
    EXPECT_TRUE(r.g().resume);
}

TEST(Rooms, AClueListPieceThatIsNotANumberIsSkippedWithAWarning) {
    // One list holds five kinds of piece: a plain number, text, an empty piece, a number out of
    // range and a number after a space. The 6 comes last to show that the bad pieces before it do
    // not stop the reading.
    Room r([](eng::World& w) { w.find("Canvas/Bg1")->get<Bg_Enter>()->seen_true = "5,x7,,200, 6"; });
    r.enter();
    EXPECT_TRUE(flag(r.g().seen_arr, 5));
    EXPECT_TRUE(flag(r.g().seen_arr, 6));
    EXPECT_TRUE(r.logged("Bg_Enter \"Canvas/Bg1\": seen_true piece \"x7\" is not a number"));
    EXPECT_TRUE(r.logged("seen_true number 200 is outside 1..104"));
    // Index 104 is the highest clue, so the array has 105 entries counting index 0. The refused
    // 200 must not make it grow.
    EXPECT_EQ(r.g().seen_arr.size(), 105u);
}

TEST(Rooms, EveryBuildRequestsTheBannerAndOnlyAndroidShowsOne) {
    for (auto platform : {eng::PlatformKind::Android, eng::PlatformKind::Desktop, eng::PlatformKind::Web}) {
        SCOPED_TRACE(eng::platform_name(platform));
        Room r({}, platform);
        r.enter();
        EXPECT_TRUE(r.logged("showing...banner"));
        eng::ads::SimulatedAds* sdk = r.services.simulated_ads;
        // The pointer is used just below. ASSERT leaves the whole test at once, so a null also
        // skips the platforms still to come.
        ASSERT_NE(sdk, nullptr);
        // The request is pending on Android; elsewhere the SDK holds nothing.
        EXPECT_EQ(eng::ads::presence_name(sdk->presence(eng::ads::Kind::Banner)),
                  std::string(platform == eng::PlatformKind::Android ? "loading" : "none"));
    }
}

TEST(Rooms, TheCaptureScalesThePictureToItsContainersHeight) {
    Room wide;
    wide.enter();
    wide.frames(2);
    EXPECT_FLOAT_EQ(wide.g().ss_scale, 1.0f);
    // Without this, a scale of 1 could be a starting value that no capture had touched.
    EXPECT_GT(static_cast<MyScreenShot*>(wide.g().MyScreenShot)->captures_ended, 0);

    // s = the container's height in its own units / the capture's height in
    // pixels, whatever part of the canvas the container covers.
    struct Case {
        float container;
        int width, height;
    };
    // Worked scales: 460/720 = 0.639, 460/1440 = 0.319, 720/1280 = 0.5625 and 720/1440 = 0.5. The
    // same container at two resolutions shows that the pixel height matters, and the portrait case
    // that the width does not.
    const Case cases[] = {{460, 1280, 720}, {460, 2560, 1440}, {720, 720, 1280}, {720, 2560, 1440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.container) + " units at " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        eng::BackendOptions screen;
        screen.width = c.width;
        screen.height = c.height;
        Room r([&](eng::World& w) { w.find("Canvas/ScreenShot")->rect_size.y = c.container; },
               eng::PlatformKind::Desktop, screen);
        r.enter();
        r.frames(2);
        const float s = c.container / float(c.height);
        EXPECT_NEAR(r.g().ss_scale, s, 1e-5);
        EXPECT_NEAR(r.find("Canvas/ScreenShot/picture")->local_scale.y, s, 1e-5);
        r.click("Canvas/Bg1/zoom1");
        // The zoom backdrop uses the same factor times 100, so s = 0.5 gives 50. The tolerance is
        // 100 times wider for the same reason.
        EXPECT_NEAR(r.find("Canvas/Zoom/bg")->local_scale.y, 100 * s, 1e-3);
    }
}

TEST(Rooms, ObjectsWhoseNamesCarryNoNumberAreReportedAndLeftAlone) {
    Room r([](eng::World& w) {
        // Above the front door, clear of every other collider.
        add_object(w, "Canvas/Bg1", "objx", {-2, 2.9f, 0})->add<Object_Collect>();
        add_object(w, "Canvas/Bg1", "door", {-0.8f, 2.9f, 0})->add<Door_script>();
        add_object(w, "Canvas/Bg1", "zoomy", {0.4f, 2.9f, 0})->add<Zoom_Touch>();
        add_object(w, "Canvas/Bg1", "board", {4.5f, 2.9f, 0})->add<HitScript>()->hit_arr = {9};
    });
    // The four messages are expected as soon as room 1 has started, before any tap.
    r.enter();
    EXPECT_TRUE(r.logged("Object_Collect \"Canvas/Bg1/objx\": the name carries no item number"));
    EXPECT_TRUE(r.logged("Door_script \"Canvas/Bg1/door\": no door number"));
    EXPECT_TRUE(r.logged("Zoom_Touch \"Canvas/Bg1/zoomy\": no zoom number"));
    EXPECT_TRUE(r.logged("HitScript \"Canvas/Bg1/board\": no board number"));
    int saves = r.g().saves_written;
    for (const char* p : {"Canvas/Bg1/objx", "Canvas/Bg1/door", "Canvas/Bg1/zoomy"}) r.click(p);
    // No tween may have begun, and the gate must still be open: a half-handled tap that closed it
    // would block the taps after it.
    EXPECT_EQ(r.g().tween_val, 0);
    EXPECT_TRUE(r.g().mouse_enabled);
    EXPECT_FALSE(r.g().zoom);
    EXPECT_EQ(r.plays("Dooropen_snd"), 0);
    EXPECT_EQ(r.g().saves_written - saves, 1);  // only the zoom spot's save before its checks
    EXPECT_TRUE(r.active("Canvas/Bg1/objx"));
    EXPECT_NE(r.find("Canvas/Bg1/board")->tag, "Finish");
}
