// Collecting: what a loaded game removes, the appear effects, the flight
// into the bar and its timing; the bar: building, scrolling limits, removal.
#include <random>

#include "room_fixture.h"

namespace {
using V = std::vector<int>;

// Checks, once every move has ended, that the bar shows inv_arr: the live
// slots (those not destroyed this frame) in order, each showing its item's
// graphic on its step, the newest at 0 and each older one 1.21 lower.
void expect_bar_shows_inventory(Room& r, const std::string& when) {
    std::vector<eng::Object*> slots;
    for (eng::Object* slot : r.find("Canvas/inventory/Boxes")->children())
        if (slot->alive() && !slot->destroy_pending()) slots.push_back(slot);
    V shown;
    int c = static_cast<int>(slots.size());
    for (int i = 0; i < c; ++i) {
        eng::Object* slot = slots[static_cast<size_t>(i)];
        int n = -1;
        EXPECT_TRUE(parse_name_number(slot->name, 4, n)) << when << ": " << slot->name;
        shown.push_back(n);
        EXPECT_TRUE(slot->child(n) && slot->child(n)->active_self()) << when << ": slot " << i;
        EXPECT_NEAR(slot->local_position.y, -(c - 1 - i) * kSlotStep, 1e-3) << when << ": slot " << i;
    }
    EXPECT_EQ(shown, r.inventory()) << when;
}

// What a pickup of item k does to the inventory and the bar (Object_Collect),
// with the collectable's removal list.
void pick_up(Room& r, int k, const std::string& removal = "") {
    Global& g = r.g();
    g.mouse_enabled = false;
    g.tween_val = k;
    if (!removal.empty()) g.iobj_remove_conditions("", removal);
    g.inv_arr.push_back(k);
    g.box_add->add_btn1();
}
}  // namespace

TEST(Collect, PickupFliesIntoTheBarAndBlocksOtherPressesUntilItLands) {
    Room r;
    r.enter();
    r.click("Canvas/Bg1/obj1");
    EXPECT_EQ(r.g().tween_val, 1);
    EXPECT_FALSE(r.g().mouse_enabled);
    EXPECT_TRUE(r.g().obj_arr[1]);
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 1}));
    EXPECT_EQ(r.plays("objtake_snd"), 1);
    EXPECT_TRUE(r.active("Canvas/tween_mc/1"));
    EXPECT_FALSE(r.world->find("Canvas/Bg1/obj1"));  // destroyed

    // Another collectable while the letter flies: ignored.
    r.g().mouse_enabled = true;  // even with the gate open, the flight refuses
    r.click("Canvas/Zoom/zoom1/obj2");
    EXPECT_FALSE(r.g().obj_arr[2]);
    r.g().mouse_enabled = false;

    r.wait(0.6);
    EXPECT_FALSE(r.world->find("Canvas/inventory/Boxes/slot1"));
    r.wait(0.15);  // 0.7 s after the pickup the slot is made
    EXPECT_TRUE(r.active(r.item(1)));
    EXPECT_FALSE(r.active("Canvas/tween_mc/1"));
    EXPECT_EQ(r.g().tween_val, 1);
    r.wait(0.3);
    EXPECT_EQ(r.g().tween_val, 0);
    EXPECT_TRUE(r.g().mouse_enabled);
    // The bar: the new slot on top, the four empty ones shifted down.
    eng::Object* boxes = r.find("Canvas/inventory/Boxes");
    ASSERT_EQ(boxes->child_count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(boxes->child(i)->local_position.y, -(4 - i) * 1.21f, 1e-4) << i;
}

TEST(Collect, CollectedObjectsAreGoneAtLoadAndPlayedEffectsAreNotReplayed) {
    Room r;
    r.enter([](Global& g) {
        g.obj_arr[1] = true;       // the letter was collected
        g.obj_eff_arr1[3] = true;  // the drawer's cog flashed before, but was left there
    });
    EXPECT_FALSE(r.world->find("Canvas/Bg1/obj1"));
    r.click("Canvas/inventory/right_arw");
    r.wait(0.3);
    r.click("Canvas/Bg2/zoom2");
    r.frames(1);
    EXPECT_TRUE(r.active("Canvas/Zoom/zoom2/obj3"));  // at once: no second flash
}

TEST(Collect, AppearEffectsTable) {
    struct Case {
        Object_Collect::effectz effect;
        double shows_after;  // seconds; 0 means it never hides
    } cases[] = {{Object_Collect::effectz::None, 0},
                 {Object_Collect::effectz::Ground, 0},
                 {Object_Collect::effectz::Blast, 0},
                 {Object_Collect::effectz::BlueStar, 1.0 / 60},
                 {Object_Collect::effectz::Thunder1, 2.6}};
    for (auto& c : cases) {
        Room r([&](eng::World& w) {
            w.find("Canvas/Bg1/obj1")->get<Object_Collect>()->appear_effect = c.effect;
        });
        r.enter();
        eng::Object* o = r.find("Canvas/Bg1/obj1");
        if (c.shows_after == 0) {
            EXPECT_TRUE(o->active_in_hierarchy()) << int(c.effect);
            EXPECT_FALSE(r.g().obj_eff_arr1[1]) << int(c.effect);
            continue;
        }
        EXPECT_TRUE(r.g().obj_eff_arr1[1]);
        if (c.effect == Object_Collect::effectz::Thunder1) {
            EXPECT_FALSE(o->active_in_hierarchy());
            r.wait(2.5);
            EXPECT_FALSE(o->active_in_hierarchy());
            r.wait(0.15);
        }
        EXPECT_TRUE(o->active_in_hierarchy()) << int(c.effect);
        r.wait(0.8);
        EXPECT_FLOAT_EQ(o->local_scale.x, 1);  // grown back to its scene scale
        EXPECT_FLOAT_EQ(o->sprite->material_alpha, 1);
    }
}

// The effect copies sit on the canvas (design pixels): their clip's scales
// must bring them back to world units, so the burst is drawn at the size of
// its sprite, growing to 1.3 times and settling at 1 before it vanishes.
TEST(Collect, AppearEffectsAreDrawnAtTheirSpritesSize) {
    Room r([&](eng::World& w) {
        w.find("Canvas/Bg1/obj1")->get<Object_Collect>()->appear_effect = Object_Collect::effectz::BlueStar;
    });
    r.enter();
    eng::Object* fx = nullptr;
    for (eng::Object* c : r.find("Canvas")->children())
        if (c->sprite && c->sprite->image == "bluestar") fx = c;
    ASSERT_NE(fx, nullptr);
    float size = fx->sprite->size.x;  // world units at scale 1
    r.wait(0.4);
    EXPECT_NEAR(eng::box_bounds(fx->world_matrix(), {0, 0}, fx->sprite->size).width(), 1.3f * size, 0.05f);
}

// The delayed appearance is a burst of sparks only: no picture stands in the
// item's place while it is hidden, so what a player sees and presses there is
// the item itself, drawn with its own image once it shows.
TEST(Collect, DelayedAppearanceDrawsNoStandInPicture) {
    Room r([&](eng::World& w) {
        w.find("Canvas/Bg1/obj1")->get<Object_Collect>()->appear_effect = Object_Collect::effectz::Thunder1;
    });
    r.enter();
    eng::Object* item = r.find("Canvas/Bg1/obj1");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->sprite, nullptr);
    const std::string own = item->sprite->image;
    r.wait(0.5);
    EXPECT_FALSE(item->active_in_hierarchy());
    int bursts = 0;
    for (eng::Object* c : r.find("Canvas")->children()) {
        if (c->name.rfind("obj_coll_eff", 0) != 0 || !c->active_in_hierarchy()) continue;
        ++bursts;
        EXPECT_EQ(c->sprite, nullptr) << "the burst draws " << c->sprite->image;
        EXPECT_NE(c->particles, nullptr);
    }
    EXPECT_EQ(bursts, 1);
    r.wait(2.5);
    EXPECT_TRUE(item->active_in_hierarchy());
    EXPECT_EQ(item->sprite->image, own);
}

TEST(Bar, RemovalTakesTheFirstOccurrenceAndClosesTheGap) {
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 3, 5, 3}); });
    eng::Object* boxes = r.find("Canvas/inventory/Boxes");
    ASSERT_EQ(boxes->child_count(), 7);
    eng::Object* older3 = boxes->child(4);
    eng::Object* newer3 = boxes->child(6);
    r.g().iobj_remove_fun(3);
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 5, 3}));
    EXPECT_EQ(r.plays("iobj_remove_snd"), 1);
    r.wait(0.35);
    EXPECT_FALSE(older3->alive());
    EXPECT_TRUE(newer3->alive());
    ASSERT_EQ(boxes->child_count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(boxes->child(i)->local_position.y, -(5 - i) * 1.21f, 1e-4) << i;
    // Removing what is not there changes nothing.
    r.g().iobj_remove_fun(8);
    EXPECT_TRUE(r.logged("inventry obj remove problem....8"));
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 5, 3}));
}

TEST(Bar, RemovalListsRemoveTheSecondAtOnceAndTheFirstHalfASecondLater) {
    Room r;
    r.enter([](Global& g) {
        g.inv_arr = InvList({0, 0, 0, 0, 1, 2, 3});
        g.door_arr[2] = true;
    });
    r.g().iobj_remove_conditions("door2,seen9", "1,2");
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 1, 2, 3}));  // seen 9 does not hold
    r.g().iobj_remove_conditions("door2", "1,2");
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 1, 3}));
    r.wait(0.45);
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 1, 3}));
    r.wait(0.1);
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 3}));
    r.g().iobj_remove_conditions("", "3");
    r.wait(0.55);
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0}));
    for (const char* nothing : {"", "0"}) r.g().iobj_remove_conditions("", nothing);
    r.g().iobj_remove_conditions("lamp2", "0");
    EXPECT_EQ(r.g().remove_iobj, 3);
}

TEST(Bar, SlotsRemovedInOneFrameAreNotCountedAgain) {
    // Two removals before the frame ends: each takes its own slot.
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 1, 2, 3}); });
    r.g().iobj_remove_fun(1);
    r.g().iobj_remove_fun(2);
    r.wait(0.5);
    EXPECT_EQ(r.inventory(), (V{0, 0, 0, 0, 3}));
    expect_bar_shows_inventory(r, "two removals in one frame");

    // A pickup whose removal list names two items: the second goes in the
    // same frame, the first half a second later, and the new slot lands on top.
    Room p([](eng::World& w) { w.find("Canvas/Bg1/obj1")->get<Object_Collect>()->iobj_remove = "2,3"; });
    p.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 2, 3, 4}); });
    p.click("Canvas/Bg1/obj1");
    p.wait(1.5);
    EXPECT_EQ(p.inventory(), (V{0, 0, 0, 0, 4, 1}));
    expect_bar_shows_inventory(p, "pickup removing two");
}

TEST(Bar, AgreesWithTheInventoryAfterAnySequenceOfAddsAndRemovals) {
    // Random pickups (some with removal lists), removals of items the list
    // holds (the one in flight too) and of two in a row, with 0 to 45 frames
    // between steps; every few steps the bar settles and is compared.
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 1, 2}); });
    std::mt19937 rng(20261225);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    for (int step = 1; step <= 240; ++step) {
        Global& g = r.g();
        int kind = pick(4);
        if (g.inv_arr.size() > 12) kind = 1;
        if (kind == 0 && g.tween_val == 0) {
            std::string removal;
            if (pick(3) == 0 && g.inv_arr.size() >= 2)
                removal = std::to_string(g.inv_arr[pick(g.inv_arr.size())]) + "," +
                          std::to_string(g.inv_arr[pick(g.inv_arr.size())]);
            pick_up(r, 1 + pick(7), removal);
        } else if (kind == 1 && g.inv_arr.size() > 0) {
            g.iobj_remove_fun(g.inv_arr[pick(g.inv_arr.size())]);
        } else if (kind == 2 && g.inv_arr.size() >= 2) {
            g.iobj_remove_fun(g.inv_arr[pick(g.inv_arr.size())]);
            g.iobj_remove_fun(g.inv_arr[pick(g.inv_arr.size())]);
        }
        r.frames(pick(46));
        if (step % 8 == 0) {
            r.wait(1.5);
            expect_bar_shows_inventory(r, "step " + std::to_string(step));
            if (HasFailure()) return;
        }
    }
}

TEST(Bar, ScrollingStopsAtTheEndsAndWaitsBetweenSteps) {
    Room r;
    r.enter();
    eng::Object* boxes = r.find("Canvas/inventory/Boxes");
    float home = boxes->local_position.y;
    r.g().down_arw_fun();  // four slots fit: nothing to scroll to
    EXPECT_TRUE(r.g().i_box_move);
    r.g().up_arw_fun();
    EXPECT_TRUE(r.g().i_box_move);

    Room full;
    full.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 1, 2, 3, 4, 5, 6}); });
    boxes = full.find("Canvas/inventory/Boxes");
    home = boxes->local_position.y;
    full.g().down_arw_fun();
    EXPECT_FALSE(full.g().i_box_move);
    full.g().down_arw_fun();  // within 0.6 s: ignored
    full.wait(0.55);
    EXPECT_NEAR(boxes->local_position.y, home + 121, 1e-3);
    full.wait(0.1);
    EXPECT_TRUE(full.g().i_box_move);
    // The newest slot is now above the upper button: it cannot be grabbed.
    full.frames(1);
    EXPECT_FALSE(full.find(full.item(6))->collider->enabled);
    EXPECT_TRUE(full.find(full.item(5))->collider->enabled);
    full.g().up_arw_fun();
    full.wait(0.65);
    EXPECT_NEAR(boxes->local_position.y, home, 1e-3);
    full.g().up_arw_fun();  // the newest slot is below the upper button again
    EXPECT_TRUE(full.g().i_box_move);
    full.frames(1);
    EXPECT_TRUE(full.find(full.item(6))->collider->enabled);
    // Slots below the lower button, and the empty graphic, are never grabbable.
    EXPECT_FALSE(full.find("Canvas/inventory/Boxes/slot0/0")->collider->enabled);
    EXPECT_FALSE(full.find(full.item(1))->collider->enabled);  // sixth from the top: below the lower button
}

// The bar's window: slot frames and items are drawn only between the inner
// edges of the two scroll buttons, scrolled or not; an item carried out of
// its slot is drawn wherever it goes.
TEST(Bar, TheWindowBetweenTheButtonsClipsTheSlotsButNotADraggedItem) {
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 1, 2, 3, 4, 5, 6}); });
    eng::Object* up = r.find("Canvas/inventory/i_btn/ipanel_up");
    eng::Object* down = r.find("Canvas/inventory/i_btn/ipanel_down");
    float top = eng::box_bounds(up->world_matrix(), {0, 0}, up->rect_size).min_y;
    float bottom = eng::box_bounds(down->world_matrix(), {0, 0}, down->rect_size).max_y;
    // The slots' frames and items, and whether each is drawn clipped to the window.
    auto slot_parts = [&](int& unclipped) {
        eng::DrawList list;
        r.world->build_draw_list(list);
        int parts = 0;
        unclipped = 0;
        for (const eng::DrawItem& d : list.items) {
            if (d.sorting_order != 33 && d.sorting_order != 34) continue;
            ++parts;
            if (d.clip < 0) {
                ++unclipped;
                continue;
            }
            const eng::Rect& w = list.clips[size_t(d.clip)];
            EXPECT_FALSE(d.clip_outside);
            EXPECT_NEAR(w.max_y, top, 1e-4);
            EXPECT_NEAR(w.min_y, bottom, 1e-4);
        }
        return parts;
    };
    int unclipped = 0;
    EXPECT_EQ(slot_parts(unclipped), 18);  // nine frames, nine items
    EXPECT_EQ(unclipped, 0);
    r.g().down_arw_fun();
    r.wait(0.7);
    EXPECT_EQ(slot_parts(unclipped), 18);
    EXPECT_EQ(unclipped, 0);

    // The bulb carried over the room: its graphic leaves the window.
    r.press(r.item(2));
    eng::Vec2 room = r.world->camera().world_to_screen({0, 0});
    r.world->set_pointer(room, true);
    r.frames(2);
    slot_parts(unclipped);
    EXPECT_EQ(unclipped, 1);
    r.last_point = room;
    r.release();  // dropped on nothing: back into its slot, and into the window
    r.frames(1);
    slot_parts(unclipped);
    EXPECT_EQ(unclipped, 0);
}

// Every item the bar can hold has its own picture in the slot template, and
// each is clipped by the bar's window like the first ones: scrolled, none is
// drawn over the scroll buttons.
TEST(Bar, EveryItemsPictureIsClippedByTheWindow) {
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); });
    auto unclipped_items = [&] {
        eng::DrawList list;
        r.world->build_draw_list(list);
        int n = 0;
        for (const eng::DrawItem& d : list.items)
            if (d.sorting_order == 34 && d.clip < 0) ++n;
        return n;
    };
    EXPECT_EQ(unclipped_items(), 0);
    for (int i = 0; i < 3; ++i) {
        r.g().down_arw_fun();
        r.wait(0.7);
        EXPECT_EQ(unclipped_items(), 0) << "after " << i + 1 << " scrolls";
    }
}

TEST(Bar, APickupWhileScrolledBringsTheBarBack) {
    Room r;
    r.enter([](Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 3, 4, 5, 6, 7}); });
    eng::Object* boxes = r.find("Canvas/inventory/Boxes");
    float home = boxes->local_position.y;
    r.g().down_arw_fun();
    r.wait(0.7);
    ASSERT_GE(boxes->world_position().y, 1.0f);
    r.click("Canvas/Bg1/obj1");
    r.wait(0.75);
    EXPECT_NEAR(boxes->local_position.y, home, 1e-3);
    r.wait(0.3);
    EXPECT_EQ(boxes->child_count(), 10);
}

TEST(Popup, OpeningWaitsForContentAndForTheZoomViewToClose) {
    Room r;
    r.enter();
    ASSERT_FALSE(r.g().testing);  // the shipped scene
    r.click("Canvas/Bg1/zoom1");
    ASSERT_TRUE(r.g().zoom);
    r.g().popup_open();
    eng::Object* popup = r.find("Canvas/Game_Popup");
    float hidden = popup->local_position.y;
    for (int i = 0; i < 3; ++i) {  // no content yet: it keeps asking, every 3 s
        r.wait(3.0);
        EXPECT_TRUE(r.g().is_invoking("popup_open"));
        EXPECT_EQ(popup->local_position.y, hidden);
    }
    r.g().popup_loaded = true;  // content, but the zoom view is still open
    r.wait(3.0);
    EXPECT_EQ(popup->local_position.y, hidden);
    r.click("Canvas/Zoom/zoom_close");
    r.wait(3.0);
    r.wait(0.6);
    EXPECT_FALSE(r.g().is_invoking("popup_open"));
    EXPECT_NEAR(popup->local_position.y, 0, 1e-3);
    EXPECT_FALSE(r.active("Canvas/Bg1"));
    EXPECT_FALSE(r.active("Canvas/inventory"));
}

TEST(Popup, TestModeNeverOpensIt) {
    Room r(Room::options().with_test_mode());
    r.enter();
    ASSERT_TRUE(r.g().testing);
    r.g().popup_loaded = true;
    r.g().popup_open();
    EXPECT_FALSE(r.g().is_invoking("popup_open"));
    r.wait(0.6);
    EXPECT_TRUE(r.active("Canvas/Bg1"));
}
