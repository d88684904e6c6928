// The title screen: what it offers, the one-time warning, new game and resume.
#include <functional>

#include "game_fixture.h"
#include "save_file/save_fixtures.h"
#include "state/Custom_Script.h"
#include "state/Title.h"
#include "state/save_file.h"

namespace {

// Runs a test's check when its object becomes active.
struct Probe : eng::Script {
    // Empty between add<Probe>() and the assignment that follows it, so on_enable tests it before
    // calling.
    std::function<void()> enabled;
    void on_enable() override {
        if (enabled) enabled();
    }
};

// Gives tests the Title script itself, for reading its statics or calling its handlers directly
// instead of clicking through the canvas.
Title& title(Game& game) {
    Title* t = game.find("Canvas/Title")->get<Title>();
    EXPECT_NE(t, nullptr);
    return *t;
}

// A save file of a game in progress: item 7 collected, door 2 open.
void write_game_in_progress(const DataFolder& dir) {
    // Has to be written before the Game is constructed, as the tests below do, so that the file is
    // there when the game starts.
    save::SaveData data = fixtures::fresh_record();
    data.obj_arr[7] = true;
    data.door_arr[2] = true;
    // Four empty places and then item 7, matching obj_arr[7]. A new game must shrink this back to
    // four zeros, while a resumed one must keep all five entries.
    data.inv_items = {0, 0, 0, 0, 7};
    data.resume = true;
    put_file(dir.save(), encode_save(data));
}

TEST(Title, AtStartShowsTheTitleWithVersionAndTestButton) {
    DataFolder dir;
    Game game(dir.path);
    game.frames(2);
    Global& g = game.g();
    EXPECT_TRUE(game.active("Canvas/Title"));
    EXPECT_FALSE(game.active("Canvas/black"));
    EXPECT_FALSE(game.active("Canvas/inventory"));
    EXPECT_FALSE(game.active("Canvas/Box"));
    EXPECT_EQ(game.find("Canvas/Title/version")->text->text, "Current version 0.0.29");
    EXPECT_EQ(game.find("Canvas/Title/inst/text")->text->text, g.instruction);
    // Compared with the flag rather than a fixed value, so the test holds whether testing is on or
    // off.
    EXPECT_EQ(g.testing, game.active("Canvas/Title/Test_Btn"));
    EXPECT_FALSE(game.active("Canvas/Title/ProgressBar"));
    EXPECT_EQ(game.recorded().cursor, "cursor_normal");
    // The popup waits out of view.
    EXPECT_TRUE(game.active("Canvas/Game_Popup"));
    EXPECT_EQ(game.find("Canvas/Game_Popup")->local_position.y, 800);
}

// The scene's cursor mode goes with every change of the pointer's image.
TEST(Title, TheCursorModeOfTheSceneGoesWithEveryCursorChange) {
    DataFolder dir;
    PlayOptions options;
    // Set before the scene begins, so that even the first cursor change, checked after two frames,
    // has to carry the mode.
    options.before_begin = [](eng::World& w) {
        w.find_script<Custom_Script>()->cursorMode = eng::CursorMode::ForceSoftware;
    };
    Game game(dir.path, options);
    game.frames(2);
    EXPECT_EQ(game.recorded().cursor, "cursor_normal");
    EXPECT_EQ(game.recorded().cursor_mode, eng::CursorMode::ForceSoftware);
    game.start_new_game();
    // Hovering over the zoom spot forces a second change of image, which shows that the mode is
    // applied again and not just at the start.
    game.world->set_pointer(game.screen_of("Canvas/Bg1/zoom1"), false);
    game.frames(1);
    EXPECT_EQ(game.recorded().cursor, "cursor_zoom");
    EXPECT_EQ(game.recorded().cursor_mode, eng::CursorMode::ForceSoftware);
}

TEST(Title, FirstRunHidesResumeAndGoesStraightToTheInstructions) {
    DataFolder dir;
    Game game(dir.path);
    game.frames(2);
    EXPECT_FALSE(game.active("Canvas/Title/Play_Page/Resume"));
    // True means the warning counts as already given. With no game in progress there is nothing to
    // lose, so Play goes straight on; a saved game starts with this false.
    EXPECT_TRUE(title(game).statics().alert_display);
    game.click("Canvas/Title/Play_Page/Play");
    EXPECT_TRUE(game.active("Canvas/Title/inst"));
    EXPECT_FALSE(game.active("Canvas/Title/Play_Page"));
    // Reads the alert's own switch, because its parent Play_Page is hidden by now and would hide
    // it in either case.
    EXPECT_FALSE(game.find("Canvas/Title/Play_Page/Alert")->active_self());
}

TEST(Title, WithAGameInProgressTheFirstRequestWarnsOnce) {
    DataFolder dir;
    write_game_in_progress(dir);
    Game game(dir.path);
    game.frames(2);
    EXPECT_TRUE(game.active("Canvas/Title/Play_Page/Resume"));
    EXPECT_FALSE(title(game).statics().alert_display);
    game.click("Canvas/Title/Play_Page/Play");
    EXPECT_TRUE(game.active("Canvas/Title/Play_Page/Alert"));
    EXPECT_FALSE(game.active("Canvas/Title/inst"));
    // Cancelling and asking again goes straight to the instructions.
    game.click("Canvas/Title/Play_Page/Alert/Cancel");
    EXPECT_FALSE(game.active("Canvas/Title/Play_Page/Alert"));
    game.click("Canvas/Title/Play_Page/Play");
    EXPECT_TRUE(game.active("Canvas/Title/inst"));
    EXPECT_FALSE(game.active("Canvas/Title/Play_Page"));
}

TEST(Title, TheWarningItselfLeadsOnToTheInstructions) {
    DataFolder dir;
    write_game_in_progress(dir);
    Game game(dir.path);
    game.frames(2);
    game.click("Canvas/Title/Play_Page/Play");
    // Continue is enough by itself: unlike after Cancel, Play need not be pressed a second time.
    game.click("Canvas/Title/Play_Page/Alert/Continue");
    EXPECT_TRUE(game.active("Canvas/Title/inst"));
}

TEST(Title, NewGameDeletesTheOldProgressBeforeRoomOneShows) {
    DataFolder dir;
    write_game_in_progress(dir);
    Game game(dir.path);
    game.frames(2);
    Global& g = game.g();
    // Proves that the old progress was really loaded; otherwise finding it gone later would mean
    // nothing.
    ASSERT_TRUE(flag(g.obj_arr, 7));
    // Room 1 is shown by the new game; its first look at the progress must find it empty.
    eng::Object* room = game.find("Canvas/Bg1");
    // The room must still be inactive, so that the probe first fires when the new game shows it
    // and not when it is attached.
    ASSERT_FALSE(room->active_self());
    int room_starts = 0;
    bool room_saw_old_progress = false;
    room->add<Probe>()->enabled = [&] {
        ++room_starts;
        // Accumulates with |=, so a later clean look cannot hide an earlier one that still saw
        // item 7 or door 2.
        room_saw_old_progress |= flag(g.obj_arr, 7) || flag(g.door_arr, 2);
    };
    // Called twice because, with a game in progress, the first request just raises the warning and
    // the second opens the instructions.
    title(game).inst_fun();
    title(game).inst_fun();
    ASSERT_TRUE(game.active("Canvas/Title/inst"));
    game.click("Canvas/Title/inst/Start");
    // Zero would mean the probe never ran, and the false flag checked next would then prove
    // nothing.
    EXPECT_EQ(room_starts, 1);
    EXPECT_FALSE(room_saw_old_progress);
    EXPECT_TRUE(game.logged("Data reset complete!"));
    EXPECT_EQ(g.inv_arr.items(), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_FALSE(game.active("Canvas/Title"));
    for (const char* p :
         {"Canvas/Menu", "Canvas/Bg1", "Canvas/black", "Canvas/inventory", "Canvas/inventory/Boxes"})
        EXPECT_TRUE(game.active(p)) << p;
    EXPECT_EQ(game.plays("Bg_snd"), 1);
    // Whatever file exists now holds no old progress.
    if (g.save_exists()) {
        save::SaveData back;
        std::string message;
        // Stops the test unless the file loads, since the checks below would otherwise read a
        // record that was never filled.
        ASSERT_EQ(save::load(*game.services.storage, dir.save(), back, message), save::LoadResult::Loaded);
        EXPECT_FALSE(back.obj_arr[7]);
        EXPECT_EQ(back.inv_items, (std::vector<int32_t>{0, 0, 0, 0}));
    }
}

TEST(Title, ResumeKeepsTheProgressAndStartsInRoomOne) {
    DataFolder dir;
    write_game_in_progress(dir);
    Game game(dir.path);
    game.frames(2);
    game.click("Canvas/Title/Play_Page/Resume");
    Global& g = game.g();
    EXPECT_TRUE(flag(g.obj_arr, 7));
    EXPECT_TRUE(flag(g.door_arr, 2));
    EXPECT_EQ(g.inv_arr.items(), (std::vector<int32_t>{0, 0, 0, 0, 7}));
    // The reset message belongs to the new game path, so its absence shows that Resume did not
    // pass through it.
    EXPECT_FALSE(game.logged("Data reset complete!"));
    EXPECT_TRUE(game.active("Canvas/Bg1"));
    EXPECT_EQ(g.current_bg, 1);
    EXPECT_EQ(game.plays("Bg_snd"), 1);
}

TEST(Title, TheScoreIsDrawnFrom5000UpTo15000) {
    // Both start at the opposite end of the range, so the first score replaces each of them.
    // Scores of 6200 and 9100, for example, give low 6200, high 9100 and a spread of 2900.
    int low = 15000, high = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        // A new folder for each seed keeps one game's saved data from reaching the next.
        DataFolder dir;
        Game game(dir.path, eng::PlatformKind::Desktop, seed);
        game.frames(1);
        low = std::min(low, game.g().Score);
        high = std::max(high, game.g().Score);
    }
    // The range is half open: 5000 may be drawn, 15000 may not.
    EXPECT_GE(low, 5000);
    EXPECT_LT(high, 15000);
    EXPECT_GT(high - low, 1000);  // drawn, not fixed
}

TEST(Title, AndroidShowsTheLoadingBarAndHidesTheSiteButtons) {
    DataFolder dir;
    Game game(dir.path, eng::PlatformKind::Android);
    game.frames(2);
    EXPECT_TRUE(game.active("Canvas/Title/ProgressBar"));
    // Canvas/inventory is itself hidden on the title screen, so only the buttons' own switches can
    // show that they were turned off.
    EXPECT_FALSE(game.find("Canvas/inventory/Web_logo")->active_self());
    EXPECT_FALSE(game.find("Canvas/inventory/Android_link")->active_self());
    EXPECT_EQ(game.world->canvas_scaler().match, 1.0f);
}

}  // namespace
