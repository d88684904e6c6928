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

// Every piece of scenery a room draws answers a press with its own line: each
// of the room's own lines is pressed where it stands, as a finger would, so a
// line covered by something drawn above it (and so never reached) fails here.
TEST(Answers, EveryLineOfEveryRoomIsSaidWhereItStands) {
    Room r;
    r.enter();
    int rooms_with_lines = 0;
    for (int n = 1; n <= 9; ++n) {
        go_to_room(r, n);
        const std::string room = "Canvas/Bg" + std::to_string(n);
        int lines = 0;
        for (eng::Object* o : r.find(room)->children()) {
            const Press_Line* line = o->get<Press_Line>();
            if (!line || !o->active_in_hierarchy() || !o->collider) continue;
            ++lines;
            const std::string path = room + "/" + o->name;
            const int said = r.log_count("say: " + line->line);
            r.click(path);
            EXPECT_EQ(r.log_count("say: " + line->line), said + 1) << path;
            EXPECT_EQ(r.g().current_bg, n) << path << " moved the player";
            EXPECT_FALSE(r.g().zoom) << path << " opened a view";
            r.wait(0.6);  // past the arrows' and the spots' cool-down
        }
        if (lines > 0) ++rooms_with_lines;
        r.find(room)->set_active(false);
        r.find("Canvas/Bg1")->set_active(true);
        r.g().current_bg = 1;
        r.frames(1);
    }
    EXPECT_EQ(rooms_with_lines, 9);
}

// A solved puzzle's spot opens nothing any more; pressed, its solved look
// says so, in the room it stands in, after a restart as well as live.
TEST(Answers, EverySolvedSpotSaysItIsDone) {
    Room r;
    r.enter([](Global& g) {
        for (int z = 31; z <= 50; ++z) g.code_arr[z] = true;
        for (int h = 9; h <= 12; ++h)
            g.hit_arr[h] = true;  // the gems in the great clock show the tower's spots
    });
    int spots = 0;
    for (int n = 5; n <= 9; ++n) {
        go_to_room(r, n);
        r.frames(1);  // a spot a board shows starts a frame after the board
        const std::string room = "Canvas/Bg" + std::to_string(n);
        for (eng::Object* spot : r.find(room)->children()) {
            const int z = spot->name.rfind("zoom", 0) == 0 ? std::atoi(spot->name.c_str() + 4) : 0;
            eng::Object* done = spot->find("object");
            if (!spot->get<Zoom_Touch>() || z < 31 || z > 50 || !done) continue;
            ++spots;
            const std::string path = room + "/" + spot->name;
            ASSERT_TRUE(done->active_in_hierarchy()) << path << " does not show solved";
            const Press_Line* line = done->get<Press_Line>();
            ASSERT_NE(line, nullptr) << path << " has no line once solved";
            const int said = r.log_count("say: " + line->line);
            r.click(path);
            EXPECT_EQ(r.log_count("say: " + line->line), said + 1) << path;
            EXPECT_FALSE(r.g().zoom) << path << " opened its view";
            r.wait(0.6);
        }
        r.find(room)->set_active(false);
        r.find("Canvas/Bg1")->set_active(true);
        r.g().current_bg = 1;
        r.frames(1);
    }
    EXPECT_EQ(spots, 19);
}

// The letter leaves the bar when the brass key is taken (its words stay in
// the notebook), and the player is told so; a letter never read stays.
TEST(Answers, TheLetterGoesWithALineWhenTheBrassKeyIsTaken) {
    struct Case {
        bool read;
        bool gone;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        Room r;
        r.enter([&c](Global& g) {
            g.hit_arr[6] = g.hit_arr[50] = true;
            g.door_arr[2] = true;
            g.seen_arr[10] = c.read;
            g.inv_arr = InvList({0, 0, 0, 0, 1});
        });
        go_to_room(r, 4);
        r.click("Canvas/Bg4/zoom3");
        r.wait(3.5);  // the open chest shows its key after a flash
        const std::string key = "Canvas/Zoom/zoom3/key_hit2/object/door2/object/obj8";
        ASSERT_TRUE(r.active(key)) << "read " << c.read;
        r.click(key);
        r.wait(1.5);
        EXPECT_EQ(r.g().inv_arr.contains(1), !c.gone) << "read " << c.read;
        EXPECT_TRUE(r.g().inv_arr.contains(8)) << "read " << c.read;
        EXPECT_EQ(r.logged("say: You fold the letter away; its words are in your notebook."), c.gone)
            << "read " << c.read;
    }
}

// An item dropped where it does not fit is answered, whatever it lands on:
// a single board, a clock's slots, a door, a passage still bolted, scenery, a
// padlock in a view. Dropped on a fixed button, off the room, it goes back
// without a word.
TEST(Answers, AWrongItemDroppedOnAnythingOfTheRoomSaysItDoesNotFit) {
    struct Case {
        int room;
        const char* view;  // a spot to open first, or ""
        const char* target;
        bool said;
    } cases[] = {
        {4, "", "Canvas/Bg4/board8", true},
        {2, "", "Canvas/Bg2/board3/locked", true},
        {9, "", "Canvas/Bg9/board10/locked", true},
        {1, "", "Canvas/Bg1/board9", true},
        {1, "", "Canvas/Bg1/stairs", true},
        {3, "", "Canvas/Bg3/door1", true},
        {1, "", "Canvas/Bg1/coat_stand", true},
        {4, "Canvas/Bg4/zoom3", "Canvas/Zoom/zoom3/key_hit1", true},
        {3, "", "Canvas/inventory/hint_btn", false},
    };
    for (const Case& c : cases) {
        Room r;
        r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 2}); });
        go_to_room(r, c.room);
        if (*c.view) {
            r.click(c.view);
            r.wait(1.0);
        }
        r.drag(r.item(2), c.target);
        r.wait(0.2);
        EXPECT_EQ(r.logged("say: That does not fit here."), c.said) << c.target;
        EXPECT_EQ(r.find(r.item(2))->local_position, (eng::Vec3{0, 0, 0})) << c.target;
        EXPECT_EQ(r.inventory(), (std::vector<int>{0, 0, 0, 0, 2})) << c.target;
    }
}

// A board once used answers with its done line, in the game where it was used
// and in one resumed after it.
TEST(Answers, AUsedBoardSaysItIsDone) {
    struct Case {
        int room;
        std::vector<int> uses;
        const char* board;
        const char* line;
    } cases[] = {
        {3, {2}, "Canvas/Bg3/board2", "The lamp burns warm and bright."},
        {2, {3, 4, 5}, "Canvas/Bg2/board3", "The clock ticks again, its three cogs turning."},
        {9, {9, 10, 11, 12}, "Canvas/Bg9/board10", "The great clock ticks, its four gems in place."},
    };
    for (const Case& c : cases) {
        Room r;
        r.enter([&c](Global& g) {
            for (int n : c.uses) g.hit_arr[n] = true;
        });
        go_to_room(r, c.room);
        const std::string board = c.board;
        EXPECT_FALSE(r.active(board + "/locked")) << board;
        ASSERT_TRUE(r.active(board + "/done")) << board;
        r.click(board + "/done");
        EXPECT_TRUE(r.logged(std::string("say: ") + c.line)) << board;
    }
    // Used while the room is shown: the line comes with the use.
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 2}); });
    go_to_room(r, 3);
    EXPECT_FALSE(r.active("Canvas/Bg3/board2/done"));
    r.drag(r.item(2), "Canvas/Bg3/board2");
    r.wait(0.5);
    r.click("Canvas/Bg3/board2/done");
    EXPECT_TRUE(r.logged("say: The lamp burns warm and bright."));
}

// The caption scrolls keep their words clear of the scroll's ends and edges:
// the longest lines the house says fit with a margin, and words that reach
// the rolled ends are a fault of the readable check.
TEST(Answers, TheCaptionScrollsKeepTheirWordsClearOfTheirEdges) {
    struct Case {
        const char* box;   // the scroll shown
        const char* path;  // its text
        const char* words;
        bool readable;
    } cases[] = {
        {"Canvas/say", "Canvas/say/text", "You fold the letter away; its words are in your notebook.", true},
        {"Canvas/say", "Canvas/say/text", "The clockmaker's coat. Its pockets are empty.", true},
        {"Canvas/inventory/hint_text", "Canvas/inventory/hint_text",
         "Drag the brass key from your bar onto the low door's lock.", true},
        {"Canvas/say", "Canvas/say/text",
         "Three lines of words are more than this scroll holds: they reach its rolled ends, above and below, "
         "and read badly.",
         false},
        {"Canvas/inventory/hint_text", "Canvas/inventory/hint_text",
         "Three lines of words are more than this scroll holds: they reach its rolled ends, above and below, "
         "and read badly.",
         false},
    };
    for (const Case& c : cases) {
        Room r;
        r.enter();
        eng::Object* text = r.find(c.path);
        ASSERT_TRUE(text && text->text) << c.path;
        r.find(c.box)->set_active(true);
        text->text->text = c.words;
        r.frames(1);
        std::string error;
        EXPECT_EQ(eng::expect_readable(*r.world, game::readable_roles, error), c.readable)
            << c.words << ": " << error;
        if (!c.readable) {
            EXPECT_NE(error.find("scroll"), std::string::npos) << error;
        }
    }
}

// Over an open view the hint keeps off the view's panel: where it stands it
// passes, and moved up onto the panel it is a fault of the readable check.
TEST(Answers, TheHintOverAViewKeepsOffItsPanel) {
    for (bool moved : {false, true}) {
        Room r;
        r.enter();
        r.click("Canvas/Bg1/zoom61");
        r.wait(1.0);
        ASSERT_TRUE(r.active("Canvas/Zoom/zoom61"));
        eng::Object* hint = r.find("Canvas/inventory/hint_text");
        hint->text->text = "Look closer at the painting.";
        hint->set_active(true);
        if (moved) hint->local_position.y += 40;
        r.frames(1);
        std::string error;
        EXPECT_EQ(eng::expect_readable(*r.world, game::readable_roles, error), !moved) << error;
        if (moved) {
            EXPECT_NE(error.find("hint_text/panel covers"), std::string::npos) << error;
        }
    }
}
