// The faults a new player met in the bundled game (the captures of the
// review), each put back into today's scene as it was and caught by the
// readable check; today's scene at the same place passes.
#include <string>

#include "platform/readable.h"
#include "room_fixture.h"

namespace {

using eng::Vec3;

// The scene as it was: an object's old place, scale or size.
void place(eng::World& w, const std::string& path, Vec3 at) { w.find(path)->local_position = at; }
// z stays 1; only the width and height of the object change.
void scale(eng::World& w, const std::string& path, float s) { w.find(path)->local_scale = {s, s, 1}; }

// Shows room `n` (after `prepare` set the progress) as the arrows would.
void show_room(Room& r, int n, const std::function<void(Global&)>& prepare = {}) {
    // The progress has to be set before room 1 starts, because a room's objects read it when they
    // start; a door already open, for instance, is restored then.
    r.enter(prepare);
    // enter() already ends in room 1, so there is nothing to swap for it. For another room, Bg1
    // goes off before the new one comes on, so the two are not shown together.
    if (n != 1) {
        r.g().current_bg = n;
        r.find("Canvas/Bg1")->set_active(false);
        r.find("Canvas/Bg" + std::to_string(n))->set_active(true);
    }
    // One second is well past the pause after a move, so the frame is judged at rest and a tap
    // that follows finds the gate open.
    r.wait(1);
}

// Opens zoom view `view` through its spot in room `room`, the spot shown
// whatever came before it.
void open_view(Room& r, int room, int view) {
    show_room(r, room);
    const std::string spot = "Canvas/Bg" + std::to_string(room) + "/zoom" + std::to_string(view);
    r.find(spot)->set_active(true);
    // A spot that was hidden until now gets a frame to start before it is tapped.
    r.frames(1);
    r.click(spot);
    r.wait(1);
}

// The title with the house-ad banner filled as its feed fills it.
void show_banner(Room& r) {
    r.find("Canvas/Title/My_Ads")->set_active(true);
    r.find("Canvas/Title/My_Ads/My_Bta/Game_Name")->text->text = "TVR Bta Game";
    r.find("Canvas/Title/My_Ads/My_Bta/Acc_Name")->text->text = "TVR Studio";
    // The flag is raised after the texts are filled, and the two frames that follow let the game
    // react to it with the final names in place.
    r.g().my_Bta_ads_loaded = true;
    r.frames(2);
}

// The house interstitial over the title, filled.
void show_interstitial(Room& r) {
    r.find("Canvas/Title/My_Ads")->set_active(true);
    // Both levels are switched on, since an object shows only while its parents are active too.
    r.find("Canvas/Title/My_Ads/My_Ita")->set_active(true);
    r.find("Canvas/Title/My_Ads/My_Ita/Game_Name")->text->text = "TVR Ita Game";
    r.find("Canvas/Title/My_Ads/My_Ita/Acc_Name")->text->text = "TVR Studio";
    r.frames(2);
}

// The more-games popup opened on the title, its pages loaded.
void show_popup(Room& r) {
    r.g().popup_loaded = true;
    r.g().popup_open();
    r.wait(2);
}

// Turns the check's result into one string: empty when the frame is readable, otherwise the
// message. A test can then search it for a part or compare it with "", and a failure prints the
// whole message.
std::string faults(Room& r) {
    std::string error;
    return eng::expect_readable(*r.world, game::readable_roles, error) ? "" : error;
}

// as_it_was runs on the loaded scene before the first frame and puts the old layout back. reach
// then plays to the frame to be judged; it runs on the old scene and on today's, so it may not
// depend on anything as_it_was changed.
struct Case {
    const char* capture;
    std::function<void(eng::World&)> as_it_was;
    std::function<void(Room&)> reach;
    const char* fault;  // a part of the message the old frame fails with
};

// The letter in a message tells the kind of finding: in (a) a text lies under something, in (b) an
// object stands where it should not, in (c) one object covers another. Entries that give only a
// path accept any kind for that object. Two entries may share a capture when it showed two
// separate findings.
const Case kCases[] = {
    {"pans-past-panel",
     [](eng::World& w) {
         // The view's scale multiplies its children's local places, so both must go back together.
         // At 100, an x of -3.75 lies 375 units left of the centre, taking drag's own scale and
         // offset as neutral.
         scale(w, "Canvas/Zoom/zoom35", 100);
         place(w, "Canvas/Zoom/zoom35/drag/num_hit1", {-3.75f, 0.9f, 0});
         place(w, "Canvas/Zoom/zoom35/drag/p1", {-3.75f, -1.6f, 0});
     },
     [](Room& r) { open_view(r, 6, 35); }, "(b) Canvas/Zoom/zoom35/drag/num_hit1 stands"},
    {"shadows-past-panel",
     [](eng::World& w) {
         scale(w, "Canvas/Zoom/zoom36", 100);
         place(w, "Canvas/Zoom/zoom36/clue/image1", {-3.75f, 1.2f, 0});
         place(w, "Canvas/Zoom/zoom36/clue/c3", {-3.75f, -1.5f, 0});
     },
     [](Room& r) { open_view(r, 6, 36); }, "(b) Canvas/Zoom/zoom36/clue/c3 stands"},
    {"rings-goal-past-panel",
     [](eng::World& w) {
         scale(w, "Canvas/Zoom/zoom46", 100);
         place(w, "Canvas/Zoom/zoom46/puzzle/b4", {3.7f, 0.95f, 0});
     },
     [](Room& r) { open_view(r, 9, 46); }, "(b) Canvas/Zoom/zoom46/puzzle/b4 stands"},
    {"rings-goal-past-panel: the ? button over the frame",
     [](eng::World& w) {
         // b4 keeps today's place here; only the view's scale and the button go back, so the
         // expected message is about the button.
         scale(w, "Canvas/Zoom/zoom46", 100);
         place(w, "Canvas/inventory/hint_btn", {-440, 300, 0});
     },
     [](Room& r) { open_view(r, 9, 46); }, "(c) Canvas/inventory/hint_btn covers"},
    {"bookcase-under-buttons",
     [](eng::World& w) { w.find("Canvas/Bg3/door1")->get<Door_script>()->moveX = 4.1f; },
     [](Room& r) { show_room(r, 3, [](Global& g) { g.door_arr[1] = true; }); }, "Canvas/Bg3/door1"},
    {"cellar-door-under-hint-button",
     [](eng::World& w) {
         // moveY matters only once the door is open, so reach sets door_arr[3] before entering. It
         // sets hit_arr[8] as well, because the door sits inside board8.
         w.find("Canvas/Bg4/board8/object/door3")->get<Door_script>()->moveY = 4.4f;
         place(w, "Canvas/inventory/hint_btn", {-440, 300, 0});
     },
     [](Room& r) { show_room(r, 4, [](Global& g) { g.hit_arr[8] = g.door_arr[3] = true; }); },
     "(c) Canvas/inventory/hint_btn covers"},
    {"hall-sign-over-picture",
     [](eng::World& w) {
         place(w, "Canvas/Bg1/sign", {2.6f, 2.55f, 0});
         w.find("Canvas/Bg1/sign")->sprite->size = {4.2f, 1.3f};
     },
     [](Room& r) { show_room(r, 1); }, "Canvas/Bg1/sign"},
    {"end-page",
     [](eng::World& w) {
         place(w, "Canvas/GameComplete/heading", {0, 120, 0});
         place(w, "Canvas/GameComplete/score_label", {0, 45, 0});
         place(w, "Canvas/GameComplete/Score", {0, -10, 0});
         place(w, "Canvas/GameComplete/thanks", {0, -120, 0});
         for (const char* b : {"game1", "game2", "game3", "game4"}) {
             // Only y goes back; the four game icons keep today's x.
             w.find(std::string("Canvas/GameComplete/") + b)->local_position.y = -178;
             w.find(std::string("Canvas/GameComplete/") + b + "/name")->set_active(false);  // none then
         }
         place(w, "Canvas/GameComplete/more_game", {-300, -178, 0});
         place(w, "Canvas/GameComplete/fb", {300, -178, 0});
     },
     [](Room& r) {
         show_room(r, 1);
         // The page is switched on directly, which spares the case from playing the last puzzle
         // and waiting for the ending.
         r.find("Canvas/GameComplete")->set_active(true);
         r.wait(0.5);
     },
     "(b) Canvas/GameComplete/game1 stands"},
    {"promo-banner-over-title",
     [](eng::World& w) {
         place(w, "Canvas/Title/My_Ads/My_Bta", {-390, 290, 0});
         w.find("Canvas/Title/My_Ads/My_Bta")->rect_size = {460, 110};
     },
     show_banner,
     "(a) text Canvas/Title/game_title \"THE CLOCKMAKER'S HOUSE\" is under Canvas/Title/My_Ads/My_Bta"},
    {"promo-banner-over-title: the game's name wraps onto the banner's edge",
     [](eng::World& w) {
         // This must be a reference: changing a copy of the text would leave the scene as it is
         // today.
         eng::Text& name = *w.find("Canvas/Title/My_Ads/My_Bta/Game_Name")->text;
         name.fit = false;
         name.font_size = 34;
     },
     show_banner, "(b) Canvas/Title/My_Ads/My_Bta/Game_Name stands"},
    {"promo-interstitial-stretched: the icon over the panel's frame",
     [](eng::World& w) {
         // Placed by its centre, a 110-unit icon here reaches left to -385 and down to -285.
         place(w, "Canvas/Title/My_Ads/My_Ita/Game_Icon", {-330, -230, 0});
         w.find("Canvas/Title/My_Ads/My_Ita/Game_Icon")->rect_size = {110, 110};
     },
     show_interstitial, "(b) Canvas/Title/My_Ads/My_Ita/Game_Icon stands"},
    {"promo-carousel-past-panel",
     [](eng::World& w) { w.find("Canvas/Game_Popup/Scroll View/Viewport")->mask.reset(); }, show_popup,
     "(b) Canvas/Game_Popup/Scroll View/Viewport/Content/game1/bg stands"},
    {"hint-names-and-cover",
     [](eng::World& w) {
         // The hint text and the sign go back together, the sign with its old size, wording and
         // font, since the finding lies between the two.
         place(w, "Canvas/inventory/hint_text", {-30, 300, 0});
         place(w, "Canvas/Bg9/sign", {-1.4f, 2.45f, 0});
         w.find("Canvas/Bg9/sign")->sprite->size = {5.6f, 1.3f};
         w.find("Canvas/Bg9/sign/text")->rect_size = {5.1f, 1.0f};
         w.find("Canvas/Bg9/sign/text")->text->text = "THE CLOCK TOWER\nfour gems start the great clock";
         w.find("Canvas/Bg9/sign/text")->text->font_size = 0.28f;
     },
     [](Room& r) {
         show_room(r, 9);
         // The tap is part of reach, so today's scene must stay readable with the hint requested
         // as well.
         r.click("Canvas/inventory/hint_btn");
         r.wait(0.3);
     },
     "(a) text Canvas/Bg9/sign/text"},
};

}  // namespace

// The checks are EXPECTs, so one failing case does not hide the rest, and the trace names the
// capture it belongs to.
TEST(ReviewFaults, EachCaptureFailsTheCheckAndTodaysFramePasses) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.capture);
        Room then(c.as_it_was);
        c.reach(then);
        const std::string old_faults = faults(then);
        // It is not enough that the old scene fails: the message must contain this case's part, so
        // a failure for some other reason does not count.
        EXPECT_NE(old_faults.find(c.fault), std::string::npos) << "expected " << c.fault << " in:\n"
                                                               << old_faults;

        // A fresh Room with its own data folder and no changes to the scene, so nothing from the
        // old frame carries over.
        Room now;
        c.reach(now);
        EXPECT_EQ(faults(now), "");
    }
}
