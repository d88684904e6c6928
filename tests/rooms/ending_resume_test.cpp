// A game left during its ending: the final step is saved at once, the page
// that closes the game comes seconds later. The next run must still reach the
// game-complete page, through the ending, once the player resumes.
#include <filesystem>

#include "room_fixture.h"

namespace {

// The save file a run left behind, copied into `to` before that run's own
// folder goes away.
void keep_save(const Room& run, const TempFolder& to) {
    std::filesystem::path from = run.g().save_path();
    std::filesystem::copy_file(from, to.path / from.filename());
}

// The next start: the title offers "Resume", the player takes it and the
// ending plays; `ending_starts` is the time from the resume to the
// congratulation graphic, `page_after` from there to the page. A used item
// the bar keeps (`kept_item`, 0 for none) stays out of view.
void expect_resume_plays_the_ending(const std::string& data, const std::function<void(eng::World&)>& scene,
                                    double ending_starts, double page_after, int kept_item = 0) {
    PlayedGame next(data, Room::options(scene));
    next.frames(2);
    ASSERT_TRUE(next.g().resume);
    ASSERT_TRUE(next.active("Canvas/Title/Play_Page/Resume"));
    next.click("Canvas/Title/Play_Page/Resume");
    next.frames(1);
    EXPECT_FALSE(next.g().mouse_enabled);  // the ending holds input
    if (kept_item != 0) {
        std::string n = std::to_string(kept_item);
        EXPECT_EQ(next.find("Canvas/inventory/Boxes/slot" + n + "/" + n)->local_position,
                  (eng::Vec3{5000, 5000, 1000}));
    }
    next.wait(ending_starts - 0.1);
    EXPECT_EQ(next.plays("Gameover_snd"), 0);
    next.wait(0.15);
    EXPECT_EQ(next.plays("Gameover_snd"), 1);
    EXPECT_TRUE(next.active("Canvas/complete"));
    next.wait(page_after);
    EXPECT_TRUE(next.active("Canvas/GameComplete"));
    next.frames(1);
    EXPECT_FALSE(next.g().resume);
    EXPECT_TRUE(next.g().mouse_enabled);

    // The page closed the game: a third start offers no "Resume".
    PlayedGame third(data, Room::options(scene));
    third.frames(2);
    EXPECT_FALSE(third.g().resume);
    EXPECT_FALSE(third.active("Canvas/Title/Play_Page/Resume"));
}

}  // namespace

TEST(EndingResumed, TheFinalBoardUsedJustBeforeLeaving) {
    TempFolder data;
    {
        Room first;
        first.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 7}); });
        first.drag(first.item(7), "Canvas/Bg1/board9");
        ASSERT_TRUE(first.g().hit_arr[7]);
        first.wait(1);  // the player leaves before the congratulation
        keep_save(first, data);
    }
    expect_resume_plays_the_ending(data.path, {}, 2, 3, 7);
}

TEST(EndingResumed, TheLastSpotsPuzzleSolvedJustBeforeLeaving) {
    auto last_spot = [](eng::World& w) { w.find("Canvas/Bg1/zoom1")->get<Zoom_Touch>()->char_scale = 1.5f; };
    TempFolder data;
    {
        Room first(last_spot);
        first.enter();
        first.click("Canvas/Bg1/zoom1");
        ASSERT_TRUE(first.g().zoom);
        // The puzzle is solved: it marks and saves its view, then closes it.
        first.g().code_arr[1] = true;
        first.g().SaveGame();
        first.g().Zoom_Touch->hide_show_fun();
        first.wait(2);
        keep_save(first, data);
    }
    expect_resume_plays_the_ending(data.path, last_spot, 3, 2);
}
