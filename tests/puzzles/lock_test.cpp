// Number locks of the four kinds, played through their keys.
#include "ads/ZED_Script.h"
#include "puzzles_fixture.h"

namespace {

// Plays the NumberLock scripts of views 11 to 14 by their keys: a symbol sequence, counters,
// turning dials and symbol wheels. A press changes the entry, which is val_get_arr for the
// sequence and val_arr for counters and dials, and a check follows a moment later with
// mouse_enabled false until it is over. A right code solves only when the clues have been read, so
// the tests that solve call read_clues before they open the lock for it. Solving sets the flag
// first; the door sound and the closing of the view come after.
const std::string kSeq = "Canvas/Zoom/zoom11/lock/";

// Entry k - 1 belongs to key k. True means that the raised image, top, is showing; a pressed key
// shows bot instead.
std::vector<bool> tops(Puzzles& p) {
    std::vector<bool> out;
    for (int k = 1; k <= 5; ++k) out.push_back(p.active(kSeq + "b" + std::to_string(k) + "/top"));
    return out;
}

// Item 5 in the bar, which opens inner view 1.
void carry_item_5(Global& g) { g.inv_arr = InvList({0, 0, 0, 0, 5}); }

}  // namespace

TEST(SequenceLock, ARightCodeBeforeItsClueIsRefusedThenSolvesOnceSeen) {
    Puzzles p;
    p.open(11);
    EXPECT_FALSE(p.active("Canvas/Zoom/skip"));  // offers skip only once the clue is seen
    for (const char* k : {"b3", "b1", "b4"}) p.key(kSeq + k);
    EXPECT_TRUE(p.logged("Please Watch Hint....11"));
    EXPECT_FALSE(p.solved(11));
    EXPECT_TRUE(p.g().mouse_enabled);
    EXPECT_TRUE(p.script<NumberLock>(kSeq.substr(0, kSeq.size() - 1))->val_get_arr.empty());
    EXPECT_EQ(tops(p), std::vector<bool>(5, true));  // the keys come up again
    EXPECT_EQ(p.plays("Clk_snd"), 3);
    // The refusal is answered: a short line and the refused-move sound.
    EXPECT_TRUE(p.logged("say: Nothing happens. A clue is still to be found."));
    EXPECT_EQ(p.plays("wrong_clk_snd"), 1);

    p.close();
    p.read_clues();
    p.open(11);
    EXPECT_TRUE(p.active("Canvas/Zoom/skip"));
    p.key(kSeq + "b3");
    EXPECT_FALSE(p.active(kSeq + "b3/top"));
    EXPECT_TRUE(p.active(kSeq + "b3/bot"));
    p.key(kSeq + "b1");
    int saves = p.g().saves_written;
    p.click(kSeq + "b4");
    p.wait(0.25);
    EXPECT_TRUE(p.solved(11));
    EXPECT_GT(p.g().saves_written, saves);
    EXPECT_TRUE(flag(p.g().seen_arr, 30));  // saw_another_hint
    EXPECT_FALSE(p.g().mouse_enabled);
    EXPECT_EQ(p.plays("Dooropen_snd"), 0);
    p.wait(0.3);
    EXPECT_EQ(p.plays("Dooropen_snd"), 1);
    EXPECT_FALSE(p.active(Puzzles::view(11)));
    EXPECT_TRUE(p.active("Canvas/Bg1"));
    EXPECT_TRUE(p.g().mouse_enabled);
    EXPECT_FALSE(p.g().zoom);

    // The flag is in the save file: a new run starts with the lock open.
    Puzzles again(p, 0);
    EXPECT_TRUE(again.solved(11));
    EXPECT_FALSE(again.find("Canvas/Bg1/zoom11")->collider->enabled);
}

TEST(SequenceLock, AWrongSymbolResetsEveryKeyAfterThePress) {
    Puzzles p;
    p.read_clues();
    p.open(11);
    p.key(kSeq + "b3");
    p.key(kSeq + "b1");
    p.click(kSeq + "b5");
    EXPECT_FALSE(p.active(kSeq + "b5/top"));  // pressed look until the check
    EXPECT_EQ(p.plays("wrong_clk_snd"), 0);
    p.wait(0.25);
    EXPECT_EQ(tops(p), std::vector<bool>(5, true));
    EXPECT_FALSE(p.solved(11));
    EXPECT_TRUE(p.g().mouse_enabled);
    EXPECT_EQ(p.plays("wrong_clk_snd"), 1);  // the wrong key is answered, with the shake
    // And it starts again from the first symbol.
    for (const char* k : {"b3", "b1", "b4"}) p.key(kSeq + k);
    EXPECT_TRUE(p.solved(11));
}

TEST(CountingLock, CountsBehindItsBackgroundAndBouncesTheKey) {
    Puzzles p;
    p.read_clues();
    p.open(12);
    auto* lock = p.script<NumberLock>("Canvas/Zoom/zoom12/lock");
    p.click("Canvas/Zoom/zoom12/lock/k2");
    p.frames(3);
    EXPECT_LT(p.find("Canvas/Zoom/zoom12/lock/k2")->local_scale.x, 0.95f);  // the press bounce
    EXPECT_GT(p.find("Canvas/Zoom/zoom12/lock/k2")->local_rotation.z, 1);   // the key swings
    p.wait(0.25);
    EXPECT_FLOAT_EQ(p.find("Canvas/Zoom/zoom12/lock/k2")->local_scale.x, 1);
    EXPECT_NEAR(p.find("Canvas/Zoom/zoom12/lock/k2")->local_rotation.z, 0, 1e-3);  // and comes to rest
    EXPECT_EQ(lock->val_arr[2], 1);  // position 2 counts at index 2 behind the background
    p.close();
    p.open(12);
    EXPECT_EQ(lock->val_arr[2], 0);  // left for the room: from zero again
    for (const char* k : {"k1", "k1", "k3"}) p.key(std::string("Canvas/Zoom/zoom12/lock/") + k);
    EXPECT_TRUE(p.solved(12));
}

TEST(DialLock, DialsTurnByTheirStepWithinTheirLimitAndRemoveTheItem) {
    Puzzles p({}, eng::PlatformKind::Desktop, carry_item_5);
    p.read_clues();
    p.open(13);
    const std::string d1 = "Canvas/Zoom/zoom13/lock/d1", d2 = "Canvas/Zoom/zoom13/lock/d2";
    auto* lock = p.script<NumberLock>("Canvas/Zoom/zoom13/lock");
    std::vector<int> first, second;
    for (int i = 0; i < 3; ++i) {
        p.key(d1);
        first.push_back(lock->val_arr[0]);
    }
    for (int i = 0; i < 5; ++i) {
        p.key(d2);
        second.push_back(lock->val_arr[1]);
    }
    // d1 gives 90 on the third press where d2 goes on to 270. d2 has no such limit and passes
    // through 0 after a full circle.
    EXPECT_EQ(first, (std::vector<int>{90, 180, 90}));  // limited to 180
    EXPECT_EQ(second, (std::vector<int>{90, 180, 270, 0, 90}));
    EXPECT_FLOAT_EQ(p.find(d1)->local_rotation.z, 90);
    // A dial turned on past a full circle still reads where it points.
    p.find(d2)->local_rotation.z = 450;
    p.key(d2);
    EXPECT_EQ(lock->val_arr[1], 180);
    p.key(d2);
    p.key(d1);  // 180, 270: the code
    EXPECT_TRUE(p.solved(13));
    p.wait(0.6);
    // Four entries remain of five: the item's entry is erased, not set to 0.
    EXPECT_EQ(p.g().inv_arr.items(), (std::vector<int>{0, 0, 0, 0}));  // removed once seen13 holds
}

TEST(SymbolWheel, ShowsTheNextSymbolAndWrapsAfterTheLast) {
    Puzzles p;
    p.read_clues();
    p.open(14);
    const std::string w1 = "Canvas/Zoom/zoom14/lock/w1/";
    // Gives the number of the first visible symbol, or -1 when none is visible, so a wheel gone
    // blank shows up in the list as -1.
    auto shown = [&] {
        for (int i = 0; i < 4; ++i)
            if (p.active(w1 + "s" + std::to_string(i))) return i;
        return -1;
    };
    std::vector<int> seen{shown()};
    for (int i = 0; i < 4; ++i) {
        p.key("Canvas/Zoom/zoom14/lock/w1");
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0}));
    p.close();
    p.open(14);
    EXPECT_EQ(shown(), 0);
    // The code is two steps on w1 and three on w2, counted from the symbols shown on opening.
    for (int i = 0; i < 2; ++i) p.key("Canvas/Zoom/zoom14/lock/w1");
    for (int i = 0; i < 3; ++i) p.key("Canvas/Zoom/zoom14/lock/w2");
    EXPECT_TRUE(p.solved(14));
}

TEST(DialLock, KeepsItsStateForAnInnerViewAndStartsAgainWhenLeftOtherwise) {
    Puzzles p({}, eng::PlatformKind::Desktop, carry_item_5);
    p.open(13);
    p.key("Canvas/Zoom/zoom13/lock/d1");
    auto* lock = p.script<NumberLock>("Canvas/Zoom/zoom13/lock");
    ASSERT_EQ(lock->val_arr[0], 90);
    p.click("Canvas/inventory/Boxes/slot5/5");  // the item opens inner view 1
    ASSERT_TRUE(p.g().inner_open);
    EXPECT_FALSE(p.active(Puzzles::view(13)));
    // close goes back one level at a time, here from the inner view to the lock and further down
    // from the lock to the room. The lock starts again only on the second.
    p.close();  // back to the lock
    EXPECT_TRUE(p.active(Puzzles::view(13)));
    EXPECT_EQ(lock->val_arr[0], 90);
    EXPECT_FLOAT_EQ(p.find("Canvas/Zoom/zoom13/lock/d1")->local_rotation.z, 90);
    p.close();  // to the room
    p.open(13);
    EXPECT_EQ(lock->val_arr[0], 0);
    // The stored value and the dial's rotation have to go back together, because a press works out
    // the new value from where the dial points.
    EXPECT_FLOAT_EQ(p.find("Canvas/Zoom/zoom13/lock/d1")->local_rotation.z, 0);
}

TEST(LockSkip, TheSkipButtonSkipsTheLockOfTheOpenView) {
    // The scene binds the skip button to the lock of view 11, which never
    // opens here; the lock of view 14 offers skip too.
    Puzzles p([](eng::World& w) { w.find("Canvas/Zoom/zoom14/lock")->get<NumberLock>()->Skip = true; });
    p.open(14);
    // Skip is set, but the clue has not been read, so the button stays hidden.
    EXPECT_FALSE(p.active("Canvas/Zoom/skip"));
    p.close();
    p.read_clues();
    p.open(14);
    ASSERT_TRUE(p.active("Canvas/Zoom/skip"));
    p.click("Canvas/Zoom/skip");
    p.wait(0.25);
    EXPECT_TRUE(p.solved(14));
    EXPECT_FALSE(p.solved(11));
    p.wait(0.35);
    EXPECT_FALSE(p.active(Puzzles::view(14)));
    EXPECT_FALSE(p.active("Canvas/Zoom/skip"));
    EXPECT_TRUE(p.g().mouse_enabled);
}

TEST(NumberLockSetUp, ALockWithTooManyChildrenIsRefusedAndTheGameRunsOn) {
    Puzzles p([](eng::World& w) {
        eng::Object* lock = w.find("Canvas/Zoom/zoom12/lock");
        // Keys 4 to 33 add 30 children to the background and the three keys already there, which
        // makes 34, one more than the lock takes.
        for (int i = 4; i <= 33; ++i) w.create("k" + std::to_string(i), lock)->add_collider();
    });
    p.read_clues();
    p.open(12);
    EXPECT_TRUE(p.logged("34 children, more than the 33"));
    // A refused lock does nothing with its keys. It must not close the gate either, or the player
    // could not leave the view.
    for (int i = 0; i < 3; ++i) p.key("Canvas/Zoom/zoom12/lock/k33");
    EXPECT_FALSE(p.solved(12));
    EXPECT_TRUE(p.g().mouse_enabled);
    p.close();
    EXPECT_TRUE(p.active("Canvas/Bg1"));
}

TEST(NumberLockOpening, TheAndroidBuildAsksForTheMidGameAdvertisement) {
    // The same play runs on both platforms; the desktop run shows that the advertisement comes
    // from the platform and not from solving as such.
    for (auto platform : {eng::PlatformKind::Android, eng::PlatformKind::Desktop}) {
        Puzzles p({}, platform);
        p.read_clues();
        p.open(14);
        for (int i = 0; i < 2; ++i) p.key("Canvas/Zoom/zoom14/lock/w1");
        for (int i = 0; i < 3; ++i) p.key("Canvas/Zoom/zoom14/lock/w2");
        p.wait(0.35);
        ASSERT_TRUE(p.solved(14));
        const bool android = platform == eng::PlatformKind::Android;
        EXPECT_EQ(p.active("Canvas/Ad_Loader"), android);
        // ad_value is the reverse of the loader: false on Android, where Ad_Loader is showing, and
        // true on the desktop.
        EXPECT_EQ(p.world->statics<ZED_statics>().ad_value, !android);
    }
}

TEST(NumberLockGate, TheGateComesBackWhenTheBackKeyOrTheCloseButtonInterruptsACheck) {
    Puzzles p;
    p.read_clues();
    p.open(11);
    // click returns while the check is pending; key would let it finish, and nothing would be left
    // to interrupt.
    p.click(kSeq + "b3");
    p.world->press_key(eng::Key::Escape);  // the quit question opens over the lock
    p.frames(1);
    p.click("Canvas/Zoom/zoom_close");  // refused: the check is under way
    EXPECT_TRUE(p.active(Puzzles::view(11)));
    p.wait(0.3);
    EXPECT_TRUE(p.g().mouse_enabled);
    // The check ran to its end behind the quit question: b3 is in the entry once, neither lost nor
    // taken twice.
    EXPECT_EQ(p.script<NumberLock>("Canvas/Zoom/zoom11/lock")->val_get_arr.size(), 1u);
    p.close();
    EXPECT_TRUE(p.g().mouse_enabled);
    EXPECT_FALSE(p.g().zoom);
}
