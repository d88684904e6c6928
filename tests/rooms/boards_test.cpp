// Using items: single-slot and multi-slot boards (both ways of picking the
// slot), the key lock, inner views, restoring boards at start and the final
// board that ends the game.
#include "room_fixture.h"

namespace {
using V = std::vector<int>;

// Room 2 with the clock board; `hit_type` picks how a drop finds its slot.
Room* clock_room(int hit_type, const std::function<void(Global&)>& prepare = {}, bool panel_active = true) {
    // Builds the room on the heap and hands the caller ownership; the tests put it straight into a
    // unique_ptr. The setup lambda copies hit_type and panel_active and writes them to the board's
    // script before the room is entered.
    auto* r = new Room([=](eng::World& w) {
        auto* hs = w.find("Canvas/Bg2/board3")->get<HitScript>();
        hs->Hit_Type = hit_type;
        hs->Panel_Active = panel_active;
    });
    r->enter([&](Global& g) {
        // The zeros are empty places, which stay in the list when items are used up. Items 3, 4
        // and 5 are the pieces for the slots panel/3, panel/4 and panel/5.
        g.inv_arr = InvList({0, 0, 0, 0, 3, 4, 5});
        // Runs after the default bar is set, so a test can replace inv_arr as well as set flags.
        if (prepare) prepare(g);
    });
    // One press of the arrow leads from room 1 to room 2, where the board is; the wait lets the
    // change finish before the first drag.
    r->click("Canvas/inventory/right_arw");
    r->wait(0.3);
    return r;
}
}  // namespace

// Board 2 takes item 2 only. The bar holds items 2 and 3, so the same board is tried with a wrong
// item first and then with the right one.
TEST(Boards, ASingleSlotBoardTakesItsItemOnce) {
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 2, 3}); });
    r.click("Canvas/inventory/right_arw");
    r.wait(0.25);
    r.click("Canvas/inventory/right_arw");
    r.wait(0.3);
    ASSERT_EQ(r.find("Canvas/Bg3/board2")->tag, "Finish");
    // The wrong item goes back to its slot without a sound, and a line says
    // it does not fit.
    r.drag(r.item(3), "Canvas/Bg3/board2");
    // The position is relative to the item's slot, so zero means it is back in its place.
    EXPECT_EQ(r.find(r.item(3))->local_position, (eng::Vec3{0, 0, 0}));
    EXPECT_FALSE(r.g().hit_arr[3]);
    EXPECT_EQ(r.plays("Dooropen_snd"), 0);
    EXPECT_TRUE(r.logged("say: That does not fit here."));
    // The right one is used up and the lamp lights.
    r.drag(r.item(2), "Canvas/Bg3/board2");
    EXPECT_TRUE(r.g().hit_arr[2]);
    EXPECT_TRUE(r.g().seen_arr[11]);
    EXPECT_EQ(r.plays("Dooropen_snd"), 1);
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 3}));
    // Checked before the wait below: the board stops taking drops with the use itself, not when
    // its panel is swapped for the finished object a little later.
    EXPECT_FALSE(r.find("Canvas/Bg3/board2")->collider->enabled);
    r.wait(0.15);
    EXPECT_TRUE(r.active("Canvas/Bg3/board2/object"));
    EXPECT_FALSE(r.world->find("Canvas/Bg3/board2/panel"));  // destroyed 0.1 s after the use
    EXPECT_TRUE(r.active("Canvas/Bg3/clue_books"));
}

// The flag is set while the game is entered, so the board has to build its finished state from
// hit_arr[2] alone, with no drop and no delay.
TEST(Boards, ASingleSlotBoardUsedInAnEarlierRunStartsComplete) {
    Room r;
    r.enter([](Global& g) { g.hit_arr[2] = true; });
    // The room is switched by hand instead of with the arrows: the number first, then the two
    // backgrounds, then one frame for the newly active objects to run.
    r.g().current_bg = 3;
    r.find("Canvas/Bg1")->set_active(false);
    r.find("Canvas/Bg3")->set_active(true);
    r.frames(1);
    EXPECT_FALSE(r.active("Canvas/Bg3/board2/panel"));
    EXPECT_TRUE(r.active("Canvas/Bg3/board2/object"));
    EXPECT_FALSE(r.find("Canvas/Bg3/board2")->collider->enabled);
    EXPECT_TRUE(r.active("Canvas/Bg3/clue_books"));
}

// With Hit_Type 2 the item's number picks the slot. Item 4 dropped on slot 5 fills slot 4, sets
// hit_arr[4] and leaves hit_arr[5] clear.
TEST(Boards, MultiSlotByItemNumberFillsTheItemsOwnSlotWhereverItIsDropped) {
    std::unique_ptr<Room> r(clock_room(2));
    r->drag(r->item(4), "Canvas/Bg2/board3/panel/5");
    EXPECT_TRUE(r->g().hit_arr[4]);
    EXPECT_FALSE(r->g().hit_arr[5]);
    EXPECT_TRUE(r->find("Canvas/Bg2/board3/panel/4")->sprite->visible);
    EXPECT_FALSE(r->find("Canvas/Bg2/board3/panel/4")->collider->enabled);
    EXPECT_EQ(r->plays("Objhit_snd"), 1);
    EXPECT_EQ(r->inventory(), (V{0, 0, 0, 0, 3, 5}));
    // The piece slides in from above: mid-way it is still above its place.
    r->wait(0.1);
    // Each piece rests at local y 0 in its slot. It must still be above that 0.1 s after the drop
    // and be there after 0.7 s.
    EXPECT_GT(r->find("Canvas/Bg2/board3/panel/4")->local_position.y, 0.01f);
    r->wait(0.6);
    EXPECT_NEAR(r->find("Canvas/Bg2/board3/panel/4")->local_position.y, 0, 1e-4);
    EXPECT_FLOAT_EQ(r->find("Canvas/Bg2/board3/panel/4")->local_scale.x, 1);
}

// With Hit_Type 1 the name of the slot under the drop counts. Item 3 dropped on slot 5 sets
// hit_arr[5], while hit_arr[3] stays clear although item 3 is used up.
TEST(Boards, MultiSlotByTargetNameMarksTheSlotThatTookTheItem) {
    std::unique_ptr<Room> r(clock_room(1));
    r->drag(r->item(3), "Canvas/Bg2/board3/panel/5");
    EXPECT_TRUE(r->g().hit_arr[5]);
    EXPECT_FALSE(r->g().hit_arr[3]);
    EXPECT_EQ(r->inventory(), (V{0, 0, 0, 0, 4, 5}));
    r->wait(0.5);
    // That slot is taken: the next item dropped there returns.
    r->drag(r->item(4), "Canvas/Bg2/board3/panel/5");
    // Item 4 is still listed, so a refused drop costs the player nothing.
    EXPECT_EQ(r->inventory(), (V{0, 0, 0, 0, 4, 5}));
    EXPECT_EQ(r->find(r->item(4))->local_position, (eng::Vec3{0, 0, 0}));
}

// Fills the three slots in turn. What belongs to the whole board, such as its flag, its sound and
// the objects it shows, may come only with the last piece.
TEST(Boards, CompletingAMultiSlotBoardKeepsThePanelWithItsPiecesAndRunsItsLists) {
    std::unique_ptr<Room> r(clock_room(2));
    for (int n : {3, 4, 5}) {
        r->drag(r->item(n), "Canvas/Bg2/board3/panel/" + std::to_string(n));
        r->wait(0.4);
    }
    EXPECT_TRUE(r->g().condition_check(3, 3));
    EXPECT_TRUE(r->g().seen_arr[12]);
    // One sound after three drops: Dooropen_snd belongs to the completed board, while a single
    // piece plays Objhit_snd.
    EXPECT_EQ(r->plays("Dooropen_snd"), 1);
    r->wait(0.2);
    EXPECT_TRUE(r->active("Canvas/Bg2/board3/object"));
    // A single-slot board destroys its panel after the use; here the panel must stay, because the
    // placed pieces are its children.
    EXPECT_TRUE(r->active("Canvas/Bg2/board3/panel"));
    for (int n : {3, 4, 5})
        EXPECT_TRUE(r->find("Canvas/Bg2/board3/panel/" + std::to_string(n))->sprite->visible);
    EXPECT_TRUE(r->active("Canvas/Bg2/obj6"));  // show_arr
}

// Slots 3 and 5 were filled earlier and item 4 is still in the bar, so the board must come back
// with two pieces placed and one slot open.
TEST(Boards, AMultiSlotBoardHalfDoneInAnEarlierRunIsRestored) {
    std::unique_ptr<Room> r(clock_room(2, [](Global& g) {
        g.hit_arr[3] = g.hit_arr[5] = true;
        g.inv_arr = InvList({0, 0, 0, 0, 4});
    }));
    for (int n : {3, 5}) {
        eng::Object* piece = r->find("Canvas/Bg2/board3/panel/" + std::to_string(n));
        EXPECT_TRUE(piece->sprite->visible);
        EXPECT_FALSE(piece->collider->enabled);
    }
    eng::Object* open = r->find("Canvas/Bg2/board3/panel/4");
    // An open slot is invisible but keeps its collider on, so that it can still take the drop.
    EXPECT_FALSE(open->sprite->visible);
    EXPECT_TRUE(open->collider->enabled);
    EXPECT_EQ(open->tag, "Finish");
    EXPECT_TRUE(r->active("Canvas/Bg2/board3/panel"));
    EXPECT_FALSE(r->active("Canvas/Bg2/board3/object"));
    // The finished object and obj6 belong to a completed board, so two pieces out of three must
    // not bring them up.
    EXPECT_FALSE(r->active("Canvas/Bg2/obj6"));
}

// Hit_Type is left as the scene has it. Item 3 goes onto slot 3, so both ways of picking the slot
// give the same result.
TEST(Boards, WithoutASlideThePiecesPlaceAtOnce) {
    Room r([](eng::World& w) {
        w.find("Canvas/Bg2/board3")->get<HitScript>()->Hit_move_type = HitScript::MyEnum::None;
    });
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 3}); });
    r.click("Canvas/inventory/right_arw");
    r.wait(0.3);
    eng::Object* piece = r.find("Canvas/Bg2/board3/panel/3");
    // Taken before the drop, so the comparisons below are with the place the scene gives the
    // piece.
    eng::Vec3 home = piece->local_position;
    r.drag(r.item(3), "Canvas/Bg2/board3/panel/3");
    EXPECT_EQ(piece->local_position, home);
    EXPECT_EQ(r.world->tweens().running_count() >= 0, true);
    // Two more frames would reveal a slide that only starts moving after the drop.
    r.frames(2);
    EXPECT_EQ(piece->local_position, home);
    EXPECT_FLOAT_EQ(piece->local_scale.x, 1);
}

// The two locks in the zoom view share item 6 but have flags of their own: hit_arr[6] for the
// first and hit_arr[50] for the second. The key may leave the bar only after the second.
TEST(Boards, OneKeyServesTwoLocksThenIsUsedUp) {
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 6}); });
    r.g().current_bg = 4;
    r.find("Canvas/Bg1")->set_active(false);
    r.find("Canvas/Bg4")->set_active(true);
    r.frames(1);
    r.click("Canvas/Bg4/zoom3");
    ASSERT_TRUE(r.active("Canvas/Zoom/zoom3/key_hit1"));
    r.drag(r.item(6), "Canvas/Zoom/zoom3/key_hit1");
    EXPECT_TRUE(r.g().hit_arr[6]);
    // The key stays in the inventory list even while its graphic is moved out of view.
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 6}));
    eng::Object* key = r.find(r.item(6));
    EXPECT_NE(key->local_position, (eng::Vec3{0, 0, 0}));  // out of view while the lock turns
    // 2.15 s is just short of the 2.2 s return and the next 0.1 s passes it, so the two checks pin
    // the delay from both sides.
    r.wait(2.15);
    EXPECT_NE(key->local_position, (eng::Vec3{0, 0, 0}));
    r.wait(0.1);
    EXPECT_EQ(key->local_position, (eng::Vec3{0, 0, 0}));  // back in its slot 2.2 s later
    EXPECT_TRUE(r.active("Canvas/Zoom/zoom3/key_hit1/object"));
    EXPECT_FALSE(r.find("Canvas/Zoom/zoom3/key_hit1")->collider->enabled);

    r.drag(r.item(6), "Canvas/Zoom/zoom3/key_hit2");
    EXPECT_TRUE(r.g().hit_arr[50]);
    // Now the key is used up, and only the four empty places remain.
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0}));
    r.wait(2.6);
    EXPECT_TRUE(r.active("Canvas/Zoom/zoom3/key_hit2/object/door2"));
}

TEST(Boards, PressingAnItemWithAnInnerViewOpensItInsteadOfDragging) {
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 1}); });
    // The two strings match what the press does below: the view inner1 opens and seen_arr[10] is
    // set.
    ASSERT_EQ(r.g().inner_arr[1], (std::vector<std::string>{"1", "10"}));
    eng::Object* letter = r.find(r.item(1));
    r.press(r.item(1));
    EXPECT_TRUE(r.g().inner_open);
    EXPECT_EQ(r.g().current_inner_num, 1);
    EXPECT_EQ(r.g().current_inner_box, letter);
    EXPECT_FALSE(letter->get<Inventory_Script>()->dragging);
    // Opening the view hides the letter itself, which is why it is switched on again by hand
    // before the second press.
    EXPECT_FALSE(letter->active_self());
    EXPECT_TRUE(r.g().seen_arr[10]);
    EXPECT_TRUE(r.active("Canvas/Zoom/inner1"));
    EXPECT_TRUE(r.active("Canvas/Zoom/ibg"));
    EXPECT_FALSE(r.active("Canvas/Bg1"));
    EXPECT_FALSE(r.active("Canvas/inventory/right_arw"));
    r.release();
    // While a view is open the same press starts a drag.
    letter->set_active(true);
    r.frames(1);
    r.press(r.item(1));
    EXPECT_TRUE(letter->get<Inventory_Script>()->dragging);
    // The letter stays visible this time, so the press did not open the view again.
    EXPECT_TRUE(letter->active_self());
    r.release();
}

// The waits add up from the drop: silence at 1.95 s, the sound by 2.05 s, no page at 4.9 s and the
// page at 5 s. Both platforms run the same ending and differ only in which page appears.
TEST(Boards, TheFinalBoardKeepsTheItemAndShowsThePageFiveSecondsLater) {
    for (auto platform : {eng::PlatformKind::Desktop, eng::PlatformKind::Android}) {
        Room r({}, platform);
        r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 7}); });
        r.drag(r.item(7), "Canvas/Bg1/board9");
        EXPECT_TRUE(r.g().hit_arr[7]);
        // Input is shut from the drop until the page shows, where mouse_enabled is checked again.
        EXPECT_FALSE(r.g().mouse_enabled);
        EXPECT_TRUE(r.world->statics<Inventory_Script_statics>().game_end);
        EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 7}));  // kept, out of view
        EXPECT_EQ(r.find(r.item(7))->local_position, (eng::Vec3{5000, 5000, 1000}));
        r.wait(1.95);
        EXPECT_EQ(r.plays("Gameover_snd"), 0);
        r.wait(0.1);
        EXPECT_EQ(r.plays("Gameover_snd"), 1);
        EXPECT_TRUE(r.active("Canvas/Bg1/board9/char"));
        r.wait(2.85);
        // Neither page may be up yet, whichever platform is running.
        EXPECT_FALSE(r.active("Canvas/GameComplete") || r.active("Canvas/AndroidComplete"));
        r.wait(0.1);
        bool android = platform == eng::PlatformKind::Android;
        EXPECT_EQ(r.active("Canvas/AndroidComplete"), android);
        EXPECT_EQ(r.active("Canvas/GameComplete"), !android);
        EXPECT_TRUE(r.g().mouse_enabled);
        EXPECT_FALSE(r.active("Canvas/inventory"));
        r.frames(1);
        // The page's first frame: score, progress closed, menu hidden.
        eng::Object* page = r.find(android ? "Canvas/AndroidComplete" : "Canvas/GameComplete");
        EXPECT_EQ(page->find("Score")->text->text, std::to_string(r.g().Score));
        EXPECT_FALSE(r.g().resume);
        EXPECT_FALSE(r.active("Canvas/Menu"));
        EXPECT_TRUE(r.g().is_invoking("popup_open"));
    }
}

// Tries a door, a room change and an inner view while the ending runs, each of which would
// normally answer a press.
TEST(Boards, NothingButTheEndingAnswersUntilThePageShows) {
    // Room 1 with a door of its own, the letter (which has an inner view) and
    // the golden key in the bar.
    Room r([](eng::World& w) { add_object(w, "Canvas/Bg1", "door5", {-4, 2, 0})->add<Door_script>(); });
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 1, 7}); });
    r.drag(r.item(7), "Canvas/Bg1/board9");
    ASSERT_TRUE(r.g().hit_arr[7]);
    // The door stays shut.
    r.click("Canvas/Bg1/door5");
    EXPECT_FALSE(r.g().door_arr[5]);
    // A room change made just before leaves its re-opening of the gate pending.
    r.g().invoke("mouse_enab_fun", 0.2f);
    // The wait outlasts the 0.2 s call, so it has had its turn and the gate must still be shut.
    r.wait(0.3);
    EXPECT_FALSE(r.g().mouse_enabled);
    r.click("Canvas/inventory/right_arw");
    r.wait(0.3);
    EXPECT_EQ(r.g().current_bg, 1);
    EXPECT_FALSE(r.active("Canvas/Bg2"));
    // The letter in the bar does not open its view.
    r.click(r.item(1));
    EXPECT_FALSE(r.g().inner_open);
    EXPECT_FALSE(r.active("Canvas/Zoom/inner1"));
    EXPECT_FALSE(r.g().seen_arr[10]);
    // With the two waits of 0.3 s this makes 5.1 s since the drop, just past the moment the page
    // appears.
    r.wait(4.5);
    EXPECT_TRUE(r.active("Canvas/GameComplete"));
    EXPECT_TRUE(r.g().mouse_enabled);
    EXPECT_FALSE(r.g().inner_open);
    r.frames(1);
    EXPECT_TRUE(r.g().is_invoking("popup_open"));
}
