// The count puzzle, find the same and the rotation dial, played by taps.
#include "puzzles_fixture.h"

namespace {

// Ends in a slash so that a child's name can be appended; script lookups spell the object's path
// out without it.
const std::string kGrid = "Canvas/Zoom/zoom17/grid/";
const std::string kCards = "Canvas/Zoom/zoom18/cards/";
const std::string kRot = "Canvas/Zoom/zoom19/rot/";

std::string card(int i) { return kCards + "b" + std::to_string(i); }
// The x scale of the card's "ans" child stands for its side: 0 while face down, 1 once fully
// turned up.
float face(Puzzles& p, int i) { return p.find(card(i) + "/ans")->local_scale.x; }

}  // namespace

// The numbers that count are those on the middle row and middle column, so the corner swap of b1
// and b3 moves pieces without solving anything. Swapping b1 into the centre then gives 11 both
// ways.
TEST(CountPuzzle, TapTwoBlocksToSwapThemUntilRowAndColumnAddUp) {
    Puzzles p;
    p.open(17);
    auto* grid = p.script<count_puzzle>("Canvas/Zoom/zoom17/grid");
    p.click(kGrid + "b1");
    EXPECT_EQ(p.plays("clk_snd"), 1);
    EXPECT_EQ(grid->mclip1, p.find(kGrid + "b1"));
    p.wait(0.25);
    EXPECT_GT(p.find(kGrid + "b1")->local_scale.x, 1.05f);  // pulsing
    p.click(kGrid + "b1");                                  // the chosen block stays chosen
    EXPECT_EQ(grid->mclip1, p.find(kGrid + "b1"));
    EXPECT_EQ(grid->mclip2, nullptr);
    p.click(kGrid + "b3");
    EXPECT_FALSE(grid->move);
    EXPECT_EQ(p.plays("move_btn_snd"), 1);
    p.click(kGrid + "b5");  // ignored while the swap runs
    p.wait(0.35);
    // Exactly on each other's places, their indexes exchanged; not solved.
    EXPECT_EQ(p.find(kGrid + "b1")->local_position, (eng::Vec3{1.2f, 1.2f, 0}));
    EXPECT_EQ(p.find(kGrid + "b3")->local_position, (eng::Vec3{-1.2f, 1.2f, 0}));
    EXPECT_FLOAT_EQ(p.find(kGrid + "b1")->local_scale.x, 1);
    // val is the place a block lies on, not the block's own number: b1 now lies on place 3 and b3
    // on place 1.
    EXPECT_EQ(p.prop(kGrid + "b1")->val, 3);
    EXPECT_EQ(p.prop(kGrid + "b3")->val, 1);
    EXPECT_TRUE(grid->move);
    EXPECT_FALSE(p.solved(17));
    // The 1 into the middle: 4 + 1 + 6 and 2 + 1 + 8.
    p.click(kGrid + "b1");
    p.click(kGrid + "b5");
    p.wait(0.35);
    EXPECT_TRUE(p.solved(17));
    // Taps stay locked after the solving swap, unlike after an ordinary one, so nothing can move
    // while the view closes.
    EXPECT_FALSE(grid->move);
    p.wait(0.3);
    EXPECT_EQ(p.plays("Dooropen_snd"), 1);
    EXPECT_FALSE(p.active(Puzzles::view(17)));
    EXPECT_TRUE(p.g().mouse_enabled);
    Puzzles again(p, 0);
    EXPECT_TRUE(again.solved(17));
}

TEST(CountPuzzle, LeavingDuringASwapPutsEveryBlockBackAndTapsWorkAgain) {
    Puzzles p;
    p.open(17);
    auto* grid = p.script<count_puzzle>("Canvas/Zoom/zoom17/grid");
    p.click(kGrid + "b1");
    p.click(kGrid + "b2");
    p.close();  // the gate is open during a swap: the player can leave
    // With the 0.3 s inside close(), this outlasts the 0.35 s allowed for a swap elsewhere, so a
    // swap still running behind the closed view would have ended and spoiled the places checked
    // below.
    p.wait(0.3);
    p.open(17);
    EXPECT_EQ(p.find(kGrid + "b1")->local_position, (eng::Vec3{-1.2f, 1.2f, 0}));
    EXPECT_EQ(p.find(kGrid + "b2")->local_position, (eng::Vec3{0, 1.2f, 0}));
    EXPECT_EQ(p.prop(kGrid + "b1")->val, 1);
    EXPECT_TRUE(grid->move);
    EXPECT_EQ(grid->mclip1, nullptr);
    p.click(kGrid + "b4");
    EXPECT_EQ(grid->mclip1, p.find(kGrid + "b4"));
}

// Cards 2n-1 and 2n form a pair, so 1 and 3 are a mismatch. The waits follow one timeline: both
// faces are up by about 0.6 s, the comparison has happened by about 1.1 s, the cards are down
// again by about 1.7 s, and taps are accepted only after that.
TEST(FindSame, PairsStayUpMismatchesTurnBackAndAThirdQuickTapIsIgnored) {
    Puzzles p;
    p.open(18);
    auto* fs = p.script<FindSame>("Canvas/Zoom/zoom18/cards");
    EXPECT_EQ(face(p, 1), 0);
    p.click(card(1));
    p.click(card(3));
    // Taken before the tap, because the refused card is shaken by moving its local position; the
    // later check needs the exact resting place.
    const eng::Vec3 at = p.find(card(5))->local_position;
    p.click(card(5));  // the pair is being compared: not taken, but answered
    EXPECT_FALSE(fs->move);
    EXPECT_EQ(fs->mclip2, p.find(card(3)));
    EXPECT_EQ(p.plays("move_btn_snd"), 1);
    p.frames(3);
    EXPECT_NE(p.find(card(5))->local_position.x, at.x);  // it shakes
    p.wait(0.6);
    EXPECT_EQ(p.find(card(5))->local_position.x, at.x);  // and comes to rest where it was
    EXPECT_EQ(face(p, 1), 1);
    EXPECT_EQ(face(p, 3), 1);
    EXPECT_EQ(face(p, 5), 0);
    p.wait(0.5);
    EXPECT_TRUE(p.logged("wrongg..."));
    EXPECT_EQ(p.plays("wrong_clk_snd"), 1);  // the miss is heard
    p.wait(0.6);
    EXPECT_EQ(face(p, 1), 0);
    EXPECT_EQ(face(p, 3), 0);
    EXPECT_FALSE(fs->move);
    p.wait(0.55);
    EXPECT_TRUE(fs->move);  // 1.1 s after the comparison

    p.click(card(1));
    p.click(card(2));
    p.wait(1.05);
    EXPECT_TRUE(p.logged("correct..."));
    // The counter counts cards, not pairs: 2 after the first match, 10 when all five pairs are
    // found.
    EXPECT_TRUE(p.logged("cnt...2"));
    EXPECT_EQ(p.prop(card(1))->pro, 1);
    EXPECT_TRUE(fs->move);
    p.click(card(1));  // matched: ignored
    EXPECT_EQ(fs->mclip1, nullptr);

    // Pair 2 is cards 3 and 4, pair 5 is cards 9 and 10. Each round must wait out the comparison,
    // since taps made during it are not taken.
    for (int pair = 2; pair <= 5; ++pair) {
        p.click(card(2 * pair - 1));
        p.click(card(2 * pair));
        p.wait(1.05);
    }
    EXPECT_TRUE(p.logged("cnt...10"));
    EXPECT_TRUE(p.solved(18));
    p.wait(0.3);
    EXPECT_EQ(p.plays("Dooropen_snd"), 1);
    EXPECT_FALSE(p.active(Puzzles::view(18)));
    EXPECT_TRUE(p.g().mouse_enabled);
}

TEST(FindSame, LeavingTheViewTurnsTheCardsDownAndTapsWorkOnReturn) {
    Puzzles p;
    p.open(18);
    p.click(card(1));
    p.click(card(4));
    p.wait(0.3);
    p.close();  // during the comparison
    // The comparison would fall due during this wait, with the view closed. It must neither leave
    // cards face up nor keep taps locked for the next opening.
    p.wait(1.5);
    p.open(18);
    auto* fs = p.script<FindSame>("Canvas/Zoom/zoom18/cards");
    EXPECT_TRUE(fs->move);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(face(p, i), 0) << i;
    EXPECT_FLOAT_EQ(p.find(card(4))->local_scale.x, 1);
    p.click(card(7));
    EXPECT_EQ(fs->mclip1, p.find(card(7)));
}

TEST(FindSame, TheSkipButtonShowsTenSecondsAfterTheViewOpensAndSkips) {
    Puzzles p;
    p.open(18);
    p.wait(5);
    p.close();
    p.wait(6);
    // 11.3 s have passed since the view was opened (5 + 0.3 + 6), so a timer that kept running
    // after the close would have shown the button by now.
    EXPECT_FALSE(p.active("Canvas/Zoom/skip"));  // left within 10 s
    p.open(18);
    p.wait(9.8);
    EXPECT_FALSE(p.active("Canvas/Zoom/skip"));  // the first opening's 10 s do not count
    p.wait(0.3);
    ASSERT_TRUE(p.active("Canvas/Zoom/skip"));
    p.click("Canvas/Zoom/skip");
    p.wait(0.15);
    EXPECT_TRUE(p.solved(18));
    p.wait(0.3);
    EXPECT_FALSE(p.active(Puzzles::view(18)));
    EXPECT_FALSE(p.active("Canvas/Zoom/skip"));
    EXPECT_FALSE(p.solved(11));  // the lock the scene binds the button to is untouched
    EXPECT_TRUE(p.g().mouse_enabled);
}

// No clue is read here, so even the right angle is refused. Both refusals play the sound and
// return the dial to 0, but only the right angle adds the spoken line, which is why its count
// stays at 1.
TEST(RotationDial, ConfirmationsBeforeTheClueResetTheDial) {
    Puzzles p;
    p.open(19);
    auto* dial = p.prop(kRot + "dial");
    for (int i = 0; i < 4; ++i) p.key(kRot + "turn");
    EXPECT_EQ(dial->val, 180);
    p.click(kRot + "ok");
    p.wait(0.25);
    EXPECT_FALSE(p.solved(19));
    EXPECT_EQ(dial->val, 0);
    // Refused, and told why when the angle was right.
    EXPECT_EQ(p.plays("wrong_clk_snd"), 1);
    EXPECT_EQ(p.log_count("say: Nothing happens. A clue is still to be found."), 1);  // 180 is the answer
    EXPECT_FLOAT_EQ(p.find(kRot + "dial")->local_rotation.z, 0);
    p.key(kRot + "turn");
    EXPECT_EQ(dial->val, -45);  // towards lower angles again
    p.click(kRot + "ok");       // a wrong angle: the sound again, no line
    p.wait(0.25);
    EXPECT_EQ(p.plays("wrong_clk_snd"), 2);
    EXPECT_EQ(p.log_count("say: Nothing happens. A clue is still to be found."), 1);
}

TEST(RotationDial, FourStepsAndAConfirmationSolveOnceTheClueIsSeen) {
    Puzzles p;
    p.read_clues();
    p.open(19);
    auto* dial = p.prop(kRot + "dial");
    // These two taps have no wait between them, whereas key() waits 0.25 s and so makes every turn
    // count.
    p.click(kRot + "turn");
    p.click(kRot + "turn");  // within 0.2 s: ignored
    p.wait(0.25);
    EXPECT_EQ(dial->val, -45);
    std::vector<int> seen{dial->val};
    for (int i = 0; i < 3; ++i) {
        p.key(kRot + "turn");
        seen.push_back(dial->val);
    }
    // Each turn takes off 45. The first result stays at -45, but the next, -90, is stored as 270,
    // so val can be negative for one step only.
    EXPECT_EQ(seen, (std::vector<int>{-45, 270, 225, 180}));
    EXPECT_FLOAT_EQ(p.find(kRot + "dial")->local_rotation.z, 180);
    p.click(kRot + "ok");
    EXPECT_TRUE(p.solved(19));
    p.wait(0.35);
    EXPECT_EQ(p.plays("Dooropen_snd"), 1);
    EXPECT_FALSE(p.active(Puzzles::view(19)));
    EXPECT_TRUE(p.g().mouse_enabled);
}

TEST(FindSame, OnTheWebBuildASkipAsksThePortalForAnAdvertisementAtOnce) {
    Puzzles p({}, eng::PlatformKind::Web);
    p.open(18);
    p.wait(10.1);
    ASSERT_TRUE(p.active("Canvas/Zoom/skip"));
    const int before = p.log_count("gd...playing");  // the resume asked for one too
    p.click("Canvas/Zoom/skip");
    // Checked before any wait: the request goes out with the tap itself, ahead of the solved flag,
    // which is only checked 0.15 s later.
    EXPECT_EQ(p.log_count("gd...playing"), before + 1);
    p.wait(0.15);
    EXPECT_TRUE(p.solved(18));
}

TEST(PuzzleSetUp, MissingPiecesAreNamedInTheLogAndThePuzzlesStillTakeTaps) {
    // The scene is altered before the game begins. Renaming an object makes the lookup by its
    // expected name fail, as if the piece were absent.
    Puzzles p([](eng::World& w) {
        w.find("Canvas/Zoom/zoom18/cards/b10")->name = "spare";
        w.find("Canvas/Zoom/zoom17/grid/b9")->name = "spare";
        w.find("Canvas/Zoom/zoom15/drag/p6")->get<Property>()->val = 0;
    });
    p.open(18);
    EXPECT_TRUE(p.logged("no card \"b10\""));
    p.click(card(1));
    p.click(card(2));
    p.wait(1.05);
    EXPECT_EQ(p.prop(card(1))->pro, 1);
    p.close();
    p.open(17);
    EXPECT_TRUE(p.logged("no block \"b9\""));
    p.click(kGrid + "b1");
    // This single swap is enough: 4 + 1 + 6 and 2 + 1 + 8 both make 11, and the absent b9 is a
    // corner outside both sums.
    p.click(kGrid + "b5");
    p.wait(0.35);
    EXPECT_TRUE(p.solved(17));
    // View 17 has to close first, because view 15 is opened by tapping its spot in the room.
    p.wait(0.3);
    p.open(15);
    EXPECT_TRUE(p.logged("Property.val (its identifier) is 0"));
}
