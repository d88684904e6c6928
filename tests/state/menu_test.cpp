// The settings menu: opening and closing with their timing, the switches,
// double taps, and the press counter after a release the gate refused.
#include "game_fixture.h"
#include "state/AudioManager.h"
#include "state/Menu_Script.h"

namespace {

// Each test begins in room 1 with the settings button showing and works the menu through clicks
// and waits. An accepted click on that button shuts the shared mouse gate and starts a slide; the
// gate opens again when the slide is over, so a test has to wait before its next click can act.
// Outcomes are read from Global's menu_open and mouse_enabled, from the press counter clk_enab and
// from the scene objects.
struct MenuTest : NewGameTest {
    void SetUp() override {
        NewGameTest::SetUp();
        ASSERT_TRUE(game.active("Canvas/Menu/setting_btn"));
    }
    float menu_x() { return game.find("Canvas/Menu")->local_position.x; }
    // The counter belongs to the World rather than to the process, so a new game does not inherit
    // a count from the test before.
    int clk_enab() { return game.world->statics<Menu_statics>().clk_enab; }
    void open_menu() {
        game.click("Canvas/Menu/setting_btn");
        // Longer than the slide, which is over by 0.3 s, so the caller's next click finds the gate
        // open.
        game.wait(0.4);
    }
};

TEST_F(MenuTest, OpeningShowsTheControlsAtOnceAndSlidesIn) {
    // Starting the new game may already have made click sounds, so only the difference counts.
    int clicks = game.plays("Clk_snd");
    game.click("Canvas/Menu/setting_btn");
    EXPECT_TRUE(g().menu_open);
    for (const char* c : {"Walkthrough", "sfx_sound", "bg_sound"})
        EXPECT_TRUE(game.active(std::string("Canvas/Menu/") + c)) << c;
    EXPECT_TRUE(game.active("Canvas/Menu/setting_btn/close"));
    EXPECT_FALSE(game.active("Canvas/Menu/setting_btn/on"));
    EXPECT_EQ(game.plays("Clk_snd"), clicks + 1);
    EXPECT_FALSE(g().mouse_enabled);
    EXPECT_GT(menu_x(), Menu_Script::kOpenX);  // still sliding
    game.wait(0.3);
    EXPECT_FLOAT_EQ(menu_x(), Menu_Script::kOpenX);
    EXPECT_TRUE(g().mouse_enabled);
    EXPECT_EQ(clk_enab(), 0);
}

TEST_F(MenuTest, ClosingKeepsTheMenuOpenWhileItSlidesOut) {
    open_menu();
    game.click("Canvas/Menu/setting_btn");
    EXPECT_TRUE(game.active("Canvas/Menu/setting_btn/on"));
    EXPECT_FALSE(game.active("Canvas/Menu/setting_btn/close"));
    EXPECT_TRUE(g().menu_open);
    EXPECT_TRUE(game.active("Canvas/Menu/sfx_sound"));
    // At 0.2 s the menu still counts as open; by 0.35 s it is closed, at rest and without its
    // controls.
    game.wait(0.2);
    EXPECT_TRUE(g().menu_open);
    game.wait(0.15);
    EXPECT_FALSE(g().menu_open);
    EXPECT_FLOAT_EQ(menu_x(), Menu_Script::kClosedX);
    for (const char* c : {"Walkthrough", "sfx_sound", "bg_sound"})
        EXPECT_FALSE(game.active(std::string("Canvas/Menu/") + c)) << c;
}

TEST_F(MenuTest, TwoTapsWithinTheCoolDownActOnce) {
    // An accepted tap writes one save, so a rise of exactly one shows that the second tap did
    // nothing.
    int saves = g().saves_written;
    game.click("Canvas/Menu/setting_btn");
    game.wait(0.1);
    game.click("Canvas/Menu/setting_btn");
    game.wait(0.5);
    // A second act would have started closing the menu.
    EXPECT_TRUE(g().menu_open);
    EXPECT_TRUE(game.active("Canvas/Menu/setting_btn/close"));
    EXPECT_EQ(g().saves_written, saves + 1);
    // Once the cool-down is over the button answers again.
    game.click("Canvas/Menu/setting_btn");
    game.wait(0.4);
    EXPECT_FALSE(g().menu_open);
}

TEST_F(MenuTest, EffectsSwitchSilencesEffectsButNotMusic) {
    open_menu();
    game.click("Canvas/Menu/sfx_sound");
    game.wait(0.4);
    EXPECT_FALSE(g().vfx_sound);
    EXPECT_TRUE(game.active("Canvas/Menu/sfx_sound/off"));
    EXPECT_FALSE(game.active("Canvas/Menu/sfx_sound/on"));
    int clicks = game.plays("Clk_snd"), music = game.plays("Bg_snd");
    g().Play_Sound("Clk_snd");
    g().Play_Sound("Bg_snd");
    EXPECT_EQ(game.plays("Clk_snd"), clicks);
    EXPECT_EQ(game.plays("Bg_snd"), music + 1);
    // And on again.
    game.click("Canvas/Menu/sfx_sound");
    game.wait(0.4);
    EXPECT_TRUE(g().vfx_sound);
    g().Play_Sound("Clk_snd");
    // The count dates from before the switch was clicked back on, so one more play also shows that
    // this click made no Clk_snd of its own.
    EXPECT_EQ(game.plays("Clk_snd"), clicks + 1);
}

TEST_F(MenuTest, MusicSwitchStopsAndRestartsTheMusic) {
    eng::Audio& audio = *game.services.audio;
    // The player's number is kept so that the checks ask the audio itself whether music is
    // running, not a setting.
    int music_id = game.world->find_script<AudioManager>()->find("Bg_snd")->source->player;
    ASSERT_TRUE(audio.is_playing(music_id));
    open_menu();
    game.click("Canvas/Menu/bg_sound");
    EXPECT_FALSE(audio.is_playing(music_id));
    EXPECT_TRUE(game.active("Canvas/Menu/bg_sound/off"));
    // Without this wait the second click would meet a shut gate and the music would stay off.
    game.wait(0.4);
    game.click("Canvas/Menu/bg_sound");
    EXPECT_TRUE(audio.is_playing(music_id));
    EXPECT_TRUE(game.active("Canvas/Menu/bg_sound/on"));
}

TEST_F(MenuTest, WhileOpenTheDispatcherButtonsIgnorePresses) {
    open_menu();
    int saves = g().saves_written;
    // A dropped press shows in three ways: the audio is not paused, the gate stays open and
    // nothing is saved.
    game.click("Canvas/inventory/sound");
    EXPECT_FALSE(game.services.audio->paused());
    EXPECT_TRUE(g().mouse_enabled);
    EXPECT_EQ(g().saves_written, saves);
}

TEST_F(MenuTest, AReleaseRefusedByTheGateDoesNotLeaveTheMenuStuck) {
    game.press("Canvas/Menu/setting_btn");
    EXPECT_EQ(clk_enab(), 1);
    // Something else acts meanwhile and closes the gate.
    g().mouse_enabled = false;
    // The release must not open the menu, yet it still has to take the counter back to 0; the last
    // click proves that the button answers again.
    game.release();
    EXPECT_FALSE(g().menu_open);
    EXPECT_EQ(clk_enab(), 0);
    g().mouse_enab_fun();
    game.click("Canvas/Menu/setting_btn");
    EXPECT_TRUE(g().menu_open);
}

TEST_F(MenuTest, ThePressLogsTheGate) {
    game.click("Canvas/Menu/setting_btn");
    EXPECT_TRUE(game.logged("click_funTrue"));
    // No time passes between the clicks, so the gate is still shut, and a refused press is logged
    // too.
    game.click("Canvas/Menu/setting_btn");
    EXPECT_TRUE(game.logged("click_funFalse"));
}

}  // namespace
