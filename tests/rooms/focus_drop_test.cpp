// An item used with keys alone (Enter on it in the bar, Enter on the place)
// is the same use as a drag: the same flags, the same sounds, the same save
// file; and the keyboard's Backspace and view focus in the game.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "room_fixture.h"

namespace {

// A key and the frames it plays.
void key(Room& r, eng::Key k) {
    // Plays one frame for the key, then up to 30 more while the focus is busy. The limit keeps a
    // focus that never settles from hanging the test.
    r.world->press_key(k);
    r.frames(1);
    for (int i = 0; i < 30 && r.world->focus_busy(); ++i) r.frames(1);
}

// Tab until the focus is on `path`; false when it never gets there.
bool focus_on(Room& r, const std::string& path) {
    // Looks before each Tab, so no key is pressed when the focus is already there. The focus must
    // also be shown, not just set on the object.
    eng::Object* o = r.find(path);
    for (int i = 0; i < 200; ++i) {
        if (r.world->focused() == o && r.world->focus_shown()) return true;
        key(r, eng::Key::Tab);
    }
    return false;
}

// Every file of the data folder by name, with its bytes.
std::map<std::string, std::string> saved(const Room& r) {
    // Files are keyed by name without the folder, since every run has a data folder of its own and
    // the paths would never match. Binary mode keeps the bytes exact.
    std::map<std::string, std::string> out;
    for (const auto& f : std::filesystem::directory_iterator(r.data.path)) {
        std::ifstream in(f.path(), std::ios::binary);
        out[f.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return out;
}

// One use of an item, played once by drag and once by keys from the same starting state.
struct Use {
    const char* what;
    std::vector<int> bar;  // inv_arr before
    int room;
    // Must not be null: play() reads its first character to tell whether there is a spot to open.
    const char* zoom;  // the zoom spot to open first, or ""
    int item;
    const char* place;
};

// Holds copies only, so two outcomes can be compared after the rooms that produced them are gone.
struct Outcome {
    std::string hit_arr, seen_arr, inv_arr, obj_arr;
    std::vector<std::string> sounds;
    std::map<std::string, std::string> files;
};

// Each call starts a new room, so nothing carries over from the drag to the keys. The checks
// inside are EXPECT because ASSERT cannot be used in a function that returns a value.
Outcome play(const Use& u, bool by_keys) {
    Room r;
    r.enter([&](Global& g) { g.inv_arr = InvList(u.bar); });
    r.g().current_bg = u.room;
    r.find("Canvas/Bg1")->set_active(false);
    r.find("Canvas/Bg" + std::to_string(u.room))->set_active(true);
    r.frames(1);
    if (*u.zoom) {
        r.click(u.zoom);
        r.wait(0.5);
    }
    // Sounds from entering the room and opening the zoom view are left out; only those of the use
    // itself are compared.
    const size_t sounds_before = r.services.audio->played.size();
    if (by_keys) {
        EXPECT_TRUE(focus_on(r, r.item(u.item))) << u.what;
        key(r, eng::Key::Enter);
        // The first Enter picks the item up and the focus holds it; the second, on the place,
        // drops it.
        EXPECT_EQ(r.world->focus_held(), r.find(r.item(u.item))) << u.what;
        EXPECT_TRUE(focus_on(r, u.place)) << u.what;
        key(r, eng::Key::Enter);
    } else {
        r.drag(r.item(u.item), u.place);
    }
    // Long enough for delayed effects to finish, such as the key that returns to its slot 2.2 s
    // after the first lock.
    r.wait(3);
    Outcome o;
    o.hit_arr = r.read_state("hit_arr");
    o.seen_arr = r.read_state("seen_arr");
    o.inv_arr = r.read_state("inv_arr");
    o.obj_arr = r.read_state("obj_arr");
    const auto& played = r.services.audio->played;
    o.sounds.assign(played.begin() + static_cast<std::ptrdiff_t>(sounds_before), played.end());
    // Read while the room still exists, because its data folder goes away with it.
    o.files = saved(r);
    return o;
}

}  // namespace

TEST(FocusDrop, AnItemUsedByKeysIsTheSameUseAsADrag) {
    const Use uses[] = {
        {"a board that takes one item", {0, 0, 0, 0, 2, 3}, 3, "", 2, "Canvas/Bg3/board2"},
        {"the wrong item on it goes back", {0, 0, 0, 0, 2, 3}, 3, "", 3, "Canvas/Bg3/board2"},
        {"a slot of a board of several", {0, 0, 0, 0, 3, 4, 5}, 2, "", 4, "Canvas/Bg2/board3/panel/4"},
        {"a lock in a zoom view, under the view's backdrop",
         {0, 0, 0, 0, 6},
         4,
         "Canvas/Bg4/zoom3",
         6,
         "Canvas/Zoom/zoom3/key_hit1"},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.what);
        // The drag is the reference: every check below expects the keys to have left the same
        // result.
        const Outcome drag = play(u, false), keys = play(u, true);
        EXPECT_EQ(keys.hit_arr, drag.hit_arr);
        EXPECT_EQ(keys.seen_arr, drag.seen_arr);
        EXPECT_EQ(keys.inv_arr, drag.inv_arr);
        EXPECT_EQ(keys.obj_arr, drag.obj_arr);
        EXPECT_EQ(keys.sounds, drag.sounds);
        EXPECT_EQ(keys.files, drag.files);
        // Without this, two runs that saved nothing would count as equal.
        EXPECT_FALSE(drag.files.empty());
    }
}

// Opens a zoom view by keys and closes it with Backspace. The focus must move into the view, stay
// off the room beneath it and return to the spot that opened it.
TEST(FocusDrop, BackspaceClosesTheOpenViewAndTheFocusReturnsToItsSpot) {
    Room r;
    r.enter();
    r.g().current_bg = 4;
    r.find("Canvas/Bg1")->set_active(false);
    r.find("Canvas/Bg4")->set_active(true);
    r.frames(1);
    ASSERT_TRUE(focus_on(r, "Canvas/Bg4/zoom3"));
    key(r, eng::Key::Enter);
    r.wait(0.5);
    ASSERT_TRUE(r.g().zoom);
    // The view's own first piece, nothing of the room under it.
    ASSERT_NE(r.world->focused(), nullptr);
    // rfind with position 0 matches only at the start, so this asks whether the path begins with
    // Canvas/Zoom/.
    EXPECT_EQ(r.world->focused()->path().rfind("Canvas/Zoom/", 0), 0u) << r.world->focused()->path();
    EXPECT_NE(r.world->focused(),
              r.find("Canvas/Zoom/zoom_close"));  // its close button comes after its pieces
    // Looks at every possible target, not just the focused one, so that no number of Tabs could
    // reach the room behind the view.
    for (const eng::Object* t : r.world->focus_targets())
        EXPECT_NE(t->path().rfind("Canvas/Bg4/", 0), 0u) << t->path();
    key(r, eng::Key::Backspace);
    r.wait(0.5);
    EXPECT_FALSE(r.g().zoom);
    EXPECT_EQ(r.world->focused(), r.find("Canvas/Bg4/zoom3"));
}

// The menu takes the focus as it opens, without a Tab; the Tab below only shows which piece comes
// next.
TEST(FocusDrop, TheSettingsMenuTakesTheFocusOnItsFirstPieceAndBackspaceGivesItBack) {
    Room r;
    r.enter();
    ASSERT_TRUE(focus_on(r, "Canvas/Menu/setting_btn"));
    key(r, eng::Key::Enter);
    r.wait(0.6);
    ASSERT_TRUE(r.g().menu_open);
    EXPECT_EQ(r.world->focused(), r.find("Canvas/Menu/Walkthrough"));
    key(r, eng::Key::Tab);
    EXPECT_EQ(r.world->focused(), r.find("Canvas/Menu/sfx_sound"));
    key(r, eng::Key::Backspace);
    r.wait(0.6);
    EXPECT_FALSE(r.g().menu_open);
    EXPECT_EQ(r.world->focused(), r.find("Canvas/Menu/setting_btn"));
}

TEST(FocusDrop, TheGameCompletePageOffersItsButtonsNotItsBackdrop) {
    Room r;
    r.enter();
    // The page is switched on by hand instead of playing the ending. The room and the bar go off
    // so that their pieces are not offered as targets.
    r.find("Canvas/Bg1")->set_active(false);
    r.find("Canvas/inventory")->set_active(false);
    r.find("Canvas/GameComplete")->set_active(true);
    r.frames(1);
    key(r, eng::Key::Tab);
    const std::vector<eng::Object*> targets = r.world->focus_targets();
    ASSERT_FALSE(targets.empty());
    // The page object itself is the backdrop and must not be a stop for the focus; only the
    // buttons on it may be.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), r.find("Canvas/GameComplete")), 0);
    // Exactly once each: a button listed twice would need two Tabs to get past.
    for (const char* b : {"more_game", "game1", "game4", "fb"})
        EXPECT_EQ(std::count(targets.begin(), targets.end(), r.find(std::string("Canvas/GameComplete/") + b)),
                  1)
            << b;
    EXPECT_EQ(r.world->focused(), r.find("Canvas/GameComplete/more_game"));  // the first in reading order
}
