// The button dispatcher: press and release feel, the input gate and the
// shared press counter, closing zoom and inner views, keys of number locks,
// and the sound button.
#include "game_fixture.h"
#include "puzzles/small/small_puzzles.h"
#include "state/Click_fun.h"

namespace {

// Drives the button dispatcher through presses and releases in a running game and checks what
// follows in the scene, the sound, the saves and the log. Each test starts in room 1 of a new
// game, and SetUp stops it at once if the sound button is not showing. Two shared values tell
// whether a press is under way or may act: clk_enable, kept in the world's statics, and
// mouse_enabled on the controller. Tests of zoom and inner views set the controller's state by
// hand, then run a frame before clicking so that the scene catches up with it.
struct ClickTest : NewGameTest {
    void SetUp() override {
        NewGameTest::SetUp();
        ASSERT_TRUE(game.active("Canvas/inventory/sound"));
    }
    int clk_enable() { return game.world->statics<Click_statics>().clk_enable; }
    // Makes the child inactive when the scene has none of that name. One that already exists is
    // returned with its active state untouched, so a test that needs it showing must activate it
    // itself.
    eng::Object* zoom_child(const std::string& name) {
        eng::Object* c = g().zoom_container->find(name);
        if (!c) {
            c = game.world->create(name, g().zoom_container);
            c->set_active(false);
        }
        return c;
    }
};

TEST_F(ClickTest, PressShrinksAndGlowsReleaseActsAndCoolsDown) {
    eng::Object* button = game.find("Canvas/inventory/sound");
    eng::Vec3 scale = button->local_scale;
    // Starting the game has already written saves, so the test compares with this count and not
    // with zero.
    int saves = g().saves_written;
    game.press("Canvas/inventory/sound");
    EXPECT_TRUE(game.active("Canvas/inventory/sound/glow"));
    EXPECT_EQ(clk_enable(), 1);
    game.wait(0.15);
    EXPECT_FLOAT_EQ(button->local_scale.x, scale.x * 0.9f);
    // Only the flat size shrinks; depth keeps its full scale.
    EXPECT_FLOAT_EQ(button->local_scale.z, scale.z);
    game.release();
    EXPECT_FALSE(game.active("Canvas/inventory/sound/glow"));
    EXPECT_FALSE(g().mouse_enabled);
    EXPECT_TRUE(game.services.audio->paused());
    EXPECT_EQ(g().saves_written, saves + 1);
    // The cool-down is bracketed: 0.1 s after the release the counter and the gate are still held,
    // and at 0.1 + 0.15 = 0.25 s both are free and the button has its full size again.
    game.wait(0.1);
    EXPECT_EQ(clk_enable(), 1);
    EXPECT_FALSE(g().mouse_enabled);
    game.wait(0.15);
    EXPECT_EQ(clk_enable(), 0);
    EXPECT_TRUE(g().mouse_enabled);
    EXPECT_FLOAT_EQ(button->local_scale.x, scale.x);
}

TEST_F(ClickTest, ASecondTapWithinTheCoolDownIsRefused) {
    game.click("Canvas/inventory/sound");
    // The second click comes 0.1 s after the first, inside the cool-down. The next wait brings the
    // total to 0.4 s, so the third click is accepted.
    game.wait(0.1);
    game.click("Canvas/inventory/sound");
    game.wait(0.3);
    EXPECT_TRUE(game.services.audio->paused());  // a second act would have resumed it
    game.click("Canvas/inventory/sound");
    EXPECT_FALSE(game.services.audio->paused());
}

TEST_F(ClickTest, WhileTheMenuIsOpenOnlyTheGlowAnswers) {
    g().menu_open = true;
    int saves = g().saves_written;
    game.press("Canvas/inventory/sound");
    EXPECT_TRUE(game.active("Canvas/inventory/sound/glow"));
    // The press is not counted, so the release has nothing to act on: no pause, no save, and the
    // gate stays open.
    EXPECT_EQ(clk_enable(), 0);
    game.release();
    EXPECT_FALSE(game.active("Canvas/inventory/sound/glow"));
    EXPECT_FALSE(game.services.audio->paused());
    EXPECT_TRUE(g().mouse_enabled);
    EXPECT_EQ(g().saves_written, saves);
}

TEST_F(ClickTest, AReleaseRefusedByTheGateClearsThePressCounter) {
    eng::Object* button = game.find("Canvas/inventory/sound");
    eng::Vec3 scale = button->local_scale;
    game.press("Canvas/inventory/sound");
    g().mouse_enabled = false;  // another handler acted meanwhile
    game.release();
    // The refused release still has to undo its press. A count left at 1 would outlive this
    // button, because the counter is shared.
    EXPECT_EQ(clk_enable(), 0);
    EXPECT_FALSE(game.services.audio->paused());
    // The shrunken button also grows back, though its action never ran.
    game.wait(0.2);
    EXPECT_FLOAT_EQ(button->local_scale.x, scale.x);
    // Once the gate re-opens every dispatcher button answers again.
    g().mouse_enab_fun();
    game.click("Canvas/inventory/sound");
    EXPECT_TRUE(game.services.audio->paused());
}

TEST_F(ClickTest, TheSoundButtonPausesEverythingButLeavesTheEffectsSwitch) {
    game.click("Canvas/inventory/sound");
    EXPECT_TRUE(game.services.audio->paused());
    EXPECT_TRUE(game.active("Canvas/inventory/sound/off"));
    EXPECT_TRUE(g().vfx_sound);
    // Waits out the cool-down; without this the second click would be refused and the sound would
    // stay paused.
    game.wait(0.3);
    game.click("Canvas/inventory/sound");
    EXPECT_FALSE(game.services.audio->paused());
    EXPECT_FALSE(game.active("Canvas/inventory/sound/off"));
}

TEST_F(ClickTest, ClosingAZoomViewReturnsToTheRoom) {
    eng::Object* view = zoom_child("zoom91");
    // The number selects the view by name: 91 stands for the child zoom91 made above. The lines
    // that follow imitate an open zoom view, with its background showing and the menu and room
    // hidden.
    g().current_zoom = 91;
    g().zoom = true;
    view->set_active(true);
    zoom_child("bg")->set_active(true);
    game.find("Canvas/Menu")->set_active(false);
    game.find("Canvas/Bg1")->set_active(false);
    // The close button is not activated by the test; it appears during this frame because of the
    // state set above.
    game.frames(1);
    ASSERT_TRUE(game.active("Canvas/Zoom/zoom_close"));
    EXPECT_EQ(game.find("Canvas/Zoom/zoom_close")->local_scale, (eng::Vec3{100, 100, 1}));
    EXPECT_FALSE(game.active("Canvas/inventory/pop_up_btn"));
    int clicks = game.plays("Clk_snd");
    game.click("Canvas/Zoom/zoom_close");
    // The ending of the log line follows the zoom flag as it was before closing: True here, False
    // when an inner view is closed in a room.
    EXPECT_TRUE(game.logged("zoom_closeTrue"));
    EXPECT_EQ(game.plays("Clk_snd"), clicks + 1);
    EXPECT_FALSE(g().zoom);
    EXPECT_FALSE(view->active_self());
    EXPECT_FALSE(game.active("Canvas/Zoom/bg"));
    EXPECT_FALSE(game.active("Canvas/Zoom/zoom_close"));
    EXPECT_TRUE(game.active("Canvas/Menu"));
    EXPECT_TRUE(game.active("Canvas/Bg1"));
    // The button's own cool-down still ends although it is hidden now.
    game.wait(0.25);
    EXPECT_EQ(clk_enable(), 0);
    EXPECT_TRUE(g().mouse_enabled);
}

TEST_F(ClickTest, ClosingAnInnerViewOpenedInAZoomViewReturnsToThatView) {
    eng::Object* view = zoom_child("zoom94");
    eng::Object* inner = zoom_child("inner92");
    eng::Object* item = game.world->create("item_graphic", game.find("Canvas/inventory/Boxes"));
    // Hidden here so that its return after the close can be seen; the controller is given it as
    // current_inner_box below.
    item->set_active(false);
    g().zoom = true;
    g().current_zoom = 94;
    g().inner_open = true;
    g().current_inner_num = 92;
    g().current_inner_box = item;
    inner->set_active(true);
    zoom_child("ibg")->set_active(true);
    game.find("Canvas/Menu")->set_active(false);  // a zoom view hides the menu
    game.frames(1);
    game.click("Canvas/Zoom/zoom_close");
    // The view was created inactive and never shown by this test, so it is the close that
    // activates it.
    EXPECT_TRUE(view->active_self());
    EXPECT_FALSE(inner->active_self());
    EXPECT_FALSE(game.active("Canvas/Zoom/ibg"));
    EXPECT_TRUE(item->active_self());
    EXPECT_FALSE(g().inner_open);
    EXPECT_TRUE(g().zoom);
    // Another frame lets the close button be worked out again from the state; zoom is still true,
    // so it must remain for leaving the outer view.
    game.frames(1);
    EXPECT_TRUE(game.active("Canvas/Zoom/zoom_close"));  // still in the zoom view
}

TEST_F(ClickTest, ClosingAnInnerViewOpenedInARoomReturnsToTheRoomWithTheMenu) {
    eng::Object* inner = zoom_child("inner93");
    g().inner_open = true;
    // The zoom flag stays false and no current_inner_box is set, which is what separates this case
    // from an inner view inside a zoom view.
    g().current_inner_num = 93;
    inner->set_active(true);
    zoom_child("ibg")->set_active(true);
    game.find("Canvas/Menu")->set_active(false);
    game.frames(1);
    game.click("Canvas/Zoom/zoom_close");
    EXPECT_TRUE(game.logged("zoom_closeFalse"));
    EXPECT_FALSE(inner->active_self());
    EXPECT_FALSE(g().inner_open);
    EXPECT_TRUE(game.active("Canvas/Menu"));
    EXPECT_TRUE(game.active("Canvas/Bg1"));
    EXPECT_FALSE(game.active("Canvas/Zoom/ibg"));
    EXPECT_FALSE(game.active("Canvas/Zoom/zoom_close"));
}

TEST_F(ClickTest, NumberLockKeysGoToTheLockWithoutShrinking) {
    eng::Object* pad = game.world->create("pad", game.find("Canvas"));
    auto* lock = pad->add<NumberLock>();
    lock->click_count = true;
    eng::Object* key = game.world->create("b3", pad);
    auto* script = key->add<Click_fun>();
    game.frames(1);
    // The handlers are called directly on the script, as the key was made by the test and has no
    // place in the bundled scene.
    script->on_press();
    game.wait(0.15);
    // By 0.15 s an ordinary button would be at 0.9 of its size; a lock key stays at 1.
    EXPECT_EQ(key->local_scale, (eng::Vec3{1, 1, 1}));
    script->on_release();
    EXPECT_EQ(lock->val_arr[2], 1);  // the key at position 3 counts at index 2
    EXPECT_FALSE(g().mouse_enabled);
}

TEST_F(ClickTest, SiteAndStoreButtonsOpenTheirAddresses) {
    game.click("Canvas/inventory/Android_link");
    // The first link closes the gate for its cool-down, so an immediate second click would open
    // nothing.
    game.wait(0.3);
    game.click("Canvas/inventory/Web_logo");
    ASSERT_EQ(game.recorded().opened_urls.size(), 2u);
    EXPECT_EQ(game.recorded().opened_urls[0], g().android);
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix. The first address is compared in full with the controller's own.
    EXPECT_EQ(game.recorded().opened_urls[1].rfind("https://", 0), 0u);
}

TEST_F(ClickTest, TheMoreGamesButtonShowsOnlyWhenEverythingAllowsIt) {
    struct Case {
        bool entered, loaded, testing, zoom;
        bool shown;
    };
    // The first row has every condition right; each other row spoils exactly one of them, so a
    // condition dropped from the check makes one row fail.
    for (Case c : {Case{true, true, false, false, true}, Case{true, false, false, false, false},
                   Case{false, true, false, false, false}, Case{true, true, true, false, false},
                   Case{true, true, false, true, false}}) {
        g().Bg_Entered = c.entered;
        g().popup_loaded = c.loaded;
        g().testing = c.testing;
        g().zoom = c.zoom;
        // The button's visibility is refreshed by a frame, not by setting the flags.
        game.frames(1);
        EXPECT_EQ(game.active("Canvas/inventory/pop_up_btn"), c.shown)
            << c.entered << c.loaded << c.testing << c.zoom;
    }
}

}  // namespace
