// Presses that change nothing are answered (a short line and a sound), and a
// room shows a spot the flags say is done in its done look, live and after a
// restart.
#include "platform/readable.h"
#include "room_fixture.h"

namespace {

// Leaves room 1 for room `n` as the room arrows would, without playing them.
void go_to_room(Room& r, int n) {
    r.g().current_bg = n;
    r.find("Canvas/Bg1")->set_active(false);
    r.find("Canvas/Bg" + std::to_string(n))->set_active(true);
    r.frames(1);
}

}  // namespace

TEST(Answers, ALockedBoardSaysSoUntilItIsUsedAndTheLineGoesAgain) {
    Room r;
    r.enter();
    go_to_room(r, 4);
    ASSERT_TRUE(r.active("Canvas/Bg4/board8/locked"));
    r.click("Canvas/Bg4/board8/locked");
    EXPECT_TRUE(r.logged("say: Locked. There is a keyhole."));
    EXPECT_EQ(r.plays("wrong_clk_snd"), 1);
    EXPECT_TRUE(r.active("Canvas/say"));
    EXPECT_EQ(r.find("Canvas/say/text")->text->text, "Locked. There is a keyhole.");
    r.wait(1.0);
    r.click("Canvas/Bg4/board8/locked");  // a second press keeps the line up for its whole time again
    r.wait(1.5);
    EXPECT_TRUE(r.active("Canvas/say"));
    r.wait(1.0);  // a line of 27 letters stays 2.85 s
    EXPECT_TRUE(r.active("Canvas/say"));
    r.wait(0.5);
    EXPECT_FALSE(r.active("Canvas/say"));

    // The board once used no longer answers as locked: its door is pressable.
    Room used;
    used.enter([](Global& g) { g.hit_arr[8] = true; });
    go_to_room(used, 4);
    EXPECT_FALSE(used.active("Canvas/Bg4/board8/locked"));
    EXPECT_TRUE(used.active("Canvas/Bg4/board8/object/door3"));
}

TEST(Answers, AnExhaustedSpotSaysThereIsNothingMore) {
    Room r;
    r.enter([](Global& g) { g.obj_arr[8] = true; });
    go_to_room(r, 4);
    r.click("Canvas/Bg4/zoom3");
    EXPECT_FALSE(r.g().zoom);
    EXPECT_TRUE(r.logged("say: Nothing more to find here."));
    EXPECT_TRUE(r.active("Canvas/say"));
}

TEST(SolvedLooks, TheChestShowsBothPadlocksOpenFromTheFlags) {
    // One padlock open: the chest still latched; the second opened while the
    // room is shown changes its look at once.
    Room r;
    r.enter([](Global& g) { g.hit_arr[6] = true; });
    go_to_room(r, 4);
    EXPECT_TRUE(r.active("Canvas/Bg4/zoom3/panel"));
    EXPECT_FALSE(r.active("Canvas/Bg4/zoom3/open"));
    r.g().hit_arr[50] = true;
    r.frames(1);
    EXPECT_FALSE(r.active("Canvas/Bg4/zoom3/panel"));
    EXPECT_TRUE(r.active("Canvas/Bg4/zoom3/open"));

    // A game resumed with both open shows the same from its first frame.
    Room resumed;
    resumed.enter([](Global& g) { g.hit_arr[6] = g.hit_arr[50] = true; });
    go_to_room(resumed, 4);
    EXPECT_FALSE(resumed.active("Canvas/Bg4/zoom3/panel"));
    EXPECT_TRUE(resumed.active("Canvas/Bg4/zoom3/open"));
}

TEST(SolvedLooks, FlagLookConditionsTable) {
    Room r([](eng::World& w) {
        eng::Object* look = w.create("look", w.find("Canvas/Bg1"));
        w.create("done", w.find("Canvas/Bg1"))->set_active(false);
        auto* s = look->add<Flag_Look>();
        s->show_arr = {w.find("Canvas/Bg1/done")};
    });
    r.enter([](Global& g) {
        g.hit_arr[2] = g.obj_arr[3] = g.code_arr[4] = g.door_arr[5] = g.seen_arr[6] = true;
    });
    auto* look = r.find("Canvas/Bg1/look")->get<Flag_Look>();
    struct Case {
        const char* list;
        bool done;
    } cases[] = {
        {"hit2", true},         {"hit2,obj3,code4,door5,seen6", true},
        {"hit2,door7", false},  {"", false},
        {"hit", false},         {"lamp4", false},
        {"hit99999999", false}, {"obj3, code4", true},
    };
    for (const Case& c : cases) {
        look->conditions = c.list;
        r.frames(1);
        EXPECT_EQ(r.active("Canvas/Bg1/done"), c.done) << c.list;
    }
}

TEST(Answers, TheEndPagesIconsAnswerUntilTheirGamesArrive) {
    Room r;
    r.enter();
    r.find("Canvas/GameComplete")->set_active(true);
    r.frames(2);
    r.click("Canvas/GameComplete/game2");
    EXPECT_EQ(r.log_count("say: This game of the house is on its way."), 1);
    // The list gives the icon its game (a listener on its button): the icon
    // then answers by opening it, and the line is not said again.
    int opened = 0;
    r.find("Canvas/GameComplete/game2")->button->callbacks.push_back([&opened] { ++opened; });
    r.click("Canvas/GameComplete/game2");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(r.log_count("say: This game of the house is on its way."), 1);
}

TEST(Answers, TheLineAndTheHintPanelLeaveEachOtherReadable) {
    Room r;
    r.enter();
    go_to_room(r, 4);
    r.click("Canvas/inventory/hint_btn");
    r.wait(0.3);
    r.click("Canvas/Bg4/board8/locked");
    r.wait(0.3);
    ASSERT_TRUE(r.active("Canvas/say"));
    ASSERT_TRUE(r.active("Canvas/inventory/hint_text"));
    std::string error;
    EXPECT_TRUE(eng::expect_readable(*r.world, game::readable_roles, error)) << error;
}

// The front door answers a press before its key is used, as the cellar's door does.
TEST(Answers, TheFrontDoorSaysItIsLocked) {
    Room r;
    r.enter();
    ASSERT_TRUE(r.active("Canvas/Bg1/board9/locked"));
    r.click("Canvas/Bg1/board9/locked");
    EXPECT_TRUE(r.logged("say: Locked. The way out wants a key."));
    EXPECT_EQ(r.plays("wrong_clk_snd"), 1);
}

TEST(Answers, TheChestsPadlocksSayTheyAreLockedUntilTheKeyTurns) {
    Room r;
    r.enter();
    go_to_room(r, 4);
    r.click("Canvas/Bg4/zoom3");
    r.wait(1.0);
    ASSERT_TRUE(r.active("Canvas/Zoom/zoom3"));
    for (const char* padlock : {"key_hit1", "key_hit2"}) {
        const std::string locked = std::string("Canvas/Zoom/zoom3/") + padlock + "/locked";
        ASSERT_TRUE(r.active(locked));
        const int before = r.log_count("say: Locked.");
        r.click(locked);
        EXPECT_EQ(r.log_count("say: Locked."), before + 1) << padlock;
    }
}
